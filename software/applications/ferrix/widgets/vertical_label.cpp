/*
 * Draws a label's text turned by a quarter, with the size hints transposed so that layouts give it
 * a tall, narrow place.
 */
#include "widgets/vertical_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>

QSize VerticalLabel::sizeHint() const
{
    return QLabel::sizeHint().transposed();
}

QSize VerticalLabel::minimumSizeHint() const
{
    return QLabel::minimumSizeHint().transposed();
}

void VerticalLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    style()->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, this);

    // In a label 20 wide and 100 high, this branch puts the text's origin at the bottom left (0,
    // 100), running up; the other puts it at the top right (20, 0), running down.
    if (direction == BottomToTop) {
        painter.rotate(270);
        painter.translate(-height(), 0);
    } else {
        painter.rotate(90);
        painter.translate(0, -width());
    }
    const QMargins margins = contentsMargins();
    const QRect textRect =
        contentsRect().adjusted(margins.left(), margins.right(), -margins.top(), -margins.bottom()).transposed();
    style()->drawItemText(&painter, textRect, int(alignment()), palette(), isEnabled(), text(), foregroundRole());
}
