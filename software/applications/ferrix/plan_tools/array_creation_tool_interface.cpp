/*
 * Pointer gestures are translated here into property values of a fixture array, laid out as a grid
 * or a ring. A press picks a mode, moves act according to it, and a release or the pointer leaving
 * returns to Idle; Drawing starts only through beginFromPoint. Gestures write to the property
 * model, whose change notifications come back through updateHandle and rebuild to refresh the
 * outline and the repaint region. The two subclasses supply hit tests, drawing and resizing. Edges
 * are bits, 1 top, 2 left, 4 bottom and 8 right in the grid's unrotated frame, while the ring
 * answers 15 for its whole circumference.
 */
#include "plan_tools/array_creation_tool_interface.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QGuiApplication>
#include <QtGui/QTransform>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include "korvel_widgets/painting/painting_utils.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "plan_tools/array_creation_tool_undo_framework.h"
#include "plan_tools/array_rotation_handle.h"
#include "plan_tools/fixture_painter.h"

using namespace FixtureArray;

namespace array_creation_tool_interface_detail {
namespace {

// Halves away from zero.
int roundedIndex(double value)
{
    // Infinity and NaN become 0, because converting them to int is undefined.
    return std::isfinite(value) ? int(std::round(value)) : 0;
}

QPointF roundedPoint(const QPointF& point)
{
    return QPointF(std::round(point.x()), std::round(point.y()));
}

// Zero counts as positive, so a single column or row is offset as if drawn to the right or
// downwards.
double signOf(int value)
{
    return value >= 0 ? 1.0 : -1.0;
}

// The start corner and direction after a drawing step with the column and row indices.
std::pair<uint32_t, int> cornerAndDirection(int i, int j)
{
    // Corner codes read like the edge bits: a drag to the right and down starts at 3, top left,
    // where it began. The snake runs along the longer side, so i = 3, j = -1 gives corner 6 and
    // HorizontalSnake. On a tie, the 3 and 12 cases pick vertical, and the 6 and 9 cases
    // horizontal.
    if (i == 0 && j == 0)
        return {3, HorizontalSnake};
    if (i == 0)
        return {j > 0 ? 9u : 12u, VerticalSnake};
    if (i > 0 && j > 0)
        return {3, i <= j ? VerticalSnake : HorizontalSnake};
    if (i > 0)
        return {6, i < std::abs(j) ? VerticalSnake : HorizontalSnake};
    if (j > 0)
        return {9, std::abs(i) < j ? VerticalSnake : HorizontalSnake};
    return {12, i >= j ? VerticalSnake : HorizontalSnake};
}

} // namespace
} // namespace array_creation_tool_interface_detail

using namespace array_creation_tool_interface_detail;

// The outline, the handle and the undo framework are kept as references, so they must outlive this
// object.
ArrayCreationToolInterface::ArrayCreationToolInterface(FixturePainter* fixturePainter, ArrayOutlinePair& outline,
                                                       ArrayRotationHandle& handle,
                                                       ArrayCreationToolUndoFramework& undoFramework, QObject* parent)
    : AbstractPropertyView(parent)
    , m_fixturePainter(fixturePainter)
    , m_outline(outline)
    , m_handle(handle)
    , m_undoFramework(undoFramework)
{
}

void ArrayCreationToolInterface::setModel(AbstractPropertyModel* model)
{
    // Setting the same model again must not connect the signal below a second time.
    if (model == this->model())
        return;
    // This has to precede the base class call, while model() still returns the old model;
    // otherwise changes to that model would go on triggering rebuilds here.
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    AbstractPropertyView::setModel(model);
    if (auto* arrayModel = qobject_cast<ArrayCreationToolPropertyModel*>(model)) {
        connect(arrayModel, &ArrayCreationToolPropertyModel::multipleValuesChanged, this, [this] {
            updateHandle();
            rebuild();
        });
    }
}

