/*
 * Renders the arrow once from its SVG into a pixmap and paints that at the set position, turned by
 * the set angle. Sizes are divided by the scale, so the zoom cancels out; the owner has to set the
 * current, nonzero scale before painting.
 */
#include "plan_tools/resize_cursor_indicator.h"

#include <cmath>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include "korvel_widgets/painting/painting_utils.h"

ResizeCursorIndicator::ResizeCursorIndicator()
{
    const int side = int(std::lround(Korvel::dpiScaled(m_size)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/cursors/resize_cursor.svg"));
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    m_pixmap = QPixmap::fromImage(image);
}

QRectF ResizeCursorIndicator::boundingRect() const
{
    // At a scale of 2 this is 12.5 before the dpi scaling, which the zoom brings back to 25.
    const double side = Korvel::dpiScaled((m_size + 1) / m_scale);
    return QRectF(m_position.x() - side / 2, m_position.y() - side / 2, side, side);
}

void ResizeCursorIndicator::paint(QPainter* painter) const
{
    if (!m_visible)
        return;
    const QTransform transform = painter->transform();
    const QPainter::RenderHints hints = painter->renderHints();
    const double side = Korvel::dpiScaled(m_size / m_scale);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->translate(m_position);
    // The drawing is shared with the popovers' corner grip and points along the diagonal
    // from top left to bottom right; an angle of 0 means a horizontal arrow.
    painter->rotate(m_angle - 45);
    painter->drawPixmap(QRectF(-side / 2, -side / 2, side, side), m_pixmap, QRectF(m_pixmap.rect()));
    painter->setTransform(transform);
    // Two calls, because setRenderHints adds or removes hints but does not replace them: the first
    // turns the saved ones on, the second turns the rest off.
    painter->setRenderHints(hints, true);
    painter->setRenderHints(~hints, false);
}
