/*
 * Turns mouse input on the plan into a rectangle or polygon, checks it against the parent space's
 * outline and pushes a CreateSpaceCommand for it. Starting a shape captures the parent, sets up
 * the geometry at once and posts a state event. The machine's entered and exited signals come back
 * through setState to onStateChanged, which moves the graphics items in or out of the scene and
 * the drawing stack on or off the undo manager. Marker positions double as data: the rectangle and
 * the pending edge are built from them. Pointer moves refresh m_invalid, which a button release
 * then reads.
 */
#include "canvas/space_painter.h"

#include <algorithm>
#include <utility>

#include <QtGui/QGuiApplication>
#include <QtGui/QPainterPath>
#include <QtGui/QPalette>
#include <QtStateMachine/QState>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include "appengine/plan/geometry_cache.h"
#include "appengine/style/zelvo_style.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "canvas/canvas_helpers.h"
#include "canvas/edit_handle_style.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/space_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "output/space_location.h"
#include "ru_dev/commands/generic_command.h"

namespace {

constexpr Archive::ArrayId PAINTER_SPACE_ARRAY = 45;
// How near, in screen pixels, a click closes the freeform shape on its first vertex.
constexpr double CLOSING_DISTANCE = 6.0;

// Wraps two callables as one undo command, deducing their types so that callers can pass lambdas.
// The caller owns the result until it is pushed; QUndoStack::push takes ownership and runs the
// redo half straight away, so a pushed step needs no separate first call.
template <class Undo, class Redo>
QUndoCommand* step(const QString& text, Undo undo, Redo redo)
{
    auto* command = new GenericCommandImpl<Undo, Redo>(std::move(undo), std::move(redo));
    command->setText(text);
    return command;
}

} // namespace

// Without a state machine the constructor stops before the connections. Since setState is called
// from those handlers alone, the painter then stays Inactive and pointerMoved does nothing.
SpacePainter::SpacePainter(Members members)
    : QObject(nullptr)
    , m(std::move(members))
{
    m_rectItem.setBrush(QColor(0, 0, 0, 64));
    m_rectItem.setZValue(8);
    m_pathItem.setBrush(Qt::NoBrush);
    m_pathItem.setZValue(8);
    m_lineItem.setZValue(8);
    for (QGraphicsEllipseItem* marker : {static_cast<QGraphicsEllipseItem*>(&m_startMarker),
                                         static_cast<QGraphicsEllipseItem*>(&m_endMarker)}) {
        styleEditHandle(marker);
        marker->setZValue(9);
    }
    m_startMarker.setVisible(false);
    // Set before the signals are connected, so the first state entered already reaches the handler
    // that fills the scene.
    m_onStateChanged = [this](const State& old, const State& now) { onStateChanged(old, now); };

    ZelvoStateMachine* machine = m.editing.stateMachine();
    if (!machine)
        return;
    connect(machine->spacePainter(), &QState::entered, this, [this] {
        if (ZelvoSelectionManager* selection = m.editing.selectionManager())
            selection->clearSelection(PAINTER_SPACE_ARRAY);
        setState(State::Idle);
    });
    connect(machine->spacePainter(), &QState::exited, this, [this] { setState(State::Inactive); });
    connect(machine->rectangleSpacePainter(), &QState::entered, this, [this] { setState(State::Rectangle); });
    // Leaving a drawing state leads back to Idle, and it is this change that makes onStateChanged
    // tear the shape down, whether it was finished or cancelled.
    connect(machine->rectangleSpacePainter(), &QState::exited, this, [this] { setState(State::Idle); });
    connect(machine->freeformSpacePainter(), &QState::entered, this, [this] { setState(State::Freeform); });
    connect(machine->freeformSpacePainter(), &QState::exited, this, [this] { setState(State::Idle); });
}

// A scene owns the items added to it and deletes them with itself, but these are members of the
// painter. They have to be out of the scene before either side is destroyed.
SpacePainter::~SpacePainter()
{
    for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*>{&m_rectItem, &m_pathItem, &m_lineItem,
                                                                    &m_startMarker, &m_endMarker})
        removeItem(item);
}

