/*
 * Keeps a combo box's items and display but takes away its input: the popup, mouse and key
 * handlers do nothing, event() turns some events away before the base class sees them, and
 * paintEvent() draws the label alone.
 */
#include "widgets/read_only_combo_box.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>

ReadOnlyComboBox::ReadOnlyComboBox(QWidget* parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void ReadOnlyComboBox::showPopup() {}

void ReadOnlyComboBox::hidePopup() {}

bool ReadOnlyComboBox::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        // Bypassing the base also skips QComboBox's own wheel handling, which would change the
        // current item.
        return false;
    default:
        return QComboBox::event(event);
    }
}

void ReadOnlyComboBox::mousePressEvent(QMouseEvent*) {}

void ReadOnlyComboBox::mouseReleaseEvent(QMouseEvent*) {}

void ReadOnlyComboBox::keyPressEvent(QKeyEvent*) {}

void ReadOnlyComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The label element paints the current item's icon and text only.
    style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, this);
}
