#pragma once

// A push button that shows a colour as a filled rectangle and reports it when clicked,
// and the strip of recently used colours built from such buttons.

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <list>
#include <vector>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "core/rgb_data.h"

class QPainter;

class ColourButton : public TranslatableWidget<QPushButton, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit ColourButton(QWidget* parent = nullptr);

    const RGBData& colour() const { return m_colour; }
    int margin() const { return m_margin; }
    // The differing colours of a selection, shown side by side while the colour is not
    // complete; setColour forgets them.
    const std::vector<RGBData>& selectionColours() const { return m_selection; }
    void setSelectionColours(const std::vector<RGBData>& colours);

    void retranslateUi() override;
    // Room for a swatch that reads as a colour, not as a thin line.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setColour(RGBData colour);

signals:
    void clicked(RGBData colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    RGBData m_colour{0, 0, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE};
    std::vector<RGBData> m_selection;
    int m_margin = 4;
};

// The drawn form of a colour: invalid unless red, green, blue and alpha all count.
QColor drawnColour(const RGBData& colour);

// The complete colours among those of a selection, each once, in their order: what is shown
// of colours that differ.
std::vector<RGBData> distinctColours(const std::vector<RGBData>& colours);
// Side-by-side bands over the rectangle, one per colour, at least a pixel each; colours
// beyond what fits are left out.
void paintColourBands(QPainter& painter, const QRect& inside, const std::vector<RGBData>& colours);

// The few most recently used colours, newest first.
class ColourSwatch : public QObject
{
    Q_OBJECT
public:
    explicit ColourSwatch(QObject* parent = nullptr);
    ~ColourSwatch() override;

    void addColour(const RGBData& colour);
    const std::list<RGBData>& colours() const { return m_colours; }
    int capacity() const { return m_capacity; }

    // The swatch the colour widgets use for recent colours; none unless one was set.
    static ColourSwatch* activeSwatch();
    static void setActiveSwatch(ColourSwatch* swatch);

signals:
    void swatchChanged();
    void activeSwatchChanged();

private:
    int m_capacity = 3;
    std::list<RGBData> m_colours;
};

// A row of widgets kept at a given count; a subclass may name a signal of every new
// widget and a slot of a receiver to connect it to.
template <class Widget, class Layout>
class WidgetArray : public QWidget
{
public:
    explicit WidgetArray(QWidget* parent = nullptr) : QWidget(parent), m_layout(new Layout(this))
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
    }

    using QWidget::resize;

    void resize(int count)
    {
        const int before = int(m_widgets.size());
        for (int i = before; i < count; ++i) {
            auto* widget = new Widget(this);
            m_widgets.push_back(widget);
            widgetAdded(widget);
            if (m_signal && m_receiver && m_slot)
                QObject::connect(widget, m_signal, m_receiver, m_slot);
            m_layout->insertWidget(i, widget);
        }
        for (int i = before - 1; i >= count; --i) {
            widgetRemoved(m_widgets[i]);
            delete m_widgets[i];
            m_widgets.pop_back();
        }
        if (!m_keepVisible && (before == 0 || count == 0))
            setVisible(count != 0);
    }

    int count() const { return int(m_widgets.size()); }
    Widget* widget(int index) const { return m_widgets[index]; }
    Layout* layout() const { return m_layout; }
    void setKeepVisible(bool keep) { m_keepVisible = keep; }

protected:
    virtual void widgetAdded(Widget*) {}
    virtual void widgetRemoved(Widget*) {}

    void setConnection(const char* signal, QObject* receiver, const char* slot)
    {
        m_signal = signal;
        m_receiver = receiver;
        m_slot = slot;
    }

private:
    Layout* m_layout;
    std::vector<Widget*> m_widgets;
    bool m_keepVisible = false;
    const char* m_signal = nullptr;
    QObject* m_receiver = nullptr;
    const char* m_slot = nullptr;
};

class ColourSwatchWidget : public WidgetArray<ColourButton, QHBoxLayout>
{
    Q_OBJECT
public:
    explicit ColourSwatchWidget(QWidget* parent = nullptr);

    void setSwatch(ColourSwatch* swatch);
    ColourSwatch* swatch() const { return m_swatch; }

public slots:
    void onColourSelected();
    void onSwatchChanged();

signals:
    void colourSelected(RGBData colour);

private:
    QPointer<ColourSwatch> m_swatch;
};