template <class Event>
void SpacePainter::post()
{
    // Queued: a step of the drawing stack may post while the stack is running it.
    if (ZelvoStateMachine* machine = m.editing.stateMachine())
        machine->postEvent(new Event());
}

// A null canvas leaves the item out of any scene, and an item already in this scene is not added
// twice.
void SpacePainter::addItem(QGraphicsItem* item)
{
    ZelvoPlanScene* scene = m.canvas;
    if (scene && item->scene() != scene)
        scene->addItem(item);
}

// Asks the item for its scene instead of using m.canvas, so an item that was never added is simply
// passed over.
void SpacePainter::removeItem(QGraphicsItem* item)
{
    if (QGraphicsScene* scene = item->scene())
        scene->removeItem(item);
}

void SpacePainter::setState(State state)
{
    // A repeated state is dropped here; otherwise the undo stack would be pushed or popped twice
    // for one change.
    if (state == m_state)
        return;
    const State old = m_state;
    // Stored before the callback, so code reached from it already sees the new state.
    m_state = state;
    if (m_onStateChanged)
        m_onStateChanged(old, state);
}

QPointF SpacePainter::snapped(const QPointF& point, Qt::KeyboardModifiers modifiers) const
{
    return snapScenePoint(m.canvas, point, modifiers);
}

bool SpacePainter::insideCanvas(const QPointF& point) const
{
    const ZelvoPlanScene* scene = m.canvas;
    return scene && scene->sceneRect().contains(point);
}

// Callers snap first and clamp afterwards, because a grid or guide beyond the edge could pull a
// clamped point out again. On a board reaching from 0 to 1000, an x of 1040 becomes 1000. With no
// scene or an empty board there is nothing to clamp to and the point is returned unchanged.
QPointF SpacePainter::onBoard(const QPointF& point) const
{
    const ZelvoPlanScene* scene = m.canvas;
    const QRectF board = scene ? scene->sceneRect() : QRectF();
    if (board.isEmpty())
        return point;
    return QPointF(std::clamp(point.x(), board.left(), board.right()),
                   std::clamp(point.y(), board.top(), board.bottom()));
}

void SpacePainter::pointerMoved(QGraphicsSceneMouseEvent* event)
{
    switch (m_state) {
    case State::Idle:
        hover(event->scenePos(), event->modifiers());
        break;
    case State::Rectangle:
        updateRectangle(event->scenePos(), event->modifiers());
        break;
    case State::Freeform:
        updateFreeform(event->scenePos(), event->modifiers(), viewScale(event));
        break;
    case State::Inactive:
        break;
    }
}

void SpacePainter::hover(const QPointF& scenePos, Qt::KeyboardModifiers modifiers)
{
    const QPointF p = snapped(scenePos, modifiers);
    m_startMarker.setPos(p);
    m_startMarker.setVisible(insideCanvas(p));
}

// Fixes the parent for the whole drawing: the checks and the final command use this copy, so a
// later change of the active space does not affect a shape under way. It must run before the first
// update, which validates against the outline. Without a geometry cache the outline is empty, and
// contains then refuses any rectangle with an area.
void SpacePainter::captureParentSpace()
{
    ZelvoSelectionManager* selection = m.editing.selectionManager();
    m_parentSpace = selection ? selection->activeSpace() : Archive::INVALID_OBJECT;
    GeometryCache* geometry = m.geometryCache;
    m_parentOutline = geometry ? geometry->spaceOutline(int32_t(m_parentSpace)) : QPolygonF();
}

bool SpacePainter::crossesOutline(const QList<QLineF>& segments, const QPolygonF& outline)
{
    if (outline.size() < 2)
        return false;
    // Edges run between neighbouring points, so four points give three edges. A closing edge is
    // tested when the last point repeats the first, as in a polygon made from a QRectF.
    for (qsizetype i = 0; i + 1 < outline.size(); ++i) {
        const QLineF edge(outline[i], outline[i + 1]);
        for (const QLineF& segment : segments) {
            QPointF at;
            // Parallel lines report no intersection, so a segment running along an edge of the
            // outline does not count as crossing it.
            if (edge.intersects(segment, &at) != QLineF::BoundedIntersection)
                continue;
            // QPointF compares fuzzily.
            if (at == edge.p1() || at == edge.p2() || at == segment.p1() || at == segment.p2())
                continue;
            return true;
        }
    }
    return false;
}

