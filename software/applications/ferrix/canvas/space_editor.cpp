/*
 * Drags whole spaces and inserts vertices into their outlines, each change ending as a command on
 * the undo manager. A move runs from startMove through updateMove to finishMove or cancelMove, and
 * m_movedSpaces has a value exactly while it lasts. During the drag only the graphics items shift;
 * the archive is read to check them but changes only through the command. For vertices, hoverEdge
 * records the item and insertion index that tryAddVertex later uses, and a queued call then starts
 * dragging the new handle.
 */
#include "canvas/space_editor.h"

#include <utility>

#include <QtCore/QPointer>
#include <QtStateMachine/QAbstractState>

#include "appengine/plan/geometry_cache.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "canvas/edit_handle_style.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "canvas/zelvo_plan_space_item.h"
#include "groups/space.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "ru_dev/commands/space_shape_commands.h"
#include "spaces/space_geometry.h"

SpaceEditor::SpaceEditor(Members members)
    : m(std::move(members))
    , m_vertexMarker(std::make_unique<AntiAliasedGraphicsItem<QGraphicsEllipseItem>>())
{
    // m_editing follows the state's entered and exited signals. Without a state machine or that
    // state it stays false.
    if (ZelvoStateMachine* machine = m.stateMachine) {
        if (QAbstractState* state = machine->spaceEditActive()) {
            connect(state, &QAbstractState::entered, this, [this] { m_editing = true; });
            connect(state, &QAbstractState::exited, this, [this] { m_editing = false; });
        }
    }
    styleEditHandle(m_vertexMarker.get());
    m_vertexMarker->setZValue(9);
}

SpaceEditor::~SpaceEditor()
{
    // A graphics scene owns the items added to it; removing the marker hands ownership back to
    // m_vertexMarker before it is destroyed.
    if (m_vertexMarker->scene())
        m_vertexMarker->scene()->removeItem(m_vertexMarker.get());
}

ZelvoPlanScene* SpaceEditor::canvas() const
{
    return m.canvas ? m.canvas() : nullptr;
}

// --- Moving spaces ----------------------------------------------------------------------------

void SpaceEditor::startMove(const SpaceSet& spaces, const QPointF& pressPos)
{
    // The first space stands for the whole set, because all of them share one parent. An empty set
    // or a space missing from the archive starts no move, since m_movedSpaces is filled only after
    // both checks.
    const size_t first = spaces.find_first();
    if (first == bitvector::npos)
        return;
    const auto space = Archive::get<Space>(Archive::ObjectId(first));
    if (!space)
        return;
    // The grab point is kept in the parent's coordinates, the frame in which the items' own
    // positions are expressed.
    m_anchorSpace = space->parentSpaceId();
    m_anchorPos = m.geometryCache->mapToSpace(pressPos, int32_t(m_anchorSpace)).position;
    m_movedSpaces = spaces;
    m_moveValid = true;
}

void SpaceEditor::updateMove(const QPointF& scenePos, Qt::KeyboardModifiers modifiers)
{
    ZelvoPlanScene* scene = canvas();
    if (!m_movedSpaces || !scene)
        return;
    const QPointF p = m.geometryCache->mapToSpace(scenePos, int32_t(m_anchorSpace)).position;
    // The offset itself goes on the grid, so the spaces move in whole grid steps and
    // repeated snapping never accumulates an error.
    const QPointF step = snapScenePoint(scene, p - m_anchorPos, modifiers);
    if (!step.isNull()) {
        for (QGraphicsItem* item : scene->spaceItems(*m_movedSpaces))
            item->moveBy(step.x(), step.y());
        // Items of nested spaces move with their parent's item, as its children; the
        // objects placed in the spaces are items of their own.
        for (AbstractZelvoPlanItem* item : scene->query(*m_movedSpaces)) {
            if (QGraphicsItem* graphics = item->graphicsItem())
                graphics->moveBy(step.x(), step.y());
        }
        // The anchor advances by the snapped step, not to the pointer, so the rest carries over.
        // With the anchor at 3, the pointer at 17 and the offset 14 snapped to 10, the anchor
        // becomes 13 and the remaining 4 counts towards the next step.
        m_anchorPos += step;
    }
    m_moveValid = movedItemsValid();
}

// Tests each item's polygon and position on the canvas against its stored space, so it judges the
// dragged state before anything is committed. One missing space or bad shape makes the whole move
// invalid. It needs a canvas and a running move, which updateMove checks first.
bool SpaceEditor::movedItemsValid() const
{
    for (QGraphicsItem* graphics : canvas()->spaceItems(*m_movedSpaces)) {
        auto* item = static_cast<ZelvoPlanSpaceItem*>(graphics);
        const auto space = Archive::get<Space>(Archive::ObjectId(item->spaceId()));
        if (!space || !PellixOperations::isValidSpaceShape(*space, item->polygon(), item->pos()))
            return false;
    }
    return true;
}

void SpaceEditor::finishMove(const QPointF& scenePos, Qt::KeyboardModifiers modifiers)
{
    if (!m_movedSpaces)
        return;
    // Takes in the release point, so m_moveValid and the positions committed below describe the
    // same final place.
    updateMove(scenePos, modifiers);
    if (m_moveValid) {
        PellixOperations::PositionMap positions;
        for (QGraphicsItem* graphics : canvas()->spaceItems(*m_movedSpaces))
            positions[uint32_t(static_cast<ZelvoPlanSpaceItem*>(graphics)->spaceId())] = graphics->pos();
        m.undoManager->push(new SetSpacePositionCommand(positions));
    }
    // Also runs after an invalid move, where no command was pushed and the refresh puts the items
    // back.
    endMove();
}

