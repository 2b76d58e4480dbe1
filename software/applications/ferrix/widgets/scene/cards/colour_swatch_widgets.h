#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include "core/rgb_data.h"
#include "korvel_widgets/colour/colour_palette.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/card_styled_widget.h"

class FlowLayout;
class QAction;
class QToolBar;
class SemiScrollArea;

// What a swatch widget needs from the editor it serves: the palette to show, and the
// editor's side of applying, saving and deleting swatch colours.
class ColourSwatchDataProvider : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual ColourPalette* palette() const = 0;
    // Makes a swatch colour the editor's colour.
    virtual void applyColour(const RGBData& colour) = 0;
    // Whether the editor's colour may be saved into the palette now.
    virtual bool canSaveColour() const = 0;
    virtual void saveColour() = 0;
    virtual void deleteColour(const RGBData& colour) = 0;

signals:
    // The editor's colour changed, so canSaveColour may have changed.
    void colourChanged();
    void colourSavedToPalette(RGBData colour);
};

// One card-styled colour button carrying a value that it reports when clicked with the
// left button. It shows no hover: the colour itself is the whole message.
class ColourSwatchButton : public CardStyledWidget<QWidget>
{
    Q_OBJECT
    // The card base's forwarding constructor would otherwise pass for a copy.
    Q_DISABLE_COPY_MOVE(ColourSwatchButton)

public:
    explicit ColourSwatchButton(QWidget* parent = nullptr);

    const QColor& colour() const { return m_colour; }
    void setColour(const QColor& colour);
    const QVariant& data() const { return m_data; }
    void setData(const QVariant& data) { m_data = data; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked(QVariant data);

protected:
    void fillCardStyle(CardStyle& card) const override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_colour;
    QVariant m_data;
};

// The flowing grid of a palette's colours, one swatch button per colour in palette order,
// rebuilt whenever the palette changes.
class ZelvoColourPaletteWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZelvoColourPaletteWidget(QWidget* parent = nullptr);

    ColourPalette* colourPalette() const { return m_palette; }
    void setColourPalette(ColourPalette* palette);
    // Null without a palette or when the colour has no laid-out button.
    ColourSwatchButton* buttonForColour(const RGBData& colour) const;
    int buttonCount() const { return int(m_buttons.size()); }
    ColourSwatchButton* buttonAt(int index) const { return m_buttons.value(index); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void colourClicked(RGBData colour);
    void deleteColourRequested(RGBData colour);

private:
    void rebuild();
    void showContextMenu(ColourSwatchButton* button, const QPoint& position);

    FlowLayout* m_layout;
    QList<ColourSwatchButton*> m_buttons;
    QPointer<ColourPalette> m_palette;
};

// The swatch of saved colours with a Save action beneath it, talking to its editor
// through a data provider.
class ZelvoColourSwatchWidget : public TranslatableWidget<QWidget>
{
    Q_OBJECT

public:
    explicit ZelvoColourSwatchWidget(ColourSwatchDataProvider* provider, QWidget* parent = nullptr);

    void retranslateUi() override;
    void scrollToTop();

    QAction* saveAction() const { return m_saveAction; }
    ZelvoColourPaletteWidget* paletteWidget() const { return m_paletteWidget; }
    SemiScrollArea* scrollArea() const { return m_scrollArea; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void onColourSaved(const RGBData& colour);

    ColourSwatchDataProvider* m_provider;
    ZelvoColourPaletteWidget* m_paletteWidget;
    SemiScrollArea* m_scrollArea;
    QAction* m_saveAction;
};