// Whatever inner adds to the union must vanish when outer is taken away again. With outer spanning
// 0 to 10 and inner 8 to 12, the strip from 10 to 12 remains and the result is false. Shared
// borders leave no area and are accepted.
bool SpacePainter::contains(const QPolygonF& outer, const QPolygonF& inner)
{
    return outer.united(inner).subtracted(outer).isEmpty();
}

// --- Rectangles ------------------------------------------------------------------------------

void SpacePainter::startRectangle(QGraphicsSceneMouseEvent* event)
{
    captureParentSpace();
    // The start marker becomes the fixed corner. It uses the position of the press, not the
    // current one, since the pointer has already travelled by the time a drag is recognised.
    m_startMarker.setPos(onBoard(snapped(event->buttonDownScenePos(Qt::LeftButton), event->modifiers())));
    updateRectangle(event->scenePos(), event->modifiers());
    post<ActivateRectangleSpacePainterEvent>();
}

void SpacePainter::updateRectangle(const QPointF& scenePos, Qt::KeyboardModifiers modifiers)
{
    // A drag that runs past the board (the view scrolls under a fast one) draws up to the
    // board's edge: the rectangle shown is the space made, where a part beyond the edge
    // would have it refused without a word.
    m_endMarker.setPos(onBoard(snapped(scenePos, modifiers)));
    // Normalized because the drag may go up or left: from (50, 40) to (20, 10) gives a rectangle
    // at (20, 10) sized 30 by 30, which the edge list and isEmpty rely on.
    m_rect = QRectF(m_startMarker.pos(), m_endMarker.pos()).normalized();
    m_rectItem.setRect(m_rect);
    const QList<QLineF> edges{QLineF(m_rect.topLeft(), m_rect.topRight()),
                              QLineF(m_rect.topRight(), m_rect.bottomRight()),
                              QLineF(m_rect.bottomRight(), m_rect.bottomLeft()),
                              QLineF(m_rect.bottomLeft(), m_rect.topLeft())};
    // Both tests are needed: a rectangle lying wholly outside the parent crosses none of its
    // edges, yet is not contained.
    m_invalid = crossesOutline(edges, m_parentOutline) || !contains(m_parentOutline, QPolygonF(m_rect));
    m_rectItem.invalid = m_invalid;
    m_rectItem.update();
}

void SpacePainter::finishRectangle(QGraphicsSceneMouseEvent* event)
{
    // A drag along a single axis has no width or no height, so it is dropped like an invalid one.
    if (m_rect.isEmpty() || m_invalid)
        reset();
    else
        createSpace(QPolygonF(m_rect));
    // The rectangle has been used by now, so the start marker can stop being its corner and follow
    // the pointer again.
    hover(event->scenePos(), event->modifiers());
}

// --- Freeform shapes --------------------------------------------------------------------------

void SpacePainter::startFreeformSpace(QGraphicsSceneMouseEvent* event)
{
    m_drawingStack.clear();
    captureParentSpace();
    // Position, modifiers and scale are copied out for the step to capture, because the event does
    // not outlive this call.
    const QPointF p = snapped(event->buttonDownScenePos(Qt::LeftButton), event->modifiers());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const double scale = viewScale(event);
    // Starting is itself a step. Undoing it does not remove the vertex but posts a reset;
    // m_vertices is emptied when the Freeform state is left.
    m_drawingStack.push(step(
        tr("Start Freeform Space"), [this] { post<ResetSpacePainterEvent>(); },
        [this, p, modifiers, scale] {
            m_line = QLineF(p, p);
            m_lineItem.setLine(m_line);
            m_startMarker.setPos(p);
            m_endMarker.setPos(p);
            m_vertices.append(p);
            updateFreeform(p, modifiers, scale);
            post<ActivateFreeformSpacePainterEvent>();
        }));
}