void ArrayCreationToolInterface::onValueChanged(int, const QVariant&)
{
    // The handle moves first because rebuild includes the handle's bounding rectangle in the
    // region to repaint. In the other order that region would hold the handle's old place.
    updateHandle();
    rebuild();
}

ArrayCreationToolPropertyModel* ArrayCreationToolInterface::arrayModel() const
{
    return qobject_cast<ArrayCreationToolPropertyModel*>(model());
}

QVariant ArrayCreationToolInterface::valueOf(int propertyId) const
{
    // Without a model the invalid QVariant converts to zero values, so the getters below return a
    // null point, a zero angle and the like instead of failing.
    return model() ? model()->value(propertyId) : QVariant();
}

QPointF ArrayCreationToolInterface::centre() const
{
    return valueOf(GlobalPositionProperty).toPointF();
}

double ArrayCreationToolInterface::angle() const
{
    return valueOf(AngleProperty).toDouble();
}

QSizeF ArrayCreationToolInterface::footprint() const
{
    return QSizeF(valueOf(FootprintProperty).toSize());
}

QSizeF ArrayCreationToolInterface::spacing() const
{
    return valueOf(SpacingProperty).toSizeF();
}

void ArrayCreationToolInterface::updateHandle()
{
    // The pivot sits on whole scene coordinates; rotateTo rounds the centre in the same way so
    // that it measures from the same point.
    m_handle.moveTo(roundedPoint(centre()));
    m_handle.setAngle(angle());
}

// The ring keeps this empty version, as its drawTo measures from the model's centre and has no
// drawing state to reset.
void ArrayCreationToolInterface::beginDraw(const QPointF&) {}

void ArrayCreationToolInterface::mousePressed(QGraphicsSceneMouseEvent* event)
{
    // A further press during a gesture is ignored, so it cannot change the mode halfway.
    if (m_mode != Idle)
        return;
    const QPointF p = event->scenePos();
    // The order settles overlaps: the knob wins over the edges, and the edges win over the
    // interior. hoverAt tests in the same order, so the cursor announces what a press will do.
    if (m_handle.knobContains(p)) {
        setCursorRequest(Qt::ClosedHandCursor);
        m_mode = Rotating;
        return;
    }
    // The edges are fixed at the press and stay the same for the whole resize, wherever the
    // pointer goes.
    m_dragEdges = edgesAt(p);
    if (m_dragEdges != 0) {
        m_dragOffset = p - centre();
        m_mode = Resizing;
        return;
    }
    if (contains(event->buttonDownScenePos(Qt::LeftButton))) {
        m_dragOffset = p - centre();
        m_mode = Moving;
        return;
    }
    // A press that hits no part of the array finishes it, and the mode stays Idle.
    m_undoFramework.commitAndComplete();
}

int ArrayCreationToolInterface::fixtureLimit() const
{
    const ArrayCreationToolPropertyModel* model = arrayModel();
    const ErrorStatus* status = model ? model->errorStatus() : nullptr;
    // Callers apply a cap only when the result is above 0, so 0 means no cap.
    return status && status->capacity() > 0 ? status->capacity() : 0;
}

void ArrayCreationToolInterface::mouseMoved(QGraphicsSceneMouseEvent* event)
{
    // Drawn or resized, the array stops at the board's edge however far the pointer goes.
    const QPointF p = m_mode == Drawing || m_mode == Resizing ? onBoard(event->scenePos()) : event->scenePos();
    switch (m_mode) {
    case Drawing:
        drawTo(p);
        break;
    case Idle:
        hoverAt(p);
        break;
    case Moving:
        // Only the difference from the current centre is sent. Grabbed 4 to the right of a centre
        // at 100, a pointer at 110 gives 110 - 4 - 100 = 6.
        if (model())
            model()->offsetValue(LocalPositionProperty, p - m_dragOffset - centre());
        break;
    case Resizing:
        resizeTo(p);
        showResizeIndicator(p, m_dragEdges);
        break;
    case Rotating:
        rotateTo(p, event->modifiers());
        break;
    }
}