// Callers must have a move running, as the set is read without a check. The set is cleared after
// the refresh that needs it and before the signal, so receivers already see isMoving() as false.
void SpaceEditor::endMove()
{
    // The items take their stored positions: the new ones when the command went through.
    if (ZelvoPlanScene* scene = canvas())
        scene->refreshSpaces(*m_movedSpaces);
    m_movedSpaces.reset();
    emit dragEnded();
}

bool SpaceEditor::cancelMove()
{
    const bool moving = m_movedSpaces.has_value();
    if (moving) {
        if (ZelvoPlanScene* scene = canvas())
            scene->refreshSpaces(*m_movedSpaces);
        m_movedSpaces.reset();
    }
    // Emitted even when no move was running, unlike in finishMove().
    emit dragEnded();
    return moving;
}

void SpaceEditor::onSpacesRemoved(const SpaceSet& spaces)
{
    if (!m_movedSpaces)
        return;
    bool shared = false;
    for (size_t id = spaces.find_first(); id != bitvector::npos && !shared; id = spaces.find_next(id))
        shared = id < m_movedSpaces->size() && m_movedSpaces->test(id);
    if (shared)
        endMove();
}

// --- Adding vertices --------------------------------------------------------------------------

bool SpaceEditor::hoverEdge(const QPointF& scenePos, const std::vector<ZelvoPlanSpaceItem*>& items, double scale)
{
    m_insertIndex = -1;
    ZelvoPlanSpaceItem* hit = nullptr;
    ZelvoPlanScene* scene = canvas();
    if (scene && scene->sceneRect().contains(scenePos)) {
        // The loop doesn't stop at the first hit. If several edges match, the last item wins, and
        // index, marker position and hit are overwritten together so they always describe the same
        // edge.
        for (ZelvoPlanSpaceItem* item : items) {
            if (!item || item->isRoot())
                continue;
            const QTransform& t = m.geometryCache->transform(item->spaceId());
            QPointF local = t.inverted().map(scenePos);
            int index = -1;
            if (item->edgeHitTest(local, scale, index)) {
                m_insertIndex = index;
                m_vertexMarker->setPos(t.map(local));
                hit = item;
            }
        }
    }
    if (hit != m_hoveredSpaceItem)
        setHovered(hit);
    return hit != nullptr;
}

// Ties the marker's presence on the canvas to the hovered item; with no item or no canvas it is
// taken off.
void SpaceEditor::setHovered(ZelvoPlanSpaceItem* item)
{
    m_hoveredSpaceItem = item;
    ZelvoPlanScene* scene = canvas();
    if (item && scene) {
        if (m_vertexMarker->scene() != scene)
            scene->addItem(m_vertexMarker.get());
    } else if (m_vertexMarker->scene()) {
        m_vertexMarker->scene()->removeItem(m_vertexMarker.get());
    }
}

void SpaceEditor::tryAddVertex(VertexAdded onAdded)
{
    if (!m_hoveredSpaceItem || m_insertIndex < 0)
        return;
    // Copied out now, because hideVertexMarker() clears the index and hovered item before the
    // queued call runs.
    const int32_t spaceId = m_hoveredSpaceItem->spaceId();
    const int index = m_insertIndex;
    const QPointF pressPos = m_vertexMarker->pos();
    const auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
    if (!space) {
        hideVertexMarker();
        return;
    }
    const QPointF vertex = m.geometryCache->mapToSpace(pressPos, spaceId).position;
    QPolygonF outline = PellixOperations::polygonFromPoints(*space);
    // Later points shift up by one: inserting at index 2 into a four-point outline makes the new
    // vertex point 2 and the old points 2 and 3 become 3 and 4. The same index therefore finds its
    // handle afterwards.
    outline.insert(index, vertex);
    const bool accepted = m.undoManager->push(
        new SetSpaceShapeCommand({{uint32_t(spaceId), outline}}, {{uint32_t(spaceId), space->location.position}},
                                 tr("Add Space Vertex")));
    hideVertexMarker();
    // A refused command leaves the outline as it was, without a new vertex to drag.
    if (!accepted)
        return;
    // The commit's notifications rebuild the item's handles before this runs, so the new
    // vertex's handle is looked up afresh by space and index rather than kept from now.
    QPointer<SpaceEditor> self(this);
    // The space, its item or the handle may be gone by the time this runs, so each lookup is
    // checked and a miss ends quietly without calling onAdded.
    QMetaObject::invokeMethod(
        this,
        [self, spaceId, index, pressPos, onAdded = std::move(onAdded)] {
            ZelvoPlanScene* scene = self ? self->canvas() : nullptr;
            ZelvoPlanSpaceItem* item = scene ? scene->spaceStore().item(uint32_t(spaceId)) : nullptr;
            ZelvoPlanSpaceEditHandle* handle = item ? item->vertexHandle(index) : nullptr;
            if (!handle)
                return;
            handle->beginDrag(pressPos, *self->m.geometryCache, true);
            if (onAdded)
                onAdded(handle);
        },
        Qt::QueuedConnection);
}

void SpaceEditor::hideVertexMarker()
{
    // Cleared even when nothing is hovered, so tryAddVertex() has no stale index to act on.
    m_insertIndex = -1;
    if (m_hoveredSpaceItem)
        setHovered(nullptr);
}
