/*
 * Turns the mouse and key events of a graphics scene into band selection, zoom rectangles, moves
 * and nudges, and paints the background, the layers and the grid beneath the items.
 * m_interactionMode decides how each mouse event is read: a press opens a pending mode, a drag
 * past the platform's drag distance makes it active, and the release finishes it and goes back to
 * Idle. What selecting, moving or deleting does is left to virtual hooks, whose defaults do
 * nothing or refuse. A move runs between m_anchorPoint, where its uncommitted part starts, and
 * m_moveCurrent; commitMove hands the difference to moveItems. drawBackground first tries to lay
 * background, layers and grid lines together in device pixels, and paints them one after another
 * where that is refused.
 */
#include "korvel_widgets/canvas/plan_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QGraphicsRectItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTimerEvent>

#include "korvel_widgets/canvas/layer_compositor.h"
#include "korvel_widgets/canvas/plan_scene_events.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "os/clock.h"

namespace {

// Both ends are left out: 0 and the modes from FirstCustomMode up give false. While this is true,
// setInteractionMode refuses to change the mode, context menus are dropped, and the release of a
// button other than the one that began the gesture is ignored.
bool isBuiltInMode(int mode)
{
    return mode > 0 && mode < PlanScene::FirstCustomMode;
}

int manhattan(const QPoint& a, const QPoint& b)
{
    return (a - b).manhattanLength();
}

// The widget whose cursor shows over a view: the viewport of a scroll area.
QWidget* cursorWidget(QWidget* view)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view))
        return area->viewport();
    return view;
}

// The device pixels that an opaque layer over `area` surely lays, a pixel in from each edge
// of the pixels whose centres lie inside it: what lies under them is never seen. Empty under
// a turn.
QRect pixelsCoveredBy(const QTransform& device, const QRectF& area)
{
    // An empty result means that nothing may be left out, so the callers then fill the background
    // everywhere.
    if (area.isEmpty() || device.type() > QTransform::TxScale)
        return QRect();
    const QRectF placed = device.mapRect(area);
    // An area placed from 10.0 to 20.0 has the centres of pixels 10 to 19 inside it. The left side
    // gives ceil(9.5) + 1 = 11 and the right side ceil(19.5) - 2 = 18, so 11 to 18 are reported,
    // one pixel in at both ends. QRect's second corner is inclusive, hence the 2.
    return QRect(QPoint(int(std::ceil(placed.left() - 0.5)) + 1, int(std::ceil(placed.top() - 0.5)) + 1),
                 QPoint(int(std::ceil(placed.right() - 0.5)) - 2, int(std::ceil(placed.bottom() - 0.5)) - 2));
}

// Fills `area` but for `hole`, as up to four rectangles in the painter's coordinates.
template <typename Rect, typename Fill>
void fillAround(const Rect& area, const Rect& hole, const Fill& fill)
{
    // The strips above and below take the full width and those beside the hole only its height, so
    // no two of them overlap and a pixel is not filled twice.
    const Rect covered = area.intersected(hole);
    if (covered.isEmpty()) {
        fill(area);
        return;
    }
    if (covered.top() > area.top())
        fill(Rect(area.left(), area.top(), area.width(), covered.top() - area.top()));
    if (covered.left() > area.left())
        fill(Rect(area.left(), covered.top(), covered.left() - area.left(), covered.height()));
    // QRect::right() is the last column inside the rectangle, QRectF::right() the edge itself, so
    // whole-pixel rectangles start one further on. With an area of columns 0 to 9 and a hole of 3
    // to 6, the strip starts at 7 and is 9 - 6 = 3 wide.
    if (covered.right() < area.right())
        fill(Rect(covered.right() + (std::is_same_v<Rect, QRect> ? 1 : 0), covered.top(),
                  area.right() - covered.right(), covered.height()));
    if (covered.bottom() < area.bottom())
        fill(Rect(area.left(), covered.bottom() + (std::is_same_v<Rect, QRect> ? 1 : 0), area.width(),
                  area.bottom() - covered.bottom()));
}

} // namespace

// The band item is created once and kept outside the scene until showRubberBand() adds it. Its
// highest possible z value puts it above the other items, and its pen of width 0 stays one pixel
// wide at every zoom.
PlanScene::PlanScene(QObject* parent) : QGraphicsScene(parent), m_rubberBandItem(new QGraphicsRectItem)
{
    const QColor bandColour(49, 106, 197);
    m_rubberBandItem->setZValue(std::numeric_limits<double>::max());
    m_rubberBandItem->setPen(QPen(bandColour, 0));
    QColor fill = bandColour;
    fill.setAlpha(70);
    m_rubberBandItem->setBrush(fill);
    m_selectionConnection = connect(this, &QGraphicsScene::selectionChanged, this, &PlanScene::invalidateSelectionRect);
}

PlanScene::~PlanScene()
{
    // The item may be in the scene or out of it at this point, and a scene deletes only the items
    // it holds. Deleting it here covers both cases: a graphics item leaves its scene as it is
    // destroyed, so the base class does not delete it again.
    delete m_rubberBandItem;
    m_rubberBandItem = nullptr;
    if (m_compositor)
        disconnect(m_compositor.get(), nullptr, this, nullptr);
    m_compositor.reset();
    // Cut by hand so that a selection change signalled while the base class is torn down does not
    // call into an object whose own part is already gone.
    disconnect(m_selectionConnection);
}

QWidget* PlanScene::currentView() const
{
    return m_currentView;
}

// --- Hook defaults -----------------------------------------------------------------------

QRectF PlanScene::selectionRect()
{
    // Rebuilt only after the dirty flag was raised, which the connection made in the constructor
    // brings about when the selection changes. United with a null rectangle, a rectangle stays as
    // it is, so the loop can start from nothing; with no item selected the result is null.
    if (m_selectionRectDirty) {
        QRectF united;
        const auto selected = selectedItems();
        for (const QGraphicsItem* item : selected)
            united = united.united(item->mapToScene(item->boundingRect()).boundingRect());
        m_cachedSelectionRect = united;
        m_selectionRectDirty = false;
    }
    return m_cachedSelectionRect;
}

bool PlanScene::allowsAutoScroll(const QPointF&)
{
    return true;
}

void PlanScene::drawBackgroundAboveGrid(QPainter*, const QRectF&) {}
void PlanScene::interactionModeChanged(int, int) {}
void PlanScene::mousePressed(QGraphicsSceneMouseEvent*, int) {}
void PlanScene::mouseMoved(QGraphicsSceneMouseEvent*) {}
void PlanScene::mouseReleased(QGraphicsSceneMouseEvent*) {}
// Returning true ends the handling in contextMenuEvent(). The default lets the event go on to the
// items, and contextMenuIgnored() is called if none of them accepts it.
bool PlanScene::contextMenuRequested(QGraphicsSceneContextMenuEvent*)
{
    return false;
}
void PlanScene::contextMenuIgnored(QGraphicsSceneContextMenuEvent*) {}