void ArrayCreationToolInterface::mouseReleased(QGraphicsSceneMouseEvent* event)
{
    m_dragOffset = QPointF(0, 0);
    // The mode is tested before it is reset, since only the end of a first drawing initialises the
    // undo framework.
    if (m_mode == Drawing)
        m_undoFramework.initialise();
    m_mode = Idle;
    // The pointer may now rest on something else, so the cursor, the indicator and the preview are
    // worked out afresh.
    hoverAt(event->scenePos());
}

void ArrayCreationToolInterface::pointerLeft()
{
    // Leaving ends a drawing just as a release does, but there is no pointer position left to
    // hover at.
    if (m_mode == Drawing)
        m_undoFramework.initialise();
    m_mode = Idle;
}

QPointF ArrayCreationToolInterface::onBoard(const QPointF& point) const
{
    // A null or empty board sets no limit. The test also keeps the lower bound of std::clamp from
    // exceeding the upper one, which would be undefined.
    if (!m_board.isValid())
        return point;
    return QPointF(std::clamp(point.x(), m_board.left(), m_board.right()),
                   std::clamp(point.y(), m_board.top(), m_board.bottom()));
}

void ArrayCreationToolInterface::beginFromPoint(const QPointF& at)
{
    // A drag that has already left the board by the time it becomes an array starts at its edge.
    const QPointF point = onBoard(at);
    setFixturePainterPreviewVisible(false);
    // A drawing still in progress is closed before the new one begins.
    if (m_mode == Drawing)
        m_undoFramework.initialise();
    m_mode = Drawing;
    beginDraw(point);
    setCursorRequest(Qt::BlankCursor);
    showResizeIndicator(point, 15);
    updateHandle();
}

void ArrayCreationToolInterface::hoverAt(const QPointF& point)
{
    if (m_handle.knobContains(point)) {
        hideIndicator();
        setCursorRequest(Qt::OpenHandCursor);
        setFixturePainterPreviewVisible(false);
        return;
    }
    const uint32_t edges = edgesAt(point);
    if (edges != 0) {
        // The painted resize indicator takes the place of the system cursor here.
        setCursorRequest(Qt::BlankCursor);
        showResizeIndicator(point, edges);
        setFixturePainterPreviewVisible(false);
        return;
    }
    hideIndicator();
    if (contains(point)) {
        setCursorRequest(Qt::SizeAllCursor);
        setFixturePainterPreviewVisible(false);
        return;
    }
    // Off the array, the fixture painter gets its preview back and follows the pointer.
    unsetCursorRequest();
    setFixturePainterPreviewVisible(true);
    if (m_fixturePainter)
        m_fixturePainter->moveTo(point, QGuiApplication::keyboardModifiers());
}

void ArrayCreationToolInterface::rotateTo(const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    const QPointF c = roundedPoint(centre());
    // Zero degrees points up and angles grow clockwise, as y runs downwards: a pointer straight to
    // the right of the centre gives atan2(dx, 0), which is 90.
    double degrees = std::atan2(point.x() - c.x(), -(point.y() - c.y())) * 57.2957763671875;
    // Shift allows single degrees; without it the angle is a multiple of five. For example 42.6
    // becomes floor(45.1) = 45, and 42.4 becomes floor(44.9) = 44, then 40 by integer division.
    if (!(modifiers & Qt::ShiftModifier))
        degrees = double(int(std::floor(degrees + 2.5)) / 5 * 5);
    while (degrees < 0)
        degrees += 360;
    while (degrees >= 360)
        degrees -= 360;
    // The loops above leave a value from 0 to below 360, so the unsigned conversion cannot wrap;
    // any fraction is dropped.
    if (model())
        model()->setValue(AngleProperty, uint(int(degrees)));
}

void ArrayCreationToolInterface::hideIndicator()
{
    if (!m_outline.indicator.isVisible())
        return;
    m_outline.indicator.setVisible(false);
    emit regionChanged(m_outline.indicator.boundingRect().toAlignedRect());
}

