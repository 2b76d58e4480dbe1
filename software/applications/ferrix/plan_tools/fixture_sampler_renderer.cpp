/*
 * Holds the edited grid as a rectangle centred on its own origin, m_localRect, and a transform
 * from there through the space to the scene. Hovering records in m_edges what lies under the
 * pointer, a press turns that into a mode, and moves in that mode ask the editor for a new
 * position or size without changing the geometry here. New geometry comes in through setGeometry,
 * which rebuilds the lines and cells, so hit testing and painting both go by what was last set
 * there.
 */
#include "plan_tools/fixture_sampler_renderer.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPalette>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include "korvel_widgets/geometry/geometry_helpers.h"
#include "plan_tools/fixture_sampler_editor.h"

namespace fixture_sampler_renderer_detail {

// The horizontal scale of the view that sent the event; 1 without one.
double viewScale(const QGraphicsSceneMouseEvent* event)
{
    QWidget* viewport = event->widget();
    auto* view = viewport ? qobject_cast<QGraphicsView*>(viewport->parentWidget()) : nullptr;
    const double scale = view ? view->transform().m11() : 1.0;
    // m11 is 0 in a view turned by 90 degrees and negative in a mirrored one. Callers divide by
    // the result, so both count as 1.
    return scale > 0 ? scale : 1.0;
}

// The turn of the resize arrow, relative to the grid, for the edges under the pointer.
double indicatorAngle(uint32_t edges)
{
    // An arrow at 0 lies horizontally, which suits the left and right edges of the default case.
    // Opposite edges and corners share a turn because the arrow has two heads.
    switch (edges) {
    case Korvel::TopEdge:
    case Korvel::BottomEdge:
        return 90;
    case Korvel::TopLeftCorner:
    case Korvel::BottomRightCorner:
        return 45;
    case Korvel::BottomLeftCorner:
    case Korvel::TopRightCorner:
        return 135;
    default:
        return 0;
    }
}

} // namespace fixture_sampler_renderer_detail


FixtureSamplerRenderer::FixtureSamplerRenderer(FixtureSamplerEditor* editor, QObject* parent)
    : QObject(parent), m_editor(editor)
{
    updateStyle();
}

uint32_t FixtureSamplerRenderer::edgesNear(const QPointF& point, const QRectF& rect, double tolerance)
{
    const double x = point.x();
    const double y = point.y();
    const bool inHorizontalBand = rect.left() - tolerance <= x && x <= rect.right() + tolerance;
    const bool inVerticalBand = rect.top() - tolerance <= y && y <= rect.bottom() + tolerance;
    const auto near = [tolerance](double value, double edge) {
        return edge - tolerance <= value && value <= edge + tolerance;
    };
    uint32_t edges = 0;
    // Trying the right edge first settles the overlap in a narrow grid: with edges at 0 and 4 and
    // a tolerance of 3, x = 2 is near both and gives the right one. The else keeps opposite edges
    // from being set together.
    if (inVerticalBand && near(x, rect.right()))
        edges |= Korvel::RightEdge;
    else if (inVerticalBand && near(x, rect.left()))
        edges |= Korvel::LeftEdge;
    if (inHorizontalBand && near(y, rect.bottom()))
        edges |= Korvel::BottomEdge;
    else if (inHorizontalBand && near(y, rect.top()))
        edges |= Korvel::TopEdge;
    return edges;
}

// --- Set by the editor -----------------------------------------------------------------

QRectF FixtureSamplerRenderer::outline() const
{
    return m_gridTransform.map(QPolygonF(m_localRect)).boundingRect();
}

void FixtureSamplerRenderer::setGeometry(const FixtureSamplerGeometry& geometry, std::pair<uint16_t, uint16_t> grid)
{
    // Taken before the fields change, as the repaint has to cover where the grid was as well as
    // where it goes.
    const QRectF before = outline();
    m_position = geometry.position;
    m_size = geometry.size;
    m_angle = geometry.angle;
    m_rows = grid.first;
    m_columns = grid.second;
    rebuildTransform();
    // Centred on the origin, so the rotation turns the grid about its position. Lines and cells
    // are cut from this rectangle and have to be rebuilt after it.
    m_localRect = QRectF(-m_size.width() / 2, -m_size.height() / 2, m_size.width(), m_size.height());
    rebuildGridLines();
    rebuildCells();
    emit invalidated(before.united(outline()));
}