// Collects the items from the lowest to the topmost and hands them to applySelection(), the place
// where a subclass decides what the modifiers mean. Two equal points make an empty rectangle and
// thus an empty list, which is still passed on; cancelInteraction() uses this to withdraw a live
// selection. The phase, the last argument, is not used here but is there for overrides.
void PlanScene::selectInRect(const QPointF& a, const QPointF& b, Qt::KeyboardModifiers modifiers, int)
{
    const QRectF rect = QRectF(a, b).normalized();
    QList<QGraphicsItem*> found;
    if (!rect.isEmpty()) {
        const Qt::ItemSelectionMode mode = m_rubberBandIntersects ? Qt::IntersectsItemShape : Qt::ContainsItemBoundingRect;
        found = items(rect, mode, Qt::AscendingOrder);
        // The band itself lies in the rectangle it shows.
        found.removeAll(m_rubberBandItem);
    }
    applySelection(found, modifiers);
}

void PlanScene::selectInPolygon(const QPolygonF& polygon, Qt::KeyboardModifiers modifiers, int)
{
    QList<QGraphicsItem*> found = items(polygon, Qt::ContainsItemShape, Qt::AscendingOrder);
    found.removeAll(m_rubberBandItem);
    applySelection(found, modifiers);
}

void PlanScene::applySelection(const QList<QGraphicsItem*>&, Qt::KeyboardModifiers) {}

// False tells keyPressEvent() that nothing moved, and the arrow key then goes on to the base
// class.
bool PlanScene::nudge(const QPointF&)
{
    return false;
}

QPointF PlanScene::step(Qt::KeyboardModifiers modifiers)
{
    const bool gridCounts = m_gridStyle != NoGrid || m_snapWithoutGrid;
    // The test against NoModifier is needed because masking with no bits gives 0, which would
    // count as held at every call.
    const bool snapHeld = (modifiers & m_snapModifier) == m_snapModifier && m_snapModifier != Qt::NoModifier;
    // The grid step applies without the modifier, or only with it when m_invertSnapModifier is
    // set. With a spacing of 10 and a scale of 2, a plain arrow key moves by 20 and one with the
    // modifier held by 2; inverted, the two change places.
    if (gridCounts && (snapHeld == m_invertSnapModifier))
        return QPointF(m_gridSpacing.x() * m_gridScale, m_gridSpacing.y() * m_gridScale);
    return QPointF(m_gridScale, m_gridScale);
}

void PlanScene::deleteRequested(Qt::KeyboardModifiers) {}

// Asked on Ctrl+D and when a drag starts with Ctrl held. True turns the operation into a copy
// (mode CopyMoving); false leaves the drag a plain move.
bool PlanScene::beginDuplicate(Qt::KeyboardModifiers)
{
    return false;
}

bool PlanScene::dragMove(const QPointF&, Qt::KeyboardModifiers)
{
    return false;
}

// The rectangle that moved items have to stay inside, the scene's by default. An override lifts
// the limit by returning a null rectangle, which clampToMoveBounds() takes as no bounds at all.
QRectF PlanScene::moveBounds(const QPointF&, const QRectF&)
{
    return sceneRect();
}

// The answer matters to commitMove(): after true the committed distance is closed off and the next
// commit counts from there; after false it stays pending and is offered again.
bool PlanScene::moveItems(const QPointF&, int, bool)
{
    return false;
}

// --- Settings ----------------------------------------------------------------------------

void PlanScene::changeMode(int mode)
{
    const int old = m_interactionMode;
    // Stored before the hook runs, so an override that asks for the current mode already sees the
    // new one and gets the old one as an argument.
    m_interactionMode = mode;
    interactionModeChanged(old, mode);
}

void PlanScene::setInteractionMode(int mode)
{
    // Callers may switch between mode 0 and the custom modes only. A gesture under way cannot be
    // replaced from outside, nor one started without the press that sets up its points and its
    // button.
    if (mode == m_interactionMode || isBuiltInMode(m_interactionMode) || isBuiltInMode(mode) || mode < 0)
        return;
    changeMode(mode);
}

void PlanScene::repaintBackground()
{
    // invalidate() rather than update(), because it also discards a background that a view has
    // cached; with an update alone such a view would show the old colours.
    invalidate(sceneRect(), BackgroundLayer);
}

void PlanScene::setCompositor(const std::shared_ptr<LayerCompositor>& compositor)
{
    if (compositor == m_compositor)
        return;
    // The old layers' area joins the new one's, so that places only the former compositor covered
    // are repainted too. Passing null takes the layers away.
    QRectF dirty;
    if (m_compositor) {
        dirty = dirty.united(m_compositor->boundingRect());
        disconnect(m_compositor.get(), nullptr, this, nullptr);
    }
    m_compositor = compositor;
    if (m_compositor) {
        dirty = dirty.united(m_compositor->boundingRect());
        // The old compositor was disconnected above; without that, its later changes would go on
        // repainting this scene for as long as something else kept it alive.
        connect(m_compositor.get(), &LayerCompositor::invalidated, this,
                [this](const QRectF& rect) { invalidate(rect, AllLayers); });
    }
    invalidate(dirty, BackgroundLayer);
}

void PlanScene::setOutsideBrush(const QBrush& brush)
{
    m_outsideBrush = brush;
    repaintBackground();
}

QBrush PlanScene::effectiveOutsideBrush() const
{
    // A brush without a style stands for no choice made, and the application's palette is asked at
    // each call, so a change of palette is followed.
    return m_outsideBrush.style() == Qt::NoBrush ? QApplication::palette().brush(QPalette::Midlight) : m_outsideBrush;
}

bool PlanScene::backgroundIsOpaque() const
{
    // Both brushes count, since an exposed area may reach across the edge of the scene's rectangle
    // and show the one inside and the other outside.
    return backgroundBrush().isOpaque() && effectiveOutsideBrush().isOpaque();
}

void PlanScene::setBackgroundColour(const QColor& colour)
{
    if (colour == m_backgroundColour)
        return;
    m_backgroundColour = colour;
    setBackgroundBrush(QBrush(colour));
    repaintBackground();
}

void PlanScene::setGridColour(const QColor& colour)
{
    if (colour == m_gridColour)
        return;
    m_gridColour = colour;
    repaintBackground();
}

void PlanScene::setGridStyle(int style)
{
    if (style == m_gridStyle)
        return;
    m_gridStyle = style;
    repaintBackground();
}