void ArrayCreationToolInterface::setCursorRequest(Qt::CursorShape shape)
{
    // This only records the wish; the shape counts only while isCursorSet() returns true.
    m_cursorShape = shape;
    m_cursorSet = true;
}

void ArrayCreationToolInterface::setRegion(const QRect& region)
{
    const QRect old = m_region;
    m_region = region;
    // The old area is included so that the array's previous drawing gets erased. On the first call
    // it is null and the union is just the new region.
    emit regionChanged(old.united(region));
}

void ArrayCreationToolInterface::setFixturePainterPreviewVisible(bool visible)
{
    if (m_fixturePainter)
        m_fixturePainter->setInsideScene(visible);
}

// --- Rectangle ---------------------------------------------------------------------------

void RectangularArrayCreationToolInterface::beginDraw(const QPointF& point)
{
    // Index 0, 0 stands for a single fixture. drawTo writes nothing until an index changes, so
    // whatever size the model holds at this point remains until then.
    m_columnIndex = 0;
    m_rowIndex = 0;
    m_drawingEdges = 15;
    m_anchor = point;
    rebuild();
}

void RectangularArrayCreationToolInterface::drawTo(const QPointF& point)
{
    ArrayCreationToolPropertyModel* model = arrayModel();
    if (!model)
        return;
    const double a = angle();
    const QSizeF e = footprint();
    const QSizeF step = e + spacing();
    {
        PropertyChangeBatch batch(*model);
        // The drag is turned back into the grid's own axes. With the array at 90 degrees, a drag
        // of 30 straight down becomes dx = 30 and adds columns, not rows.
        const QTransform unrotate = QTransform().rotate(-a);
        const QPointF delta = unrotate.map(point) - unrotate.map(m_anchor);
        const double dx = delta.x();
        const double dy = delta.y();
        const QSizeF h = e * 0.5;
        // Counts the cells beyond the first, signed by direction. With a footprint of 10 and a
        // spacing of 2, a drag of 30 gives (30 - 5) / 12 = 2.08, so index 2 and three columns.
        auto indexOf = [](double d, double half, double pitch) {
            if (pitch <= 0)
                return 0;
            if (d > half)
                return roundedIndex((d - half) / pitch);
            if (d < -half)
                return roundedIndex((d + half) / pitch);
            return 0;
        };
        int i = indexOf(dx, h.width(), step.width());
        int j = indexOf(dy, h.height(), step.height());
        // Never more fixtures than the project can take: the columns first, then as many
        // rows as those leave room for.
        if (const int limit = fixtureLimit(); limit > 0) {
            // With a limit of 10, i = 3 and j = -4 give 4 columns and min(5, 10 / 4) = 2 rows,
            // hence i = 3 and j = -1: the direction of the drag survives the cap.
            const int columns = std::min(std::abs(i) + 1, limit);
            const int rows = std::min(std::abs(j) + 1, std::max(1, limit / columns));
            i = (columns - 1) * (i < 0 ? -1 : 1);
            j = (rows - 1) * (j < 0 ? -1 : 1);
        }
        // Moves within the same cell leave the model alone and so cause no rebuild.
        if (i != m_columnIndex || j != m_rowIndex) {
            const int columns = std::abs(i) + 1;
            const int rows = std::abs(j) + 1;
            batch.stageValue(SizeProperty, QSize(columns, rows));
            // With one column the tangent is almost zero and the radius would become enormous; a
            // ring of footprints side by side needs at least three.
            if (columns > 2) {
                // The radius of a ring on which that many footprints stand side by side.
                const float pi = float(M_PI);
                // This is the inverse of the count in the ring's drawTo. Four footprints of 10 by
                // 10 give (10 + 10 / tan(45°)) / 2 = 10.
                const double radius = (e.height() + e.width() / double(std::tan(pi / float(columns)))) * 0.5;
                batch.stageValue(RadiusProperty, radius);
            }
            // The centre lies on the side of the anchor towards which the user drags. With a
            // footprint of 10, no spacing and i = -2, the offset is -(15 - 5) = -10, so the three
            // columns span -25 to 5 around the anchor.
            const QPointF offset((columns * 0.5 * step.width() - e.width() * 0.5) * signOf(i),
                                 (rows * 0.5 * step.height() - e.height() * 0.5) * signOf(j));
            batch.stageValue(GlobalPositionProperty, m_anchor + QTransform().rotate(a).map(offset));
            const auto [corner, direction] = cornerAndDirection(i, j);
            batch.stageValue(StartCornerProperty, uint(corner));
            batch.stageValue(DirectionProperty, direction);
            m_columnIndex = i;
            m_rowIndex = j;
        }
        // Updated even when the count stays the same, so that the indicator slants with the
        // quadrant of the drag: right and up gives 8 | 1 = 9.
        m_drawingEdges = (dx < 0 ? 2u : 8u) | (dy < 0 ? 1u : 4u);
    }
    showResizeIndicator(point, m_drawingEdges);
}