void SpacePainter::updateFreeform(const QPointF& pos, Qt::KeyboardModifiers modifiers, double scale)
{
    // Measured from the unsnapped pointer, so snapping cannot keep the user from closing the
    // shape. Dividing by the view scale holds the reach constant on screen: 3 scene units at scale
    // 2, 12 at scale 0.5. Three vertices are the fewest that enclose an area, and a zero scale
    // skips the division.
    if (m_vertices.size() >= 3 && scale != 0 &&
        QLineF(pos, m_startMarker.pos()).length() <= CLOSING_DISTANCE / scale)
        m_endMarker.setPos(m_startMarker.pos());
    else
        m_endMarker.setPos(snapped(pos, modifiers));
    m_line.setP2(m_endMarker.pos());
    m_lineItem.setLine(m_line);
    // The pending edge may cross neither the path drawn so far nor the parent's outline. It starts
    // on the last vertex, but that shared end point is not counted as a crossing.
    if (crossesOutline({m_line}, m_vertices) || crossesOutline({m_line}, m_parentOutline))
        m_invalid = true;
    else if (!m_vertices.isEmpty() && m_vertices.first() == m_vertices.last())
        m_invalid = !contains(m_parentOutline, m_vertices);
    else
        m_invalid = false;
    m_lineItem.invalid = m_invalid;
    m_lineItem.update();
    m_lineItem.setVisible(true);
}

// The path stays open between the last and the first vertex; the edge still following the pointer
// is drawn separately by m_lineItem.
void SpacePainter::showPath()
{
    QPainterPath path;
    path.addPolygon(m_vertices);
    m_pathItem.setPath(path);
}

void SpacePainter::addEdgeToFreeformSpace()
{
    // Ignores a click while the edge is not allowed, and one on the last vertex again, which would
    // add an edge of no length.
    if (m_invalid || m_line.p2() == m_line.p1())
        return;
    const QPointF end = m_line.p2();
    if (end != m_startMarker.pos()) {
        // The undo half restores this copy of the whole list, then hangs the pending edge on the
        // last vertex left.
        const QPolygonF before = m_vertices;
        m_drawingStack.push(step(
            tr("Add Vertex To Space"),
            [this, before] {
                m_vertices = before;
                showPath();
                m_line.setP1(m_vertices.isEmpty() ? QPointF() : m_vertices.last());
                m_lineItem.setLine(m_line);
                m_lineItem.invalid = crossesOutline({m_line}, m_vertices);
                m_lineItem.update();
            },
            [this, end] {
                m_vertices.append(end);
                showPath();
                m_line.setP1(end);
                m_lineItem.setLine(m_line);
            }));
    } else if (m_vertices.size() > 2) {
        // The first point is repeated at the end, so A, B, C becomes A, B, C, A.
        QPolygonF closed = m_vertices;
        closed.append(closed.first());
        createSpace(closed);
    }
}

void SpacePainter::buttonReleased(QGraphicsSceneMouseEvent* event)
{
    if (m_state == State::Rectangle)
        finishRectangle(event);
    else if (m_state == State::Freeform)
        addEdgeToFreeformSpace();
}

void SpacePainter::undoLastStep()
{
    if (m_state == State::Freeform)
        m_drawingStack.undo();
}

// Hides the pending edge while the pointer is away. The next updateFreeform shows it again, and
// onStateChanged reads this visibility to decide whether the start marker should reappear.
void SpacePainter::pointerLeft()
{
    if (m_state != State::Freeform)
        return;
    m_endMarker.setPos(m_line.p1());
    m_lineItem.setVisible(false);
}

// --- Creation --------------------------------------------------------------------------------