void PlanScene::setGridSpacing(int spacing)
{
    if (spacing == 0 || spacing == m_gridSpacing.x())
        return;
    if (spacing > 0) {
        m_gridSpacing = QPoint(spacing, spacing);
        repaintBackground();
        emit asymmetricGridSpacingChanged(m_gridSpacing);
    }
    emit gridSpacingChanged(uint(spacing));
}

void PlanScene::setGridSubdivisions(int subdivisions)
{
    if (subdivisions == 0 || subdivisions == m_gridSubdivisions.x())
        return;
    // Negative counts are stored as 1, and 0 was turned away above, so this setter never stores
    // less than 1. drawGridLines() takes a remainder by this number, which with 0 would be a
    // division by zero.
    const int n = subdivisions > 0 ? subdivisions : 1;
    if (QPoint(n, n) != m_gridSubdivisions) {
        m_gridSubdivisions = QPoint(n, n);
        repaintBackground();
        emit asymmetricGridSubdivisionsChanged(m_gridSubdivisions);
    }
    emit gridSubdivisionsChanged(uint(subdivisions));
}

void PlanScene::applyCursorTo(QWidget* view, bool set)
{
    if (!view)
        return;
    QWidget* target = cursorWidget(view);
    if (set)
        target->setCursor(m_sceneCursor);
    else
        target->unsetCursor();
}

void PlanScene::setCursor(const QCursor& cursor)
{
    m_sceneCursor = cursor;
    m_cursorSet = true;
    // While items are being dragged the view keeps the cursor it has. The new one is stored all
    // the same and is put on when the pointer next enters another view.
    if (m_currentView && !m_moveStarted)
        applyCursorTo(m_currentView, true);
}

void PlanScene::unsetCursor()
{
    m_cursorSet = false;
    if (m_currentView && !m_moveStarted)
        applyCursorTo(m_currentView, false);
}

// --- Operations --------------------------------------------------------------------------

void PlanScene::snapToGrid(const QPointF& point, QPointF& offset, double spacing)
{
    // The step along each axis is, in this order: the spacing passed in (in scene units, not
    // scaled), the grid's spacing times its scale, or the bare scale.
    double sx = m_gridScale;
    double sy = m_gridScale;
    if (spacing != 0.0) {
        sx = sy = spacing;
    } else if (m_snapToGridSpacing) {
        sx = m_gridSpacing.x() * m_gridScale;
        sy = m_gridSpacing.y() * m_gridScale;
    }
    // A step of 0 would divide by zero below; the offset is then left as it came.
    if (sx == 0.0 || sy == 0.0)
        return;
    // Replaces the offset by the one that ends on the nearest grid position. For a point at 13
    // with an offset of 4 and a step of 10, floor(17 / 10 + 0.5) = 2, so the target is 20 and the
    // offset becomes 7. A target halfway between two positions goes to the higher one, below zero
    // too: -15 goes to -10.
    offset.setX(std::floor((point.x() + offset.x()) / sx + 0.5) * sx - point.x());
    offset.setY(std::floor((point.y() + offset.y()) / sy + 0.5) * sy - point.y());
    // The threshold is a distance on the screen, so the offset is multiplied by the zoom before
    // the two are compared. An offset of 7 at zoom 2 is 14 pixels; with a limit of 10 it is
    // cleared to 0 on that axis, while the other axis is judged on its own.
    if (m_snapThreshold != 0) {
        const double limit = Korvel::dpiScaled(m_snapThreshold);
        const double scale = viewScale();
        if (std::abs(offset.x() * scale) > limit)
            offset.setX(0);
        if (std::abs(offset.y() * scale) > limit)
            offset.setY(0);
    }
}

double PlanScene::viewScale() const
{
    const auto all = views();
    // With no view or with several there is no single zoom to speak of, and 1.0 is used. The first
    // matrix element is the horizontal scale as long as the view is not turned.
    return all.size() == 1 ? all.first()->transform().m11() : 1.0;
}

void PlanScene::showRubberBand()
{
    m_rubberBandItem->setRect(m_rubberBandRect);
    // Adding the item gives the scene ownership of it, and removeItem() in removeRubberBand()
    // gives it back. The test spares a second addition of an item already shown.
    if (m_rubberBandItem->scene() != this)
        addItem(m_rubberBandItem);
}

void PlanScene::removeRubberBand()
{
    if (m_rubberBandItem->scene() == this)
        removeItem(m_rubberBandItem);
}

// Ends a selection or zoom band, pending or dragged, and tells whether there was one. Moves and
// custom modes fall to the default and are not touched, so Escape does not end a drag of items
// through here.
bool PlanScene::cancelInteraction(bool notify)
{
    switch (m_interactionMode) {
    case ZoomRectPending:
    case ZoomRect:
        removeRubberBand();
        changeMode(Idle);
        return true;
    case RubberBandPending:
    case RubberBand: {
        const bool wasDragging = m_interactionMode == RubberBand;
        // With the drag point back on the anchor, selectInRect() finds an empty rectangle and
        // reports no items, together with the SelectionCancel phase. It runs before changeMode(),
        // while the mode still says that a band is being dragged.
        m_dragPoint = m_anchorPoint;
        m_rubberBandRect = QRectF(0, 0, -1, -1);
        if (notify && wasDragging)
            selectInRect(m_anchorPoint, m_dragPoint, m_pressModifiers, SelectionCancel);
        removeRubberBand();
        changeMode(Idle);
        return true;
    }
    default:
        return false;
    }
}

// Only prepares the move. Nothing shifts until moveStep() sees the pointer go past the drag
// distance and sets m_moveStarted; a button released before that is treated as a click.
void PlanScene::beginMove(QGraphicsSceneMouseEvent* event)
{
    // A move that was ended early through endMove leaves nothing behind for this one.
    m_moveStarted = false;
    m_axisLock = 0;
    m_moveButton = event->button();
    m_anchorPoint = event->scenePos();
    m_moveCurrent = event->scenePos();
    changeMode(Moving);
}

void PlanScene::endMove()
{
    // Ends the move without committing what is still pending; mouseReleaseEvent() and
    // finishInteraction() call commitMove() for that first. A commit timer that fires once the
    // mode is Idle is merely stopped by commitMove().
    if (m_interactionMode != Moving && m_interactionMode != CopyMoving)
        return;
    moveFinished();
    m_moveStarted = false;
    m_moveButton = 0;
    m_movingRect = QRectF();
    changeMode(Idle);
}