void RectangularArrayCreationToolInterface::resizeTo(const QPointF& point)
{
    ArrayCreationToolPropertyModel* model = arrayModel();
    if (!model)
        return;
    const QRectF r = m_geometryRect;
    const int c0 = valueOf(ColumnsProperty).toInt();
    const int r0 = valueOf(RowsProperty).toInt();
    const double a = angle();
    const QPointF c = centre();
    const QSizeF step = footprint() + spacing();
    const uint32_t edges = dragEdges();
    // The pointer is rotated back about the centre, because m_geometryRect is kept unrotated.
    const QPointF p = QTransform().translate(c.x(), c.y()).rotate(-a).translate(-c.x(), -c.y()).map(point);
    QRectF moved = r;
    if (edges & 2)
        moved.setLeft(p.x());
    if (edges & 8)
        moved.setRight(p.x());
    if (edges & 1)
        moved.setTop(p.y());
    if (edges & 4)
        moved.setBottom(p.y());
    // The change is measured against the current rectangle, so every move starts from the counts
    // reached so far. Pulled past the opposite edge, the width turns negative and the count stops
    // at 1.
    int columns =
        std::max(1, c0 + (step.width() > 0 ? roundedIndex((moved.width() - r.width()) / step.width()) : 0));
    int rows =
        std::max(1, r0 + (step.height() > 0 ? roundedIndex((moved.height() - r.height()) / step.height()) : 0));
    // A resize that would pass the fixtures the project can take keeps the count it had
    // along the edge that grows.
    if (const int limit = fixtureLimit(); limit > 0 && qint64(columns) * rows > limit && qint64(c0) * r0 <= limit) {
        // With a limit of 12, pulling a 3 by 3 grid to 5 by 5 first cuts the columns to max(3, 12
        // / 5) = 3, then the rows to 12 / 3 = 4.
        if (columns > c0)
            columns = std::max(c0, limit / std::max(1, rows));
        if (qint64(columns) * rows > limit)
            rows = std::max(1, limit / std::max(1, columns));
    }
    PropertyChangeBatch batch(*model);
    batch.stageValue(SizeProperty, QSize(columns, rows));
    // Moving the centre by half the growth keeps the opposite edge in place. With a step of 12,
    // going from 3 to 5 columns adds 24 to the width and shifts the centre by 12, to the left if
    // the left edge is held.
    QPointF shift(step.width() * (columns - c0) * 0.5, step.height() * (rows - r0) * 0.5);
    if (edges & 2)
        shift.setX(-shift.x());
    if (edges & 1)
        shift.setY(-shift.y());
    batch.stageValue(GlobalPositionProperty, c + QTransform().rotate(a).map(shift));
}