void SpacePainter::createSpace(const QPolygonF& polygon)
{
    UndoManager* undo = m.editing.undoManager();
    // The drawing stack comes off before the push, so that the new space becomes a step of the
    // project and not of the drawing.
    if (undo)
        undo->popStack();
    m_drawingStack.clear();
    const QPointF topLeft = polygon.boundingRect().topLeft();
    GeometryCache* geometry = m.geometryCache;
    const QPointF position =
        geometry ? geometry->mapToSpace(topLeft, int32_t(m_parentSpace)).position : topLeft;
    // The outline is stored relative to its own top left corner and the position separately. With
    // that corner at (120, 80), a vertex at (150, 100) becomes (30, 20).
    const QPolygonF outline = polygon.translated(-topLeft);
    if (undo && undo->push(new CreateSpaceCommand(int32_t(m_parentSpace), position, outline, m.editing,
                                                  *m.nextSpaceColour, m.preferences)))
        post<ActivateSpaceEditorEvent>();
    // Must come after the command is built, since it clears m_parentSpace. It also runs when the
    // push is refused, so the drawing ends either way.
    reset();
}

void SpacePainter::reset()
{
    m_invalid = false;
    m_parentSpace = Archive::INVALID_OBJECT;
    m_parentOutline.clear();
    post<ResetSpacePainterEvent>();
}

// --- State ------------------------------------------------------------------------------------

void SpacePainter::onStateChanged(State old, State now)
{
    UndoManager* undo = m.editing.undoManager();
    if (old == State::Inactive)
        addItem(&m_startMarker);
    if (now == State::Inactive) {
        removeItem(&m_startMarker);
        m_startMarker.setVisible(false);
    }
    // Puts the start marker where the pointer was last seen, ready for the next shape. No mouse
    // event is at hand here, so the modifiers are read from the keyboard.
    const auto parkStartMarker = [this] {
        const QPointF p = snapped(m_endMarker.pos(), QGuiApplication::keyboardModifiers());
        m_startMarker.setPos(p);
        m_startMarker.setVisible(insideCanvas(p));
    };
    if (old == State::Rectangle) {
        if (undo)
            undo->popStack();
        m_drawingStack.clear();
        parkStartMarker();
        removeItem(&m_rectItem);
        removeItem(&m_endMarker);
    } else if (old == State::Freeform) {
        if (undo)
            undo->popStack();
        m_drawingStack.clear();
        if (m_lineItem.isVisible())
            parkStartMarker();
        else
            m_startMarker.setVisible(false);
        removeItem(&m_pathItem);
        removeItem(&m_lineItem);
        removeItem(&m_endMarker);
        m_vertices.clear();
        m_pathItem.setPath(QPainterPath());
    }
    if (now == State::Rectangle) {
        addItem(&m_rectItem);
        addItem(&m_endMarker);
        if (undo)
            undo->pushStack(&m_drawingStack);
    } else if (now == State::Freeform) {
        addItem(&m_pathItem);
        addItem(&m_lineItem);
        addItem(&m_endMarker);
        if (undo)
            undo->pushStack(&m_drawingStack);
    }
}

// The constructor does not call this, so it has to run once before the shapes are drawn and again
// after a palette or style change. Painting picks between the pens through the invalid flag.
void SpacePainter::updatePens()
{
    const double w = Korvel::dpiScaled(2);
    const QPalette palette = QApplication::palette();
    const auto pen = [w](const QColor& colour, Qt::PenStyle style) {
        QPen p(colour, w, style, Qt::SquareCap, Qt::BevelJoin);
        // Cosmetic pens keep their width on screen at any zoom.
        p.setCosmetic(true);
        return p;
    };
    const QPen base = pen(palette.color(QPalette::Base), Qt::SolidLine);
    const QPen valid = pen(palette.color(QPalette::Text), Qt::DotLine);
    const QPen invalid = pen(ZelvoStyle::colour(ZelvoStyle::Negative), Qt::DotLine);
    m_rectItem.basePen = base;
    m_rectItem.validPen = valid;
    m_rectItem.invalidPen = invalid;
    m_pathItem.basePen = base;
    m_pathItem.validPen = valid;
    m_pathItem.invalidPen = invalid;
    m_lineItem.basePen = base;
    m_lineItem.validPen = valid;
    m_lineItem.invalidPen = invalid;
    m_rectItem.update();
    m_pathItem.update();
    m_lineItem.update();
}