// Shortens the offset in place so that the rectangle stays inside the bounds, and returns the part
// cut off. A rectangle from 0 to 10 in bounds from 0 to 100, moved by 95, would end at 105: the
// offset becomes 90 and 5 is returned.
QPointF PlanScene::clampToMoveBounds(QPointF& offset, const QRectF& rect)
{
    const QRectF bounds = moveBounds(offset, rect);
    if (bounds.isNull())
        return QPointF(0, 0);
    const QPointF original = offset;
    if (bounds.left() > rect.left() + offset.x())
        offset.setX(bounds.left() - rect.left());
    // Tested after the left edge and with the offset already corrected, so a rectangle wider than
    // the bounds ends up with its right edge on theirs. The bottom edge has the last word in the
    // same way.
    if (rect.right() + offset.x() > bounds.right())
        offset.setX(bounds.right() - rect.right());
    if (bounds.top() > rect.top() + offset.y())
        offset.setY(bounds.top() - rect.top());
    if (rect.bottom() + offset.y() > bounds.bottom())
        offset.setY(bounds.bottom() - rect.bottom());
    return original - offset;
}

QPointF PlanScene::constrainDrag(QPointF& offset)
{
    // The offset is a single step from m_moveCurrent, while the bounds apply to the whole way from
    // the anchor. With the anchor at 0, 80 already covered, a step of 15 and room for 90, the
    // total of 95 is cut to 90, the step becomes 10, and 90 is returned.
    QPointF total = offset + m_moveCurrent - m_anchorPoint;
    const QPointF remainder = clampToMoveBounds(total, m_movingRect);
    offset -= remainder;
    return total;
}

void PlanScene::commitMove(bool final)
{
    // The timer is stopped at each commit and started again by the next moveStep() that needs it,
    // so a pointer at rest causes no further commits.
    if (m_moveTimerId != 0) {
        killTimer(m_moveTimerId);
        m_moveTimerId = 0;
    }
    QPointF offset = m_moveCurrent - m_anchorPoint;
    clampToMoveBounds(offset, m_movingRect);
    if (m_interactionMode == CopyMoving) {
        // A copy is placed even when the offset is zero, and as a final step: moveStep() starts no
        // commit timer in this mode.
        moveItems(offset, m_moveCount, true);
    } else if (m_interactionMode == Moving) {
        if (!offset.isNull() && moveItems(offset, m_moveCount, final)) {
            // The committed part is closed off so that the next commit holds only what came after
            // it: 30 committed and the pointer then at 50 gives an offset of 20, not 50. The
            // rectangle moves along, because clampToMoveBounds() measures it against the same
            // anchor.
            m_anchorPoint = m_moveCurrent;
            m_movingRect.translate(offset);
        }
    }
}

void PlanScene::finishInteraction()
{
    if (m_interactionMode == Moving || m_interactionMode == CopyMoving) {
        commitMove(true);
        moveFinished();
    }
    if (m_interactionMode >= FirstCustomMode)
        changeMode(Idle);
}

// --- Events ------------------------------------------------------------------------------

bool PlanScene::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    // Enter and leave events have type numbers obtained at run time, which cannot be case labels,
    // so they are tested ahead of the switch.
    if (type == GraphicsSceneEnterEvent::eventType()) {
        auto* enter = static_cast<GraphicsSceneEnterEvent*>(event);
        m_viewEntered = true;
        if (enter->sourceView != m_currentView) {
            // The view being left gets its own cursor back before m_currentView is replaced;
            // afterwards there would be nothing to tell which widget still wears the scene's
            // cursor.
            if (m_cursorSet)
                applyCursorTo(m_currentView, false);
            m_currentView = enter->sourceView;
            if (m_currentView && m_cursorSet)
                applyCursorTo(m_currentView, true);
        }
        return true;
    }
    if (type == GraphicsSceneLeaveEvent::eventType()) {
        m_viewEntered = false;
        if (m_currentView) {
            if (m_cursorSet)
                applyCursorTo(m_currentView, false);
            m_currentView = nullptr;
        }
        return true;
    }
    switch (type) {
    case QEvent::ShortcutOverride:
        // Qt sends this event ahead of the key press to ask whether the key is wanted before a
        // shortcut takes it. Accepting it keeps a shortcut on Escape, such as closing a dialog,
        // from firing while a band is cancelled. The key press that follows finds the mode Idle
        // and cancels nothing more.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && cancelInteraction(true)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::WindowActivate:
        windowActivated();
        event->accept();
        return true;
    case QEvent::WindowDeactivate:
        event->accept();
        return true;
    default:
        break;
    }
    return QGraphicsScene::event(event);
}

void PlanScene::timerEvent(QTimerEvent* event)
{
    // The id is 0 while no commit is pending. Timers other than this one belong to the base class,
    // which uses some of its own.
    if (event->timerId() == m_moveTimerId && m_moveTimerId != 0) {
        commitMove(false);
        return;
    }
    QGraphicsScene::timerEvent(event);
}

void PlanScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (isBuiltInMode(m_interactionMode))
        return;
    if (contextMenuRequested(event))
        return;
    QGraphicsScene::contextMenuEvent(event);
    if (!event->isAccepted())
        contextMenuIgnored(event);
}

void PlanScene::keyPressEvent(QKeyEvent* event)
{
    // Starts out ignored so that the accepted flag tells at the end whether a branch handled the
    // key; if none did, the base class passes it to the item that has the focus.
    event->ignore();
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (key == Qt::Key_D && (modifiers & Qt::ControlModifier)) {
        if (beginDuplicate(modifiers)) {
            // The mode is CopyMoving just for the length of the call, so that moveItems() and the
            // mode hook see the same state as at the end of a copying drag. The copy lands 5 scene
            // units to the right of and below the original.
            changeMode(CopyMoving);
            moveItems(QPointF(5, 5), m_moveCount, true);
            changeMode(Idle);
            event->accept();
        }
    } else if (key == Qt::Key_Escape) {
        cancelInteraction(true);
    } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        // The hook runs before the band is cancelled, so a deletion asked for during a live
        // selection works on what is selected at that moment.
        deleteRequested(modifiers);
        cancelInteraction(true);
        event->accept();
    } else if ((key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) &&
               m_interactionMode == Idle) {
        QPointF d;
        // With the same spacing and subdivisions on both axes, one number serves both directions;
        // otherwise step() gives each axis its own.
        if (m_gridSpacing.x() == m_gridSpacing.y() && m_gridSubdivisions.x() == m_gridSubdivisions.y()) {
            const double u = uniformStep(modifiers);
            d = QPointF(u, u);
        } else {
            d = step(modifiers);
        }
        QPointF offset;
        switch (key) {
        case Qt::Key_Left:
            offset = QPointF(-d.x(), 0);
            break;
        case Qt::Key_Up:
            offset = QPointF(0, -d.y());
            break;
        case Qt::Key_Right:
            offset = QPointF(d.x(), 0);
            break;
        default:
            offset = QPointF(0, d.y());
            break;
        }
        if (nudge(offset))
            event->accept();
    }
    if (!event->isAccepted())
        QGraphicsScene::keyPressEvent(event);
}