void RectangularArrayCreationToolInterface::rebuild()
{
    const int columns = valueOf(ColumnsProperty).toInt();
    const int rows = valueOf(RowsProperty).toInt();
    const double a = angle();
    const QPointF c = centre();
    const QSizeF e = footprint();
    const QSizeF step = e + spacing();
    // Spacing lies only between fixtures: three columns of 10 with a spacing of 2 are 10 + 12 * 2
    // = 34 wide.
    const double width = e.width() + step.width() * (columns - 1);
    const double height = e.height() + step.height() * (rows - 1);
    // The margin is split between both sides, so the repaint area reaches two of the larger steps
    // past the grid.
    const double margin = 4 * std::max(step.width(), step.height());
    const QRectF outer(c.x() - (width + margin) / 2, c.y() - (height + margin) / 2, width + margin, height + margin);
    // Written as a negation so that NaN is caught too; the previous outline and region then stay.
    if (!(outer.width() > 0 && outer.height() > 0))
        return;
    // This rectangle stays unrotated for edgesAt and resizeTo, while the polygon below carries the
    // rotation for contains.
    m_geometryRect = QRectF(c.x() - width / 2, c.y() - height / 2, width, height);
    const QTransform t = QTransform().translate(c.x(), c.y()).rotate(a).translate(-c.x(), -c.y());
    m_outlinePolygon = t.map(QPolygonF(m_geometryRect));
    QPainterPath path;
    path.addPolygon(m_outlinePolygon);
    path.closeSubpath();
    outline().outline = path;
    emit rectChanged(m_geometryRect);
    setRegion(t.mapRect(outer).toAlignedRect().united(handle().boundingRect()));
}

uint32_t RectangularArrayCreationToolInterface::edgesAt(const QPointF& point) const
{
    const QPointF c = centre();
    const QPointF p = QTransform().translate(c.x(), c.y()).rotate(-angle()).translate(-c.x(), -c.y()).map(point);
    // Dividing by the scale keeps the grab distance constant on screen: at scale 2 it is 1.5 scene
    // units.
    return edgesNear(p, m_geometryRect, 3 / viewScale());
}

bool RectangularArrayCreationToolInterface::contains(const QPointF& point) const
{
    return m_outlinePolygon.containsPoint(point, Qt::OddEvenFill);
}

void RectangularArrayCreationToolInterface::showResizeIndicator(const QPointF& point, uint32_t edges)
{
    ResizeCursorIndicator& indicator = outline().indicator;
    // Taken before the indicator moves, so that its old place is repainted as well.
    const QRectF old = indicator.boundingRect();
    indicator.setVisible(edges != 0);
    double turn = 0;
    // Top and bottom edges turn the indicator by 90 degrees, the corners by 45 or -45, and the
    // left and right edges leave it as it is. The array's own angle is added on top.
    if (edges == 1 || edges == 4)
        turn = 90;
    else if (edges == 3 || edges == 12 || edges == 15)
        turn = 45;
    else if (edges == 6 || edges == 9)
        turn = -45;
    indicator.setAngle(angle() + turn);
    indicator.setPosition(point);
    emit regionChanged(old.united(indicator.boundingRect()).toAlignedRect());
}

// --- Circle ------------------------------------------------------------------------------

double CircularArrayCreationToolInterface::tolerance() const
{
    // The ring's grab width also stays constant on screen: at scale 2, 10 becomes 5 scene units
    // before DPI scaling.
    return Korvel::dpiScaled(m_ringTolerance / viewScale());
}

