/*
 * Runs a tool button that opens a text label in a popover and keeps the button's checked look in
 * step with it. The label's parent is the only record of the state: with a parent the popover is
 * open, without one it is closed. The event filter on the label sees each change of parent, so the
 * button is also released when the popover closes without a click on it.
 */
#include "widgets/information_popup_button.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QStyle>

#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/popover/popover_widget.h"

InformationPopupButton::InformationPopupButton(QWidget* parent)
    : ProxyWidget<QToolButton>(parent), m_label(new QLabel())
{
    QToolButton* button = widget();
    button->setAutoRaise(true);
    button->setCheckable(true);
    const int iconSide = qRound(Korvel::dpiScaled(16));
    button->setIconSize(QSize(iconSide, iconSide));

    const QStyle* style = this->style();
    m_label->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                                style->pixelMetric(QStyle::PM_LayoutTopMargin),
                                style->pixelMetric(QStyle::PM_LayoutRightMargin),
                                style->pixelMetric(QStyle::PM_LayoutBottomMargin));
    m_label->setWordWrap(true);
    m_label->installEventFilter(this);

    // The popover, not the click, decides whether the button looks pressed.
    connect(button, &QToolButton::clicked, this, [this] { showPopup(); });
    // Matches the empty label; setText enables the button once there is something to show.
    setEnabled(false);
    setProperty("themeIcon", QStringLiteral("information"));
}

InformationPopupButton::~InformationPopupButton()
{
    // An open popover gives the label back to no parent when it closes; the label is ours.
    m_label->removeEventFilter(this);
    // The filter is already gone, so the change of parent caused by closing cannot call back into
    // this object during its destruction.
    if (m_label->parentWidget())
        PopoverWidget::closePopovers(m_label);
    delete m_label;
}

void InformationPopupButton::setText(const QString& text)
{
    m_label->setText(text);
    setEnabled(!text.isEmpty());
}

QIcon InformationPopupButton::icon() const
{
    return widget()->icon();
}

void InformationPopupButton::setIcon(const QIcon& icon)
{
    widget()->setIcon(icon);
}

void InformationPopupButton::showPopup()
{
    // A click while the popover is open closes it, so the button works as a toggle.
    if (m_label->parentWidget())
        PopoverWidget::closePopovers(m_label);
    else
        PopoverWidget::popup(m_label, this, rect(), Qt::RightEdge);
    // The click toggled the button; it shows whether the popover holds the label.
    widget()->setChecked(m_label->parentWidget() != nullptr);
}

bool InformationPopupButton::eventFilter(QObject* watched, QEvent* event)
{
    // ParentChange arrives after the label has moved, so parentWidget already gives the new
    // parent.
    if (watched == m_label && event->type() == QEvent::ParentChange)
        widget()->setChecked(m_label->parentWidget() != nullptr);
    return ProxyWidget<QToolButton>::eventFilter(watched, event);
}