void PlanScene::keyReleaseEvent(QKeyEvent* event)
{
    // Once the modifier is up the choice of axis is forgotten, and pressing it again in the same
    // drag lets moveStep() choose afresh.
    if (m_axisLock != 0 && !(event->modifiers() & m_axisLockModifier))
        m_axisLock = 0;
}

void PlanScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const quint64 now = m_clickClock ? m_clickClock() : tickCount();
    const int button = int(event->button());
    const QPoint screenPos = event->screenPos();
    // The position kept is that of the first press in a series, so slow drifting adds up: the
    // count starts over once the pointer is 3 pixels or more from where the series began.
    if (button == m_lastPressButton && manhattan(screenPos, m_lastPressScreenPos) < 3) {
        // The time runs from the press before, not from the first: with an interval of 500,
        // presses at 0, 400 and 800 count 1, 2 and 3. The unsigned 32-bit difference stays right
        // when a 32-bit tick count wraps around.
        if (quint32(now - m_lastPressTime) <= quint32(QApplication::doubleClickInterval()))
            ++m_clickCount;
        else
            m_clickCount = 1;
    } else {
        m_lastPressButton = button;
        m_lastPressScreenPos = screenPos;
        m_clickCount = 1;
    }
    m_lastPressTime = now;

    // Comes before the built-in gestures so that an override can claim the press: by starting a
    // move, which takes the mode out of Idle, or by accepting the event, which keeps the selection
    // band from starting.
    if (m_interactionMode == Idle || m_interactionMode >= FirstCustomMode)
        mousePressed(event, m_clickCount);

    if (m_interactionMode == Idle && event->button() == Qt::MiddleButton) {
        m_anchorPoint = event->scenePos();
        m_dragPoint = m_anchorPoint;
        m_rubberBandRect = QRectF(m_anchorPoint, QSizeF(0, 0));
        showRubberBand();
        changeMode(ZoomRectPending);
    }

    if (m_interactionMode < FirstCustomMode) {
        // The button that drives a gesture has to be the only one down. A second button pressed
        // during a drag neither takes the gesture over nor starts a selection band.
        if (event->buttons() == Qt::MouseButtons(event->button()))
            m_interactionButton = button;
        else
            return;
    }

    if (m_rubberBandEnabled && !event->isAccepted() && m_interactionMode == Idle &&
        event->button() == Qt::LeftButton) {
        m_anchorPoint = event->scenePos();
        // A live selection is updated throughout the drag with the modifiers of the press, so
        // letting a key go halfway does not change its meaning. Otherwise the modifiers held at
        // the release decide.
        if (m_liveSelection)
            m_pressModifiers = event->modifiers();
        m_dragPoint = m_anchorPoint;
        m_rubberBandRect = QRectF(m_anchorPoint, QSizeF(0, 0));
        showRubberBand();
        changeMode(RubberBandPending);
    }
}

void PlanScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // Qt turns the second press of a double click into this event; count it as a press
    // unless it follows the first one too closely to be a separate press.
    if ((m_clickClock ? m_clickClock() : tickCount()) - m_lastPressTime > 50)
        mousePressEvent(event);
}

void PlanScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Small jitters of a click stay below the drag distance and leave the mode pending. When the
    // distance is reached the mode changes ahead of the switch, so the same event already draws
    // the band out to the pointer.
    if (m_interactionMode == RubberBandPending || m_interactionMode == ZoomRectPending) {
        const QPoint down = event->buttonDownScreenPos(Qt::MouseButton(m_interactionButton));
        if (manhattan(event->screenPos(), down) >= QApplication::startDragDistance())
            changeMode(m_interactionMode == RubberBandPending ? RubberBand : ZoomRect);
    }

    switch (m_interactionMode) {
    case RubberBand:
    case ZoomRect:
        m_dragPoint = event->scenePos();
        m_rubberBandRect = QRectF(m_anchorPoint, m_dragPoint).normalized();
        m_rubberBandItem->setRect(m_rubberBandRect);
        if (m_interactionMode == RubberBand && m_liveSelection)
            selectInRect(m_anchorPoint, m_dragPoint, m_pressModifiers, SelectionUpdate);
        break;
    case Moving:
    case CopyMoving:
        moveStep(event);
        break;
    default:
        mouseMoved(event);
        break;
    }
}

void PlanScene::moveStep(QGraphicsSceneMouseEvent* event)
{
    // Measured from the point the drag has reached, not from the last pointer position, so
    // whatever an axis lock held back is still due. Locked horizontally, a pointer at (10, 4)
    // leaves m_moveCurrent at (10, 0); with the lock released, the pointer at (12, 5) gives an
    // offset of (2, 5) and the items catch up.
    QPointF offset = event->scenePos() - m_moveCurrent;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!m_moveStarted) {
        const QPoint down = event->buttonDownScreenPos(Qt::MouseButton(m_moveButton));
        if (manhattan(event->screenPos(), down) < QApplication::startDragDistance())
            return;
        if ((modifiers & Qt::ControlModifier) && beginDuplicate(modifiers))
            changeMode(CopyMoving);
        m_axisLock = 0;
        // Taken once, when the drag begins; clamping works on this copy. With nothing movable the
        // drag does not start, and the next mouse move tries again.
        m_movingRect = movableRect();
        if (m_movingRect.isEmpty())
            return;
        m_moveStarted = true;
    }

    if (m_axisLockModifier != Qt::NoModifier && (modifiers & m_axisLockModifier) == m_axisLockModifier) {
        // The axis is chosen from the first locked step and then kept, so a wavering hand does not
        // switch it. Equal distances along both axes choose the horizontal one.
        if (m_axisLock == 0)
            m_axisLock = std::abs(offset.x()) >= std::abs(offset.y()) ? 1 : 2;
        if (m_axisLock == 1)
            offset.setY(0);
        else
            offset.setX(0);
    } else {
        m_axisLock = 0;
    }

    // The timer starts only when none is running, so the steps within one delay share a single
    // commit. With a delay of 0 a move is committed at the release alone.
    if (dragMove(offset, modifiers) && m_interactionMode == Moving && m_moveTimerId == 0 && m_moveCommitDelay != 0)
        m_moveTimerId = startTimer(m_moveCommitDelay, Qt::CoarseTimer);
    m_moveCurrent += offset;
}

void PlanScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (isBuiltInMode(m_interactionMode)) {
        if (int(event->button()) != m_interactionButton)
            return;
        m_interactionButton = 0;
    }

    switch (m_interactionMode) {
    case RubberBandPending:
    case ZoomRectPending:
        // The pointer never went far enough for a drag, so this was a click: the band goes without
        // any selection call, and the subclass gets the release as it would have without the band.
        cancelInteraction(false);
        mouseReleased(event);
        break;
    case RubberBand:
        selectInRect(m_anchorPoint, m_dragPoint, m_liveSelection ? m_pressModifiers : event->modifiers(),
                     SelectionFinish);
        removeRubberBand();
        m_pressModifiers = Qt::NoModifier;
        changeMode(Idle);
        break;
    case ZoomRect: {
        auto* view = qobject_cast<PlanView*>(m_currentView.data());
        // Copied, and the scene brought back to Idle, before the view zooms, so that the view
        // meets a scene with no band and no gesture left in it.
        const QRectF rect = m_rubberBandRect;
        removeRubberBand();
        changeMode(Idle);
        if (view && !rect.isEmpty())
            view->zoomToRect(rect);
        break;
    }
    case Moving:
    case CopyMoving:
        if (m_moveStarted && int(event->button()) == m_moveButton) {
            // Read before the mode is reset. The count passed to moveItems() goes up only after
            // the final commit, so the timer's commits and the last one of a drag carry the same
            // number and the next drag a new one; a copy leaves it as it is.
            const bool plainMove = m_interactionMode == Moving;
            commitMove(true);
            moveFinished();
            if (plainMove)
                ++m_moveCount;
            m_moveStarted = false;
            m_moveButton = 0;
            m_movingRect = QRectF();
            m_moveCurrent = QPointF(0, 0);
            changeMode(Idle);
        } else {
            changeMode(Idle);
            mouseReleased(event);
        }
        break;
    default:
        mouseReleased(event);
        break;
    }
}

// --- Painting ----------------------------------------------------------------------------

void PlanScene::drawBackground(QPainter* painter, const QRectF& exposed)
{
    // Holds the area being painted from here until drawForeground(), the last step of a paint,
    // clears it.
    m_paintingArea = exposed;
    m_paintClock.start();
    const QRectF area = sceneRect();
    QPainterPath outside;
    outside.addRect(exposed);
    QPainterPath inside;
    inside.addRect(area);
    outside = outside.subtracted(inside);
    // The fill covers only what lies beyond the scene's rectangle; the background brush below is
    // limited to what lies inside it.
    if (!outside.isEmpty())
        painter->fillPath(outside, effectiveOutsideBrush());

    const QRectF clip = exposed.intersected(area);
    const bool grid = m_gridSpacing.x() != 0 && m_gridSpacing.y() != 0;
    // Without layers between them, the background and the grid's lines are laid together
    // where the grid is laid in the image's pixels: each row of the background gets its
    // upright lines while it is still in the cache, rather than the grid walking every row
    // of the whole window once more.
    // With layers, they are laid in the same bands, between the background and the lines.
    const bool layered = m_compositor && m_compositor->boundingRect().intersects(clip);
    // True means that background, layers and lines are all laid. False means that nothing has been
    // drawn yet, so the separate steps below can begin from the start without laying anything
    // twice.
    if (grid && m_gridStyle == GridLines && drawGridLines(painter, exposed, &clip, layered)) {
        drawBackgroundAboveGrid(painter, exposed);
        return;
    }
    // The background goes only where no opaque layer covers it: a floor plan over the whole
    // plan would otherwise be laid over a whole window of it.
    const QRect covered =
        layered ? pixelsCoveredBy(painter->deviceTransform(), m_compositor->opaqueArea()) : QRect();
    if (covered.isEmpty()) {
        painter->fillRect(clip, backgroundBrush());
    } else {
        // The covered area is worked out in whole device pixels and brought back to scene
        // coordinates, because the painter still uses the scene's transform here.
        const QRectF hole = painter->deviceTransform().inverted().mapRect(QRectF(covered));
        fillAround(clip, hole, [&](const QRectF& part) { painter->fillRect(part, backgroundBrush()); });
    }
    if (m_compositor)
        m_compositor->paint(painter, clip);

    if (grid) {
        if (m_gridStyle == GridLines)
            drawGridLines(painter, exposed, nullptr, false);
        else if (m_gridStyle == GridDots)
            drawGridDots(painter, exposed);
    }
    drawBackgroundAboveGrid(painter, exposed);
}

void PlanScene::drawForeground(QPainter*, const QRectF&)
{
    // The paint's items are done.
    m_paintingArea = QRectF();
}

namespace {

// The grid positions along one axis within [low, high], as whole scene coordinates.
struct GridAxis
{
    double first;
    double last;
};

// Starting from low - 1 keeps a position lying exactly on low: for low 0 and spacing 10, k is -1
// and first is 0. With clip, positions that fall on the ends themselves are dropped, so from 0 to
// 100 the lines run from 10 to 90 and none lies on the edge of the scene's rectangle.
GridAxis gridAxis(double low, double high, double spacing, bool clip)
{
    const auto k = static_cast<long long>(std::floor((low - 1) / spacing));
    double first = std::trunc((k + 1) * spacing);
    double last = std::trunc(std::floor(high / spacing) * spacing);
    if (clip) {
        if (first == low)
            first = std::trunc(first + spacing);
        if (last == high)
            last = std::trunc(last - spacing);
    }
    return {first, last};
}

// A premultiplied colour over another: each channel of the one below times the rest of the
// source's alpha, divided by 255 and rounded to the nearest, two channels at a time; a
// premultiplied sum never passes 255. The grid lays it on every pixel of its upright lines, which on a screen
// of twice the density are twice as long.
inline QRgb planSceneOver(QRgb source, QRgb below)
{
    const uint rest = 255 - qAlpha(source);
    if (rest == 0)
        return source;
    // Red and blue each have 16 bits to themselves. The largest value, 255 * 255 + 128 plus its
    // own upper byte, is 65407, so nothing carries into the neighbour. For 200 over a rest of 127:
    // 25400 + 128 = 25528, plus 99 is 25627, and the upper byte is 100, as 25400 / 255 = 99.6
    // rounds to.
    uint redBlue = (below & 0x00ff00ffu) * rest + 0x00800080u;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    // Alpha and green are shifted down for the multiplication, and their results already stand in
    // the upper byte of each half, where they belong, so no shift follows.
    uint alphaGreen = ((below >> 8) & 0x00ff00ffu) * rest + 0x00800080u;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return source + (redBlue | alphaGreen);
}

// The next grid position: the integer part of x + spacing, never standing still.
double nextGridPosition(double x, double spacing)
{
    const double next = std::trunc(x + spacing);
    // With a spacing of 0.5, trunc(3 + 0.5) is 3 again and the loops over the grid would never
    // end; the position then moves on to 4.
    return next > x ? next : x + 1;
}

} // namespace