void CircularArrayCreationToolInterface::drawTo(const QPointF& point)
{
    ArrayCreationToolPropertyModel* model = arrayModel();
    if (!model)
        return;
    const QPointF c = centre();
    const QSize e = valueOf(FootprintProperty).toSize();
    const double d = std::hypot(point.x() - c.x(), point.y() - c.y());
    // The half-angle that one element takes seen from the centre; a footprint without
    // width gives no count, and the whole step is refused.
    const double alpha = std::atan((e.width() * 0.5) / (d - e.height() * 0.5));
    {
        PropertyChangeBatch batch(*model);
        batch.stageValue(RadiusProperty, d);
        // Half a turn divided by the half-angle gives the count. At a distance of 10 with a 10 by
        // 10 footprint, alpha is atan(5 / 5), or 45 degrees, and about four fit.
        double count = double(float(M_PI)) / alpha;
        // An infinite count skips the cap; std::min would otherwise turn it into the limit, and
        // the step would no longer be refused.
        if (const int limit = fixtureLimit(); limit > 0 && std::isfinite(count))
            count = std::min(count, double(limit));
        batch.stageValue(ColumnsProperty, count);
        batch.stageValue(DirectionProperty, point.x() < c.x() ? int(Anticlockwise) : int(Clockwise));
    }
    showResizeIndicator(point, 15);
}

void CircularArrayCreationToolInterface::resizeTo(const QPointF& point)
{
    const QPointF c = centre();
    // Only the radius changes here; unlike drawing, a resize leaves the number of fixtures alone.
    if (model())
        model()->setValue(RadiusProperty, std::hypot(point.x() - c.x(), point.y() - c.y()));
}

void CircularArrayCreationToolInterface::rebuild()
{
    const QPointF c = centre();
    const double r = valueOf(RadiusProperty).toDouble();
    const QSizeF e = footprint();
    const double m = std::max(e.width(), e.height());
    // The padding of two of the larger footprint sides leaves room for fixtures standing on the
    // circle: radius 50 and a 10 by 20 footprint reach 50 + 40 = 90 from the centre.
    const QRectF square(c.x() - r - 2 * m, c.y() - r - 2 * m, 2 * r + 4 * m, 2 * r + 4 * m);
    QPainterPath path;
    path.addEllipse(c, r, r);
    outline().outline = path;
    setRegion(square.toAlignedRect().united(handle().boundingRect()));
}

uint32_t CircularArrayCreationToolInterface::edgesAt(const QPointF& point) const
{
    const QPointF c = centre();
    const double r = valueOf(RadiusProperty).toDouble();
    const double t = tolerance();
    const double d2 = (point.x() - c.x()) * (point.x() - c.x()) + (point.y() - c.y()) * (point.y() - c.y());
    const double inner = r - t;
    const double outer = r + t;
    // Squared distances avoid a square root. Both limits belong to the ring, and contains uses a
    // strict comparison with the same inner limit, so the two areas meet there without a gap.
    return inner * inner <= d2 && d2 <= outer * outer ? 15u : 0u;
}

bool CircularArrayCreationToolInterface::contains(const QPointF& point) const
{
    const QPointF c = centre();
    const double r = valueOf(RadiusProperty).toDouble();
    const double t = tolerance();
    const QSizeF e = footprint();
    const double d2 = (point.x() - c.x()) * (point.x() - c.x()) + (point.y() - c.y()) * (point.y() - c.y());
    const double half = std::min(e.width(), e.height()) * 0.5;
    // A disc of half the smaller footprint side around the centre also counts as inside. It can
    // overlap the ring when the radius is small, and the ring then wins because callers ask
    // edgesAt first.
    return d2 < (r - t) * (r - t) || d2 < half * half;
}

void CircularArrayCreationToolInterface::showResizeIndicator(const QPointF& point, uint32_t edges)
{
    ResizeCursorIndicator& indicator = outline().indicator;
    indicator.setVisible(edges != 0);
    if (edges == 0)
        return;
    const QRectF old = indicator.boundingRect();
    const QPointF c = centre();
    // The indicator lies along the radius through the pointer, the direction in which a drag
    // resizes: 0 degrees to the right of the centre, 90 below it.
    indicator.setAngle(std::atan2(point.y() - c.y(), point.x() - c.x()) * 180.0 / double(float(M_PI)));
    indicator.setPosition(point);
    emit regionChanged(old.united(indicator.boundingRect()).toAlignedRect());
}