void FixtureSamplerRenderer::setSpaceTransform(const QTransform& transform)
{
    m_spaceTransform = transform;
    rebuildTransform();
    emit invalidated();
}

void FixtureSamplerRenderer::setLayout(const PixelMatrix::PixelMap& layout)
{
    if (&layout != &m_layout)
        m_layout = layout;
    rebuildCells();
    emit invalidated(outline());
}

void FixtureSamplerRenderer::setSpaceColour(QRgb colour)
{
    QColor fill = QColor::fromRgba(colour);
    if (colour == QColor(Qt::transparent).rgba())
        fill = QColor(128, 128, 128);
    m_cellBrush = QBrush(fill, Qt::SolidPattern);
    // The usual weighting of red, green and blue, in thousandths; alpha plays no part. The grey
    // put in for transparent gives 128 and so black outlines.
    const int luminance = (299 * fill.red() + 587 * fill.green() + 114 * fill.blue()) / 1000;
    m_cellPen = QPen(luminance < 125 ? Qt::white : Qt::black, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void FixtureSamplerRenderer::updateStyle()
{
    const QPalette palette = QGuiApplication::palette();
    m_framePen = QPen(palette.color(QPalette::Text), 2, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    m_framePen.setCosmetic(true);
    m_gridLinePen = QPen(palette.color(QPalette::Text), 0, Qt::DashLine);
    QColor mask = palette.color(QPalette::Window);
    mask.setAlphaF(0.75f);
    m_maskBrush = QBrush(mask);
}

void FixtureSamplerRenderer::rebuildTransform()
{
    // Read from right to left up to the product: a local point is rotated, then moved to the
    // position, and then taken through the space transform.
    m_gridTransform = QTransform().translate(m_position.x(), m_position.y()).rotate(m_angle) * m_spaceTransform;
}

void FixtureSamplerRenderer::rebuildGridLines()
{
    m_gridLines.clear();
    if (m_rows == 0 || m_columns == 0)
        return;
    const double cellWidth = m_localRect.width() / m_columns;
    const double cellHeight = m_localRect.height() / m_rows;
    // Starts at 1 as the outer lines belong to the frame: 3 rows give two lines, at a third and
    // two thirds of the height.
    for (int i = 1; i < m_rows; ++i) {
        const double y = m_localRect.top() + i * cellHeight;
        m_gridLines.append(QLineF(m_localRect.left(), y, m_localRect.right(), y));
    }
    for (int i = 1; i < m_columns; ++i) {
        const double x = m_localRect.left() + i * cellWidth;
        m_gridLines.append(QLineF(x, m_localRect.top(), x, m_localRect.bottom()));
    }
}

void FixtureSamplerRenderer::rebuildCells()
{
    m_cells.clear();
    if (m_rows == 0 || m_columns == 0)
        return;
    const double cellWidth = m_localRect.width() / m_columns;
    const double cellHeight = m_localRect.height() / m_rows;
    for (int i = 0; i < m_rows; ++i) {
        for (int j = 0; j < m_columns; ++j) {
            // The layout's keys are (column, row), so j comes first.
            if (m_layout.count(QPoint(j, i)) == 0)
                continue;
            // An eighth of the cell is left free on each side: a cell 8 wide gives a rectangle 6
            // wide that starts 1 in.
            m_cells.append(QRectF(m_localRect.left() + j * cellWidth + cellWidth / 8,
                                  m_localRect.top() + i * cellHeight + cellHeight / 8, cellWidth * 3 / 4,
                                  cellHeight * 3 / 4));
        }
    }
}

// --- Pointer ---------------------------------------------------------------------------

void FixtureSamplerRenderer::mousePressed(QGraphicsSceneMouseEvent* event)
{
    // The choice made from the edges of the last hover.
    if (m_edges == INSIDE) {
        m_mode = Moving;
        // Leaves out the rotation, since the offset is kept in the axes of the space, the ones in
        // which moveSampler gets its point. Subtracting it on later moves keeps the grabbed spot
        // under the pointer.
        const QTransform grip = QTransform().translate(m_position.x(), m_position.y()) * m_spaceTransform;
        m_moveOffset = grip.inverted().map(event->buttonDownScenePos(Qt::LeftButton));
    } else if (m_edges != 0) {
        m_mode = Resizing;
    }
}

void FixtureSamplerRenderer::mouseMoved(QGraphicsSceneMouseEvent* event)
{
    const QPointF scenePoint = event->scenePos();
    switch (m_mode) {
    case Idle: {
        const QPointF local = m_gridTransform.inverted().map(scenePoint);
        const double tolerance = EDGE_TOLERANCE / fixture_sampler_renderer_detail::viewScale(event);
        // Edges are settled only while idle, so a drag holds on to the edge it began with even
        // when the pointer strays from it.
        m_edges = edgesNear(local, m_localRect, tolerance);
        if (m_edges == 0 && m_localRect.contains(local))
            m_edges = INSIDE;
        updateCursor(event);
        break;
    }
    case Moving:
        if (m_editor)
            m_editor->moveSampler(m_spaceTransform.inverted().map(scenePoint) - m_moveOffset);
        break;
    case Resizing: {
        const QPointF q = m_gridTransform.inverted().map(scenePoint);
        QRectF rect = m_localRect;
        if (m_edges & Korvel::LeftEdge)
            rect.setLeft(q.x());
        if (m_edges & Korvel::RightEdge)
            rect.setRight(q.x());
        if (m_edges & Korvel::TopEdge)
            rect.setTop(q.y());
        if (m_edges & Korvel::BottomEdge)
            rect.setBottom(q.y());
        // Moving one side shifts the middle, and the position is the grid's centre, so both go to
        // the editor. Dragging the right edge of a grid 10 wide out by 4 gives a width of 14 and
        // moves the centre by 2 along the grid's own axis.
        const QPointF centre = m_spaceTransform.inverted().map(m_gridTransform.map(rect.center()));
        // An edge dragged past the opposite one turns the grid over, not to a negative size.
        if (m_editor)
            m_editor->resizeSampler(centre, rect.normalized().size());
        m_lastResizePoint = scenePoint;
        break;
    }
    }
}

void FixtureSamplerRenderer::mouseReleased(QGraphicsSceneMouseEvent* event)
{
    if (m_mode == Moving || m_mode == Resizing) {
        m_mode = Idle;
        updateCursor(event);
    }
}

void FixtureSamplerRenderer::pointerLeft()
{
    m_mode = Idle;
}

void FixtureSamplerRenderer::updateCursor(QGraphicsSceneMouseEvent* event)
{
    QRectF repaint;
    bool showIndicator = false;
    if (m_edges == 0) {
        m_cursor = QCursor(Qt::ArrowCursor);
    } else if (m_edges == INSIDE) {
        m_cursor = QCursor(Qt::SizeAllCursor);
    } else {
        m_cursor = QCursor(Qt::BlankCursor);
        const QRectF before = m_indicator.boundingRect();
        m_indicator.setPosition(event->scenePos());
        m_indicator.setAngle(m_angle + fixture_sampler_renderer_detail::indicatorAngle(m_edges));
        repaint = before.united(m_indicator.boundingRect());
        showIndicator = true;
    }
    if (showIndicator != m_indicator.isVisible()) {
        m_indicator.setVisible(showIndicator);
        // On a change of visibility one rectangle is enough: a newly shown arrow had nothing drawn
        // at its old place, and a hidden one is still where it was last put.
        repaint = m_indicator.boundingRect();
    }
    // A null rectangle would ask for the whole foreground, so having nothing to repaint must mean
    // no signal.
    if (!repaint.isNull())
        emit invalidated(repaint);
}

// --- Painting --------------------------------------------------------------------------

void FixtureSamplerRenderer::paint(QPainter* painter, const QRectF& exposed)
{
    painter->save();
    painter->setClipRect(exposed);
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath around;
    around.addRect(exposed);
    QPainterPath grid;
    grid.addPolygon(m_gridTransform.map(QPolygonF(m_localRect)));
    grid.closeSubpath();
    painter->fillPath(around.subtracted(grid), m_maskBrush);

    painter->setTransform(m_gridTransform, true);
    painter->setPen(m_cellPen);
    painter->setBrush(m_cellBrush);
    painter->drawRects(m_cells.constData(), int(m_cells.size()));
    painter->setPen(m_gridLinePen);
    painter->drawLines(m_gridLines.constData(), int(m_gridLines.size()));
    painter->setPen(m_framePen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_localRect);
    painter->restore();

    // Comes after restore so that the scale is the view's and not the grid's. At a zoom of 2 it is
    // 2, by which the indicator divides its size.
    m_indicator.setScale(QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform()));
    m_indicator.paint(painter);
}
