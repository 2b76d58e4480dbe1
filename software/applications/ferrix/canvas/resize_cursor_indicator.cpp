/*
 * Draws a cursor picture turned by an angle around a stored position; its side is divided by the
 * scale, so it shrinks in scene units as the scale grows.
 */
#include "canvas/resize_cursor_indicator.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>

#include "korvel_widgets/painting/painting_utils.h"

namespace resize_cursor_indicator_detail {

QRectF squareAround(const QPointF& centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

} // namespace resize_cursor_indicator_detail

ResizeCursorIndicator::ResizeCursorIndicator()
{
    const int side = int(Korvel::dpiScaled(SIZE));
    m_pixmap = QIcon(QStringLiteral(":/cursors/resize_cursor.svg")).pixmap(QSize(side, side));
}

QRectF ResizeCursorIndicator::boundingRect() const
{
    // The extra unit leaves half a unit of margin on each side of the unrotated picture.
    return resize_cursor_indicator_detail::squareAround(m_position, Korvel::dpiScaled((SIZE + 1) / m_scale));
}

void ResizeCursorIndicator::paint(QPainter* painter) const
{
    if (!m_visible)
        return;
    const double side = Korvel::dpiScaled(SIZE / m_scale);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving before rotating makes the picture turn about its own centre.
    painter->translate(m_position);
    painter->rotate(m_angle);
    painter->drawPixmap(QRectF(-side / 2, -side / 2, side, side), m_pixmap, QRectF(m_pixmap.rect()));
    painter->restore();
}