// Sorts the visible grid lines into majors and minors and has them laid, in pixels if possible.
// With fillUnder it must lay the background beneath them as well, or return false with nothing
// drawn. Without it, false means that there are no lines to draw.
bool PlanScene::drawGridLines(QPainter* painter, const QRectF& exposed, const QRectF* fillUnder, bool withLayers)
{
    // One unit more on each side, so that a line just outside the exposed area whose pixel reaches
    // into it is not missed.
    QRectF r = exposed.adjusted(-1, -1, 1, 1);
    if (m_clipGridToSceneRect)
        r = r.intersected(sceneRect());
    if (r.isEmpty())
        return false;
    const double gx = m_gridSpacing.x() * m_gridScale;
    const double gy = m_gridSpacing.y() * m_gridScale;
    // Written as a negation so that a spacing that is not a number is refused along with zero and
    // negative ones.
    if (!(gx > 0) || !(gy > 0))
        return false;
    const double s = viewScale();
    const double minimum = m_minimumGridPixels;
    const bool minorVisible = s * gx >= minimum && s * gy >= minimum;
    const bool majorVisible =
        s * gx * m_gridSubdivisions.x() >= minimum && s * gy * m_gridSubdivisions.y() >= minimum;
    if (!minorVisible && !majorVisible)
        return false;

    QVector<QLineF> majors;
    QVector<QLineF> minors;
    const GridAxis xs = gridAxis(r.left(), r.right(), gx, m_clipGridToSceneRect);
    for (double x = xs.first; x <= xs.last; x = nextGridPosition(x, gx)) {
        const QLineF line(x, r.top(), x, r.bottom());
        // The position's number along the axis decides, without its sign: with spacing 10 and 5
        // subdivisions, both 50 and -50 are number 5 and thus major.
        if (static_cast<long long>(std::abs(x) / gx) % m_gridSubdivisions.x() == 0)
            majors.append(line);
        else if (minorVisible)
            minors.append(line);
    }
    const GridAxis ys = gridAxis(r.top(), r.bottom(), gy, m_clipGridToSceneRect);
    for (double y = ys.first; y <= ys.last; y = nextGridPosition(y, gy)) {
        const QLineF line(r.left(), y, r.right(), y);
        if (static_cast<long long>(std::abs(y) / gy) % m_gridSubdivisions.y() == 0)
            majors.append(line);
        else if (minorVisible)
            minors.append(line);
    }

    QColor faded = m_gridColour;
    faded.setAlpha(m_minorGridAlpha);
    const QColor& majorColour = minorVisible ? m_gridColour : faded;
    if (drawGridLinesInPixels(painter, majors, majorColour, minors, faded, fillUnder, withLayers))
        return true;
    // The background goes first: the caller lays it when asked to have it laid here.
    if (fillUnder)
        return false;
    painter->save();
    if (!majors.isEmpty()) {
        painter->setPen(QPen(majorColour, 0));
        painter->drawLines(majors);
    }
    if (!minors.isEmpty()) {
        painter->setPen(QPen(faded, 0));
        painter->drawLines(minors);
    }
    painter->restore();
    return true;
}

