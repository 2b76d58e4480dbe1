#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>

class QStyleOptionButton;

// A checkable line of window text with an arrow in front of it (right when collapsed, down
// when expanded) that shows or hides a set of other widgets. Subclasses restyle it through
// the drawing steps.
class ProgressiveDisclosureButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ProgressiveDisclosureButton(QWidget* parent = nullptr);

    // Registers a widget whose visibility follows the button; it takes the button's
    // checked state at once. A widget registered twice counts once.
    void addDisclosedWidget(QWidget* widget);
    QList<QWidget*> disclosedWidgets() const { return m_disclosedWidgets; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void nextCheckState() override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    virtual void adjustStyleOption(QStyleOptionButton* option);
    virtual void drawBackground(QPainter* painter, const QStyleOptionButton& option);
    virtual void drawIndicator(QPainter* painter, const QStyleOptionButton& option);
    virtual void drawLabel(QPainter* painter, const QStyleOptionButton& option);
    virtual void drawFocus(QPainter* painter);

private:
    void applyPalette();
    int scaledIndicatorSpacing() const;

    QList<QWidget*> m_disclosedWidgets;
    int m_indicatorSpacing = 2;
};
