/*
 * Toggles a group of widgets on click and paints itself in steps that subclasses can override.
 * nextCheckState() flips the checked state and passes it on to the registered widgets, while
 * paintEvent() fills one style option and changes its rectangle between the background, indicator
 * and label steps. Registering a widget doesn't take ownership of it: a destroyed one drops out of
 * the list by itself.
 */
#include "korvel_widgets/widgets/progressive_disclosure_button.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include <cmath>

#include "korvel_widgets/painting/painting_utils.h"

ProgressiveDisclosureButton::ProgressiveDisclosureButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyPalette();
}

void ProgressiveDisclosureButton::addDisclosedWidget(QWidget* widget)
{
    if (!widget || m_disclosedWidgets.contains(widget))
        return;
    m_disclosedWidgets.append(widget);
    widget->setVisible(isChecked());
    // The pointer serves only for comparison, because the widget part of the object is already
    // destroyed when this signal arrives.
    connect(widget, &QObject::destroyed, this, [this](QObject* gone) {
        m_disclosedWidgets.removeAll(static_cast<QWidget*>(gone));
    });
}

void ProgressiveDisclosureButton::nextCheckState()
{
    // The base flips the state first, so isChecked() below gives the new value.
    QAbstractButton::nextCheckState();
    const bool visible = isChecked();
    for (QWidget* widget : std::as_const(m_disclosedWidgets))
        widget->setVisible(visible);
}

int ProgressiveDisclosureButton::scaledIndicatorSpacing() const
{
    return int(std::lround(Korvel::dpiScaled(m_indicatorSpacing)));
}

QSize ProgressiveDisclosureButton::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    // The indicator is a square as high as one text line. With a spacing of 2, text 80 wide and a
    // height of 16 this gives 98 by 16.
    return QSize(scaledIndicatorSpacing() + metrics.horizontalAdvance(text()) + metrics.height(), metrics.height());
}

QSize ProgressiveDisclosureButton::sizeHint() const
{
    return minimumSizeHint();
}

bool ProgressiveDisclosureButton::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        applyPalette();
        return true;
    }
    return QAbstractButton::event(event);
}

void ProgressiveDisclosureButton::applyPalette()
{
    // The label reads as window text, not as the text of a push button.
    QPalette palette = style()->standardPalette();
    const QColor windowText = palette.color(QPalette::WindowText);
    // Writes all colour groups, the disabled one included, so the disabled colour has to be set
    // after it.
    palette.setBrush(QPalette::All, QPalette::ButtonText, windowText);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, palette.color(QPalette::Disabled, QPalette::WindowText));
    setPalette(palette);
}

void ProgressiveDisclosureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    adjustStyleOption(&option);
    drawBackground(&painter, option);

    const int h = height();
    option.rect = QRect(0, 0, h, h);
    drawIndicator(&painter, option);

    // The label starts behind the square indicator and the gap: at height 20 and spacing 2 it
    // begins at x 22.
    option.rect = rect().adjusted(scaledIndicatorSpacing() + h, 0, 0, 0);
    drawLabel(&painter, option);

    if (hasFocus())
        drawFocus(&painter);
}

void ProgressiveDisclosureButton::adjustStyleOption(QStyleOptionButton*)
{
}

void ProgressiveDisclosureButton::drawBackground(QPainter*, const QStyleOptionButton&)
{
}

void ProgressiveDisclosureButton::drawIndicator(QPainter* painter, const QStyleOptionButton& option)
{
    style()->drawPrimitive(isChecked() ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &option, painter, this);
}

void ProgressiveDisclosureButton::drawLabel(QPainter* painter, const QStyleOptionButton& option)
{
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, text());
}

void ProgressiveDisclosureButton::drawFocus(QPainter* painter)
{
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, this);
}
