/*
 * Draws a resize arrow that keeps its size on the screen at every zoom. The constructor renders
 * the image once; paint works in scene coordinates and divides the size by the scale set through
 * setScale, which keeps the scale above zero so that the division holds.
 */
#include "appengine/plan/resize_cursor_indicator.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>

#include "korvel_widgets/painting/painting_utils.h"

namespace resize_cursor_indicator_detail {

// An angle of 45 shows the drawing unturned; 0 turns it by -45 degrees, so that the arrow lies
// horizontal.
constexpr double ART_ANGLE = 45;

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
    return resize_cursor_indicator_detail::squareAround(m_position, Korvel::dpiScaled((SIZE + 1) / m_scale));
}

void ResizeCursorIndicator::paint(QPainter* painter) const
{
    using resize_cursor_indicator_detail::ART_ANGLE;
    if (!m_visible)
        return;
    // Leaving the screen's own factor aside, scale 2 gives 24 / 2 = 12 scene units, which the view
    // shows 24 pixels wide.
    const double side = Korvel::dpiScaled(SIZE / m_scale);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the position first, so that the rotation turns the arrow about its own
    // centre.
    painter->translate(m_position);
    // The drawing's arrow runs from the top-left to the bottom-right corner; the angle
    // counts from the horizontal.
    painter->rotate(m_angle - ART_ANGLE);
    painter->drawPixmap(QRectF(-side / 2, -side / 2, side, side), m_pixmap, QRectF(m_pixmap.rect()));
    painter->restore();
}