bool PlanScene::drawGridLinesInPixels(QPainter* painter, const QVector<QLineF>& majors, const QColor& majorColour,
                                      const QVector<QLineF>& minors, const QColor& minorColour,
                                      const QRectF* fillUnder, bool withLayers)
{
    // The grid's lines are a pixel wide, upright or level: on an image or a window without a
    // turn they are laid in pixels where the painter's one-pixel line drawer lays them (the
    // pixel the line passes through; right of and below a line on a pixel's edge), which
    // costs far less than stroking hundreds of lines across the plan. The upright lines are
    // one row of pixels drawn down the whole height at once; the level ones rows of pixels.
    if (!painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster || !painter->device())
        return false;
    const QTransform device = painter->deviceTransform();
    if (device.type() > QTransform::TxScale)
        return false;
    // What is left of the device transform without the scene's own: at zoom 3 on a screen of pixel
    // ratio 2 the device scale is 6 and this one 2. Its inverse as world transform makes the
    // painter's units whole device pixels.
    const QTransform pixelRatio = painter->worldTransform().inverted() * device;
    if (pixelRatio.type() > QTransform::TxScale)
        return false;
    // The device's area in its pixels: a widget in a window paints into the window's pixels.
    QRect bounds = pixelRatio.mapRect(QRectF(0, 0, painter->device()->width(), painter->device()->height()))
                       .toAlignedRect();
    if (painter->hasClipping())
        bounds &= device.mapRect(painter->clipBoundingRect()).toAlignedRect();
    // Nothing visible would change, so the work counts as done; false would send the caller
    // through the slower steps for nothing.
    if (bounds.isEmpty())
        return true;
    // The background is laid with the lines only as the painter would lay it: a plain
    // opaque colour, unblended, in the pixels the painter's unsmoothed rectangle fill takes
    // (edges rounded to the nearest pixel), straight into an image.
    QRegion clip;
    QImage* image = Korvel::painterPixels(painter, clip);
    QRect fillPixels;
    QColor fillColour;
    if (fillUnder) {
        const QBrush& brush = backgroundBrush();
        if (!image || brush.style() != Qt::SolidPattern || !brush.isOpaque() ||
            painter->testRenderHint(QPainter::Antialiasing) || painter->opacity() != 1.0 ||
            painter->compositionMode() != QPainter::CompositionMode_SourceOver)
            return false;
        fillColour = brush.color();
        const QRectF area = device.mapRect(*fillUnder);
        const int left = qRound(area.left());
        const int top = qRound(area.top());
        // Both edges are rounded and the width taken from them, rather than rounding the width
        // itself: 10.4 to 20.6 becomes 10 to 21, 11 pixels. Areas that share an edge thus meet
        // without a gap or an overlap.
        fillPixels = QRect(left, top, qRound(area.right()) - left, qRound(area.bottom()) - top);
    }

    QImage upright(bounds.width(), 1, QImage::Format_ARGB32_Premultiplied);
    upright.fill(Qt::transparent);
    auto* row = reinterpret_cast<QRgb*>(upright.bits());
    // Starts with the ends crossed over, so that without an upright line the column below comes
    // out empty.
    int top = bounds.bottom() + 1;
    int bottom = bounds.top() - 1;
    std::vector<std::pair<QRect, QColor>> level;
    const auto lay = [&](const QVector<QLineF>& lines, const QColor& colour) {
        const QRgb source = qPremultiply(colour.rgba());
        for (const QLineF& line : lines) {
            const QPointF a = device.map(line.p1());
            const QPointF b = device.map(line.p2());
            // Upright lines were built with one and the same x at both ends, so the exact
            // comparison is enough to tell them from level ones.
            if (line.x1() == line.x2()) {
                const int x = int(std::floor(a.x())) - bounds.left();
                if (x < 0 || x >= bounds.width())
                    continue;
                // Blended into the row rather than stored, since at a small zoom several lines can
                // fall on the same pixel. Majors come first and minors are laid over them.
                row[x] = planSceneOver(source, row[x]);
                top = std::min(top, int(std::floor(std::min(a.y(), b.y()))));
                bottom = std::max(bottom, int(std::floor(std::max(a.y(), b.y()))));
            } else {
                const int y = int(std::floor(a.y()));
                const QRect pixels = QRect(QPoint(int(std::floor(std::min(a.x(), b.x()))), y),
                                           QPoint(int(std::floor(std::max(a.x(), b.x()))), y)) &
                                     bounds;
                if (!pixels.isEmpty())
                    level.emplace_back(pixels, colour);
            }
        }
    };
    lay(majors, majorColour);
    lay(minors, minorColour);
    const QRect column = QRect(QPoint(bounds.left(), top), QPoint(bounds.right(), bottom)) & bounds;
    // On an image the upright lines are laid straight into its pixels, only where they are:
    // the painter would blend the whole row, most of it empty, into every row of the plan.
    if (column.isEmpty() && !fillUnder)
        image = nullptr;
    if (image) {
        std::vector<std::pair<int, QRgb>> uprights;
        // Collected from left to right, which gives the sorted order that the binary search in
        // layUprights() relies on. Pixels left at 0 carry no line and are skipped.
        for (int x = 0; x < bounds.width(); ++x) {
            if (row[x] != 0)
                uprights.emplace_back(bounds.left() + x, row[x]);
        }
        // constBits() does not detach the image. bits() would copy the pixels if they were shared,
        // and the lines would then go into the copy rather than into what is being painted.
        uchar* bits = const_cast<uchar*>(image->constBits());
        const qsizetype stride = image->bytesPerLine();
        const auto layUprights = [&](QRgb* line, int left, int right) {
            // The search key pairs the column with colour 0, the lowest value, so an entry at
            // exactly `left` is found too. Both ends of the range are included.
            const auto first = std::lower_bound(uprights.begin(), uprights.end(), std::make_pair(left, QRgb(0)));
            for (auto it = first; it != uprights.end() && it->first <= right; ++it)
                line[it->first] = planSceneOver(it->second, line[it->first]);
        };
        // The background in bands of a few rows, laid by the painter's own fill, each band
        // with its upright lines over it while it is still in the cache. The layers are laid
        // in the band between the two, and the background only where no opaque layer covers
        // it; their bands are taller, each a few copies of a layer's pieces.
        const QRegion filled = fillUnder ? clip & fillPixels : QRegion();
        if (!filled.isEmpty()) {
            const int bandRows = withLayers ? 32 : 8;
            const QTransform scene = painter->worldTransform();
            const QTransform pixelsToScene = device.inverted();
            const QRect covered = withLayers ? pixelsCoveredBy(device, m_compositor->opaqueArea()) : QRect();
            painter->save();
            painter->setWorldTransform(pixelRatio.inverted());
            // Declared outside both loops, so the first band of the whole paint is the only one
            // passed as a new frame. The layers settle then whether to draw from kept pieces; if
            // each band counted as a new frame, the second would already look like a repeated
            // paint.
            bool banded = false;
            for (const QRect& area : filled) {
                for (int y = area.top(); y <= area.bottom(); y += bandRows) {
                    // The last band is cut short: rows 0 to 19 in bands of 8 become 0 to 7, 8 to
                    // 15 and 16 to 19.
                    const int last = std::min(area.bottom(), y + bandRows - 1);
                    const QRect band(QPoint(area.left(), y), QPoint(area.right(), last));
                    fillAround(band, covered, [&](const QRect& part) { painter->fillRect(part, fillColour); });
                    if (withLayers) {
                        // The layers are placed in scene coordinates, so the scene's transform
                        // returns for their paint and the pixel transform is set again for the
                        // next band's fill.
                        painter->setWorldTransform(scene);
                        m_compositor->paint(painter, pixelsToScene.mapRect(QRectF(band)), banded);
                        banded = true;
                        painter->setWorldTransform(pixelRatio.inverted());
                    }
                    for (int row = std::max(y, column.top()); row <= std::min(last, column.bottom()); ++row)
                        layUprights(reinterpret_cast<QRgb*>(bits + row * stride), area.left(), area.right());
                }
            }
            painter->restore();
        }
        // Upright lines outside the filled area, such as those beyond the scene's rectangle when
        // the grid is not clipped to it, go over what is already there. The filled part is taken
        // out because its lines are laid; blending a translucent line twice would make it
        // stronger.
        for (const QRect& area : (clip & column) - filled) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                layUprights(reinterpret_cast<QRgb*>(bits + y * stride), area.left(), area.right());
        }
    }
    painter->save();
    painter->setWorldTransform(pixelRatio.inverted());
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Without direct access to the pixels, the single row is stretched by the painter over the
    // full height of the lines. It has the width of the column, so with smoothing off each pixel
    // keeps its place and colour.
    if (!image && !column.isEmpty())
        painter->drawImage(column, upright);
    // The level lines come last, over the background, the layers and the upright lines, as
    // rectangles one pixel high already cut to the visible area.
    for (const auto& [pixels, colour] : level)
        painter->fillRect(pixels, colour);
    painter->restore();
    return true;
}

void PlanScene::drawGridDots(QPainter* painter, const QRectF& exposed)
{
    QRectF r = exposed.adjusted(-1, -1, 1, 1);
    if (m_clipGridToSceneRect)
        r = r.intersected(sceneRect());
    if (r.isEmpty())
        return;
    const double gx = m_gridSpacing.x() * m_gridScale;
    const double gy = m_gridSpacing.y() * m_gridScale;
    if (!(gx > 0) || !(gy > 0))
        return;
    // Whole multiples of the spacing are counted and each dot is worked out from its number, so no
    // rounding error builds up over a long row. A left edge at -1 with spacing 10 starts at number
    // -1, one dot outside the area.
    const long long firstX = static_cast<long long>(std::floor(r.left() / gx));
    const long long lastX = static_cast<long long>(std::floor(r.right() / gx));
    const long long firstY = static_cast<long long>(std::floor(r.top() / gy));
    const long long lastY = static_cast<long long>(std::floor(r.bottom() / gy));
    QVector<QPointF> dots;
    dots.reserve(int(std::max(0LL, (lastX - firstX + 1) * (lastY - firstY + 1))));
    for (long long i = firstX; i <= lastX; ++i) {
        for (long long j = firstY; j <= lastY; ++j)
            dots.append(QPointF(i * gx, j * gy));
    }
    painter->save();
    // A pen of width 0 makes each dot a single device pixel at every zoom.
    painter->setPen(QPen(m_gridColour, 0));
    painter->drawPoints(dots.constData(), int(dots.size()));
    painter->restore();
}
