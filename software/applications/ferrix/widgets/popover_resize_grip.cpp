/*
 * Draws a rotated pixmap centred on a scene position, dividing its side by the view scale so that
 * zooming does not change its size on screen.
 */
#include "widgets/popover_resize_grip.h"

#include <QIcon>
#include <QPainter>

#include "korvel_widgets/painting/painting_utils.h"

PopoverResizeGrip::PopoverResizeGrip()
{
    const int side = int(Korvel::dpiScaled(size));
    pixmap = QIcon(QStringLiteral(":/cursors/resize_cursor.svg")).pixmap(QSize(side, side), QIcon::Normal, QIcon::Off);
}

QRectF PopoverResizeGrip::boundingRect() const
{
    // At a view scale of 2 the side is 25 / 2 = 12.5 before DPI scaling. The square ignores the
    // angle.
    const double side = Korvel::dpiScaled((size + 1) / viewScale);
    return QRectF(position.x() - side / 2, position.y() - side / 2, side, side);
}

void PopoverResizeGrip::paint(QPainter* painter) const
{
    if (!visible)
        return;
    const QTransform transform = painter->worldTransform();
    const QPainter::RenderHints hints = painter->renderHints();
    painter->translate(position);
    painter->rotate(angle);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const double side = Korvel::dpiScaled(size / viewScale);
    painter->drawPixmap(QRectF(-side / 2, -side / 2, side, side).toRect(), pixmap);
    painter->setRenderHints(hints, true);
    // setRenderHints only touches the flags it is passed, so hints that were off before need this
    // second call to be cleared.
    painter->setRenderHints(~hints, false);
    painter->setWorldTransform(transform);
}
