// The input side of the canvas scene: what presses, moves, releases, keys and drags do
// in each interaction mode, handed to the painters, the space editor and the handles.

#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionGraphicsItem>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include "appengine/scene_editor.h"
#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_mode_states.h"
#include "ru_dev/commands/fixture_instance_position_commands.h"
#include "ru_dev/commands/scene_position_commands.h"
#include "ru_dev/commands/station_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "plan_tools/array_creation_tool.h"
#include "plan_tools/fixture_order_editor.h"
#include "plan_tools/fixture_painter.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "plan_tools/fixture_sampler_renderer.h"
#include "appengine/zelvo_length_strategy.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "canvas/edit_handle_style.h"
#include "appengine/plan/item_under_mouse.h"
#include "canvas/scene_painter.h"
#include "canvas/space_editor.h"
#include "canvas/space_painter.h"
#include "canvas/station_painter.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "canvas/zelvo_plan_space_item.h"
#include "groups/space.h"
#include "korvel_widgets/canvas/plan_scene_events.h"
#include "output/fixture_instance.h"
#include "appengine/plan/geometry_cache.h"
#include "ru_dev/plan/plan_feedback.h"
#include "appengine/zelvo_mime_data.h"

namespace {

// Each id picks one array's bit set out of the selection manager, and the set bits are then used
// as object ids, as in beginSceneMove. A number that did not match its array would make presses,
// moves and nudges act on the selection of another kind of object.
constexpr Archive::ArrayId INPUT_INSTANCE_ARRAY = 4;
constexpr Archive::ArrayId INPUT_SPACE_ARRAY = 45;
constexpr Archive::ArrayId INPUT_SCENE_ARRAY = 48;
constexpr Archive::ArrayId INPUT_STATION_ARRAY = 50;

// The handle whose graphics item this is; its parent is the space item holding it.
ZelvoPlanSpaceEditHandle* handleOfGraphic(QGraphicsItem* graphic)
{
    // A null graphic, or one whose parent is no space item, ends in null here, so callers may hand
    // over whatever itemAt returned without checking it first.
    auto* space = graphic ? dynamic_cast<ZelvoPlanSpaceItem*>(graphic->parentItem()) : nullptr;
    if (!space)
        return nullptr;
    // The match is by pointer identity. The result is borrowed from the smart pointer in the space
    // item's list, so it is good only as long as that item keeps the handle.
    for (const auto& handle : space->handles()) {
        if (handle->graphicsItem() == graphic)
            return handle.get();
    }
    return nullptr;
}

size_t countOf(const bitvector& bits)
{
    return bits.count();
}

// The release that ends a press on a scene or station: a move that began drops the item
// where the pointer is; either way the pressed item is shown undimmed and forgotten.
template <class Item>
void endItemPress(bool moving, ItemPainter* painter, Item*& pressed, const QPointF& at,
                  Qt::KeyboardModifiers modifiers)
{
    // The caller works out `moving` from the mode before it goes back to Idle. A press that never
    // became a drag arrives with false, so nothing is dropped and only the dimming is undone.
    // `pressed` is a reference to the scene's own member, which is how the assignment below makes
    // the scene forget the item.
    if (moving && painter)
        painter->dropMoved(at, modifiers);
    if (pressed)
        pressed->setDimmed(false);
    pressed = nullptr;
}

} // namespace

bool ZelvoPlanScene::isDragging(const QGraphicsSceneMouseEvent* event)
{
    // Only the left button counts, and the distance is taken in screen pixels, so the zoom does
    // not change how far a drag must go. With a start distance of 10, a pointer 6 right and 4 down
    // from the press gives 10 and drags, while 5 and 4 give 9 and do not. Nothing is remembered
    // between calls: callers change the mode once a drag has begun.
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    return (event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton)).manhattanLength() >=
           QApplication::startDragDistance();
}

// --- Presses ----------------------------------------------------------------------------------

void ZelvoPlanScene::mousePressed(QGraphicsSceneMouseEvent* event, int clickCount)
{
    if (event->button() == Qt::LeftButton) {
        leftButtonPressed(event, clickCount);
    } else if (event->button() == Qt::RightButton) {
        // The exit event is made only when there is a machine to take it over, and it is flushed
        // at once so that the next input already meets the resulting mode.
        if (ZelvoStateMachine* machine = m.editing.stateMachine()) {
            machine->postEvent(new ExitPainterEvent());
            ZelvoStateMachine::flushQueuedCalls(machine);
        }
    }
}

void ZelvoPlanScene::leftButtonPressed(QGraphicsSceneMouseEvent* event, int clickCount)
{
    // The mode is read once, so the tests and the switch below all judge the press by the mode it
    // arrived in, whatever the calls in between set in motion.
    const int mode = interactionMode();
    if (!sceneRect().contains(event->scenePos()) && mode != ArrayPainting && mode != FixtureSamplerEditing) {
        // Beside the board there is no space to edit: the space edits end there, as they do at
        // a click that leaves no space selected.
        ZelvoStateMachine* machine = m.editing.stateMachine();
        // Only an idle canvas with space editing on reacts to a press beside the board. In the
        // other modes that get here the press does nothing at all, and it is not accepted either.
        if (mode == Idle && machine && m.spaceEditor && m.spaceEditor->isEditing()) {
            machine->postEvent(new ZelvoStateChangeEvent<ZelvoStateEventKind::DeactivateSpaceEditor>());
            flushMachine();
        }
        return;
    }
    // A tool that places by clicking places at each click: the press at the spot of the one
    // before it (the space clicked, then the device chosen and the space clicked again) is
    // no double click that fits the space or opens the item there.
    if (clickCount == 2 && mode != ScenePainting && mode != StationPainting) {
        // The kinds handled here end the press. An empty spot or an edit handle falls through to
        // the mode switch, so there a double click works like a single press.
        QGraphicsItem* item = itemAt(event, AllKinds);
        switch (kindOf(item)) {
        case SpaceItem:
            fitItemInView(item);
            return;
        case SceneItem:
            if (SceneEditor* editor = m.editing.sceneEditor())
                editor->editScene(static_cast<ZelvoPlanSceneItem*>(item)->sceneId());
            return;
        case FixtureItem: {
            const auto* fixture = static_cast<ZelvoPlanFixtureItem*>(item);
            // The item knows only its instance id, so the space is looked up in the archive. The
            // view then fits the whole space around the fixture, not the fixture itself, and an
            // instance that is no longer in the archive leaves the view alone.
            const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(fixture->instanceId()));
            if (instance)
                fitItemInView(spaceItem(int32_t(instance->location.spaceId)));
            return;
        }
        case StationItem:
            if (m.openStation)
                m.openStation(static_cast<ZelvoPlanStationItem*>(item)->stationId());
            return;
        default:
            break;
        }
    }
    // Cases that break have the press accepted after the switch. Cases that return leave the
    // accepted flag to the function they called, so turning a return into a break would take the
    // press away from the rubber band.
    switch (mode) {
    case Idle:
        // Unaccepted, so that the plan scene may start its rubber band.
        idlePress(event);
        return;
    case ArrayPainting:
        if (m_arrayTool)
            m_arrayTool->mousePressed(event);
        return;
    // mouseReleased posts the same event in this mode, so the array is completed by whichever
    // comes first, a press or a release.
    case ArrayEnding:
        postToMachine(new CompleteArrayPaintingEvent());
        break;
    case FixtureSamplerEditing:
        if (FixtureSamplerEditor* sampler = m.fixtureSamplerEditor)
            sampler->renderer()->mousePressed(event);
        return;
    case ScenePainting:
        if (ScenePainter* painter = m.scenePainter)
            painter->place(event->scenePos(), event->modifiers());
        break;
    case StationPainting:
        if (StationPainter* painter = m.stationPainter)
            painter->place(event->scenePos(), event->modifiers());
        break;
    case VertexInsertHover:
        tryAddSpaceVertex(event);
        return;
    case SpacePainterIdle:
        // The press only chooses the space and waits. What is drawn is settled afterwards:
        // mouseMoved starts a rectangle once the pointer has gone the drag distance, and
        // mouseReleased starts a freeform space if it has not.
        m_selectionHandler.activateSpaceAt(event->scenePos());
        setMode(SpacePainterPressed);
        break;
    default:
        break;
    }
    event->accept();
}

void ZelvoPlanScene::idlePress(QGraphicsSceneMouseEvent* event)
{
    // The selection handler gets the press before anything else here, so the isSelected() and
    // count tests below judge the selection as the handler leaves it.
    QGraphicsItem* item = m_selectionHandler.mousePress(event);
    ZelvoSelectionManager* selection = m.editing.selectionManager();
    const SceneEditor* editor = m.editing.sceneEditor();
    // While a scene is open, fixtures and stations still take the press but never enter their
    // pressed modes, so they cannot be dragged. Scene items are not held back by this flag.
    const bool sceneOpen = editor && editor->currentScene() && editor->currentSceneType() != SceneEditor::NO_SCENE_TYPE;
    switch (kindOf(item)) {
    case SpaceItem: {
        const auto* space = static_cast<ZelvoPlanSpaceItem*>(item);
        const SpaceEditor* spaces = m.spaceEditor;
        // Only a selected space other than the root, with space editing on, keeps the press for a
        // move. Over any other space the press is given back, so that a rubber band can start on
        // top of spaces, which cover much of the plan.
        if (spaces && spaces->isEditing() && !space->isRoot() && space->isSelected()) {
            event->accept();
            setMode(SpacePressed);
        } else {
            event->ignore();
        }
        break;
    }
    case SceneItem:
        m_pressedSceneItem = static_cast<ZelvoPlanSceneItem*>(item);
        // Exactly one scene must be selected, because beginSceneMove hands the painter a single
        // id, the first in the selection. With two scenes selected the press is still accepted,
        // but dragging moves neither.
        if (item->isSelected() && selection && countOf(selection->selection(INPUT_SCENE_ARRAY)) == 1)
            setMode(ScenePressed);
        event->accept();
        break;
    case FixtureItem: {
        const FixtureOrderEditor* order = m.fixtureOrderEditor;
        // There is no count test as there is for scenes and stations: a fixture drag may carry
        // several selected instances. An active order editor keeps fixtures from being dragged,
        // just as an open scene does.
        if (!sceneOpen && !(order && order->isActive()) && item->isSelected())
            setMode(FixturePressed);
        event->accept();
        break;
    }
    case StationItem:
        if (!sceneOpen) {
            m_pressedStationItem = static_cast<ZelvoPlanStationItem*>(item);
            if (item->isSelected() && selection && countOf(selection->selection(INPUT_STATION_ARRAY)) == 1)
                setMode(StationPressed);
        }
        event->accept();
        break;
    case EditHandleItem:
        // The handle is stored and its drag begun before the mode changes, because in
        // HandleDragging every move and the release work through m_activeEditHandle.
        if (ZelvoPlanSpaceEditHandle* handle = handleOfGraphic(item)) {
            m_activeEditHandle = handle;
            handle->beginDrag(event->scenePos(), *m.items.geometryCache, false);
            setMode(HandleDragging);
            event->accept();
        }
        break;
    default:
        if (item)
            event->accept();
        else
            event->ignore();
        break;
    }
}

void ZelvoPlanScene::tryAddSpaceVertex(QGraphicsSceneMouseEvent* event)
{
    SpaceEditor* editor = m.spaceEditor;
    // The edge is looked up again at the press itself, so the vertex goes where the button went
    // down and not where the last move happened to be. If no edge is there any more, the press is
    // dropped unaccepted.
    if (!editor || !hoverAddVertex(event))
        return;
    event->accept();
    editor->tryAddVertex([this](ZelvoPlanSpaceEditHandle* handle) {
        // The same press goes on dragging the new vertex.
        m_activeEditHandle = handle;
        // The handle arrives through a callback, so the mode is tested when it runs. If the mode
        // is no longer VertexInsertHover by then, the handle is noted but no drag is forced on the
        // new mode.
        if (interactionMode() == VertexInsertHover)
            setMode(HandleDragging);
    });
}

bool ZelvoPlanScene::hoverAddVertex(QGraphicsSceneMouseEvent* event)
{
    SpaceEditor* editor = m.spaceEditor;
    ZelvoSelectionManager* selection = m.editing.selectionManager();
    // Without space editing no edge is ever reported, which is what keeps hoverTracking from
    // entering VertexInsertHover in ordinary use.
    if (!editor || !editor->isEditing() || !selection)
        return false;
    std::vector<ZelvoPlanSpaceItem*> items;
    // Only the selected spaces are offered to the editor, so the edges of other spaces do not
    // react to the pointer. The cast relies on spaceItems returning space items only.
    for (QGraphicsItem* item : spaceItems(selection->selection(INPUT_SPACE_ARRAY)))
        items.push_back(static_cast<ZelvoPlanSpaceItem*>(item));
    return editor->hoverEdge(event->scenePos(), items, ::viewScale(event));
}

// --- Moves ------------------------------------------------------------------------------------

void ZelvoPlanScene::mouseMoved(QGraphicsSceneMouseEvent* event)
{
    const QPointF at = event->scenePos();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (interactionMode()) {
    case FixturePainting:
        // The painter follows the pointer only while the left button is up. During a press it is
        // not moved, so its tracked position stays near where the button went down, and
        // startArrayFromPainter takes that as the array's first place.
        if (!(event->buttons() & Qt::LeftButton)) {
            if (FixturePainter* painter = m.fixturePainter)
                painter->moveTo(at, modifiers);
        } else if (isDragging(event)) {
            startArrayFromPainter();
            return;
        }
        updateCursor();
        break;
    case FixturePressed:
        fixtureDragMoved(event);
        break;
    case ArrayPainting:
        if (m_arrayTool)
            m_arrayTool->mouseMoved(event);
        break;
    case ArrayEnding:
        if (FixturePainter* painter = m.fixturePainter)
            painter->moveTo(at, modifiers);
        break;
    case FixtureSamplerEditing:
        if (FixtureSamplerEditor* sampler = m.fixtureSamplerEditor)
            sampler->renderer()->mouseMoved(event);
        updateCursor();
        break;
    // Placing and moving share the hover preview. They differ in how they end: placing happens at
    // the press in leftButtonPressed, moving at the release through endItemPress.
    case ScenePainting:
    case SceneMoving:
        if (ScenePainter* painter = m.scenePainter)
            painter->hover(at, modifiers);
        break;
    case StationPainting:
    case StationMoving:
        if (StationPainter* painter = m.stationPainter)
            painter->hover(at, modifiers);
        break;
    case SpacePressed: {
        ZelvoSelectionManager* selection = m.editing.selectionManager();
        SpaceEditor* editor = m.spaceEditor;
        if (!selection || !editor || !isDragging(event))
            break;
        const bitvector& spaces = selection->selection(INPUT_SPACE_ARRAY);
        // Only siblings move together: their positions are all in the one parent.
        Archive::ObjectId parent = Archive::INVALID_OBJECT;
        // The first selected space sets the parent and each later one must match it. With spaces 3
        // and 5 under parent 1 and space 9 under parent 2, 3 and 5 pass and 9 ends the loop with
        // siblings false. The mode then stays SpacePressed, and the release ends it as a click. A
        // space not found in the archive counts as having the invalid parent.
        bool first = true;
        bool siblings = true;
        for (size_t id = spaces.find_first(); id != bitvector::npos && siblings; id = spaces.find_next(id)) {
            const auto space = Archive::get<Space>(Archive::ObjectId(id));
            const Archive::ObjectId own = space ? space->parentSpaceId() : Archive::INVALID_OBJECT;
            siblings = first || own == parent;
            parent = own;
            first = false;
        }
        if (!siblings)
            break;
        // The editor gets a copy, so whatever it does to the set leaves the selection alone. The
        // move starts from where the button went down, not from the current point, so the distance
        // spent on recognising the drag is not lost.
        SpaceSet moved = spaces;
        editor->startMove(moved, event->buttonDownScenePos(Qt::LeftButton));
        // The editor may decline to start. The mode follows only when it says it is moving,
        // otherwise later moves would update a move that does not exist.
        if (editor->isMoving())
            setMode(SpaceMoving);
        break;
    }
    case SpaceMoving:
        if (SpaceEditor* editor = m.spaceEditor)
            editor->updateMove(at, modifiers);
        updateCursor();
        break;
    case HandleDragging:
        if (m_activeEditHandle)
            m_activeEditHandle->dragTo(at, modifiers, *m.items.geometryCache, ::viewScale(event));
        updateCursor();
        break;
    case ScenePressed:
        if (isDragging(event) && m_pressedSceneItem) {
            // Ctrl means copy: the original then stays where it is and keeps its full strength.
            // Without Ctrl it is dimmed, as it is about to leave its place. followCopyModifier
            // keeps this up to date when Ctrl changes during the drag.
            m_pressedSceneItem->setDimmed(!(modifiers & Qt::ControlModifier));
            beginSceneMove(event->buttonDownScenePos(Qt::LeftButton), modifiers);
        }
        break;
    case StationPressed:
        if (isDragging(event) && m_pressedStationItem) {
            m_pressedStationItem->setDimmed(!(modifiers & Qt::ControlModifier));
            beginStationMove(event->buttonDownScenePos(Qt::LeftButton), modifiers);
        }
        break;
    case SpacePainterIdle:
    case SpacePainting:
        if (SpacePainter* painter = spacePainter())
            painter->pointerMoved(event);
        break;
    case SpacePainterPressed:
        // No mode is set here; the change comes from the events the painter posts. The flush lets
        // them take effect before the next move, which could otherwise still find
        // SpacePainterPressed and start a second rectangle.
        if (isDragging(event)) {
            if (SpacePainter* painter = spacePainter()) {
                painter->startRectangle(event);
                flushMachine();
            }
        }
        break;
    case Idle:
    case VertexInsertHover:
        hoverTracking(event);
        break;
    default:
        break;
    }
}

void ZelvoPlanScene::startArrayFromPainter()
{
    // A drag from where a single fixture would go lays out an array of them from there.
    FixturePainter* painter = m.fixturePainter;
    ZelvoSelectionManager* selection = m.editing.selectionManager();
    // Three things stop the array and leave only a cursor update: no painter, no tracked position,
    // or no space to activate there. activateSpaceAt has to come before activeSpace() is read
    // below, since the array is laid out in the space it activates.
    const std::optional<QPointF> position = painter ? painter->trackedPosition() : std::nullopt;
    if (!position || !selection || !m_selectionHandler.activateSpaceAt(*position)) {
        updateCursor();
        return;
    }
    const auto spaceId = int32_t(selection->activeSpace());
    selection->clearSelection(INPUT_INSTANCE_ARRAY);
    // Made with the first array: it binds the one array model to itself, and it
    // follows the array painter states from before the first of them is entered.
    if (!m_arrayTool && m.arrayCreationToolPropertyModel)
        m_arrayTool = std::make_unique<ArrayCreationTool>(m.editing, m.workspace(),
                                                          m.fixturePainter, this);
    // The event is delivered before this call returns, so the tool is begun only after the machine
    // has handled the switch to the array painter. The event is posted even when there is no array
    // model, and then no tool is begun.
    postToMachine(new ActivateFixtureArrayPainterEvent());
    if (m_arrayTool)
        m_arrayTool->beginFromFixturePainter(spaceId);
}

void ZelvoPlanScene::fixtureDragMoved(QGraphicsSceneMouseEvent* event)
{
    if (!isDragging(event))
        return;
    const ZelvoSelectionManager* selection = m.editing.selectionManager();
    FixturePainter* painter = m.fixturePainter;
    // The item is looked up where the button went down, because the pointer has since travelled
    // the drag distance and may have left a small fixture.
    QGraphicsItem* pressed = itemAt(event->buttonDownScenePos(Qt::LeftButton), FixtureItem);
    if (painter && pressed && selection && selection->selection(INPUT_INSTANCE_ARRAY).any()) {
        // The drag runs its own event loop and returns when the drop is over; this scene
        // serves its drag and drop events meanwhile.
        setMode(FixtureDragging);
        painter->dragFromCanvas(pressed->scenePos(), this);
    }
    // Reached after the finished drag and also when none could start. Either way the press is used
    // up, so later moves with the button still held do not try again.
    setMode(Idle);
}

void ZelvoPlanScene::hoverTracking(QGraphicsSceneMouseEvent* event)
{
    if (ItemUnderMouse* hovered = m.items.itemUnderMouse) {
        // Edit handles are left out of these kinds and looked up separately below, so that a
        // handle does not hide the item it lies on from the hover display.
        QGraphicsItem* item = itemAt(event, SpaceItem | FixtureItem | SceneItem | StationItem);
        switch (kindOf(item)) {
        case SpaceItem:
            hovered->setSpace(Archive::ObjectId(static_cast<ZelvoPlanSpaceItem*>(item)->spaceId()));
            break;
        case SceneItem:
            hovered->setScene(Archive::ObjectId(static_cast<ZelvoPlanSceneItem*>(item)->sceneId()));
            break;
        case StationItem:
            hovered->setStation(Archive::ObjectId(static_cast<ZelvoPlanStationItem*>(item)->stationId()));
            break;
        case FixtureItem:
            // This passes the fixture's id, whereas the double click and the selection work with
            // the instance id. Keep the two apart when changing either.
            hovered->setFixture(Archive::ObjectId(static_cast<ZelvoPlanFixtureItem*>(item)->fixtureId()));
            break;
        default:
            hovered->clear();
            break;
        }
    }
    // Null when the pointer is on no handle. Only Idle and VertexInsertHover come through here, so
    // a handle that is being dragged is never replaced by one the pointer passes over.
    m_activeEditHandle = handleOfGraphic(itemAt(event, EditHandleItem));
    updateCursor();
    // The pointer switches the canvas back and forth between Idle and VertexInsertHover. The mode
    // is compared first, so that moving along one edge sets it once and not at each move.
    const bool onEdge = hoverAddVertex(event);
    if (onEdge && interactionMode() != VertexInsertHover)
        setMode(VertexInsertHover);
    else if (!onEdge && interactionMode() == VertexInsertHover)
        setMode(Idle);
}

void ZelvoPlanScene::beginSceneMove(const QPointF& scenePos, Qt::KeyboardModifiers modifiers)
{
    ScenePainter* painter = m.scenePainter;
    const ZelvoSelectionManager* selection = m.editing.selectionManager();
    const size_t first = selection ? selection->selection(INPUT_SCENE_ARRAY).find_first() : bitvector::npos;
    // npos stands both for an empty selection and for a missing selection manager. Returning here
    // leaves the mode at ScenePressed, so the next move tries again and a release still clears the
    // pressed item.
    if (!painter || first == bitvector::npos)
        return;
    setMode(SceneMoving);
    m_dragCursorShape = (modifiers & Qt::ControlModifier) ? Qt::DragCopyCursor : Qt::DragMoveCursor;
    painter->startMoving(Archive::ObjectId(first), scenePos, modifiers);
    updateCursor();
}

void ZelvoPlanScene::beginStationMove(const QPointF& scenePos, Qt::KeyboardModifiers modifiers)
{
    StationPainter* painter = m.stationPainter;
    const ZelvoSelectionManager* selection = m.editing.selectionManager();
    const size_t first = selection ? selection->selection(INPUT_STATION_ARRAY).find_first() : bitvector::npos;
    if (!painter || first == bitvector::npos)
        return;
    // The steps are those of beginSceneMove, on the station selection. The cursor shape chosen
    // here holds for the start only; followCopyModifier changes it when Ctrl goes down or up
    // later.
    setMode(StationMoving);
    m_dragCursorShape = (modifiers & Qt::ControlModifier) ? Qt::DragCopyCursor : Qt::DragMoveCursor;
    painter->startMoving(Archive::ObjectId(first), scenePos, modifiers);
    updateCursor();
}

// --- Releases ---------------------------------------------------------------------------------

void ZelvoPlanScene::mouseReleased(QGraphicsSceneMouseEvent* event)
{
    // Told before the button is tested, so it hears of the release of any button and in any mode.
    m_selectionHandler.mouseRelease();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->scenePos();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (interactionMode()) {
    case FixturePainting:
        if (FixturePainter* painter = m.fixturePainter) {
            painter->drop();
            flushMachine();
        }
        updateCursor();
        break;
    case FixturePressed:
    case SpacePressed:
        // The press never went the drag distance, so it ends as a click: the selection made at the
        // press stands and nothing has moved.
        setMode(Idle);
        break;
    case ArrayPainting:
        if (m_arrayTool)
            m_arrayTool->mouseReleased(event);
        break;
    case ArrayEnding:
        postToMachine(new CompleteArrayPaintingEvent());
        break;
    case FixtureSamplerEditing:
        if (FixtureSamplerEditor* sampler = m.fixtureSamplerEditor)
            sampler->renderer()->mouseReleased(event);
        updateCursor();
        break;
    case SpaceMoving:
        if (SpaceEditor* editor = m.spaceEditor)
            editor->finishMove(at, modifiers);
        setMode(Idle);
        break;
    case HandleDragging:
        if (ZelvoPlanSpaceEditHandle* handle = m_activeEditHandle) {
            // Cleared before the drag is finished, so that nothing finishDrag sets off, such as a
            // change pushed to the undo manager, still finds this handle active.
            m_activeEditHandle = nullptr;
            handle->finishDrag(at, modifiers, *m.editing.undoManager(), *m.items.geometryCache, ::viewScale(event));
        }
        setMode(Idle);
        break;
    case ScenePressed:
    case SceneMoving:
        // The mode is read here, before Idle is set, because it is the only record of whether the
        // press became a move.
        endItemPress(interactionMode() == SceneMoving, m.scenePainter, m_pressedSceneItem, at, modifiers);
        setMode(Idle);
        break;
    case StationPressed:
    case StationMoving:
        endItemPress(interactionMode() == StationMoving, m.stationPainter, m_pressedStationItem, at,
                     modifiers);
        setMode(Idle);
        break;
    case SpacePainterPressed:
        // Set before the painter starts. The painter's events may change the mode when they are
        // flushed, and setting it afterwards would overwrite that.
        setMode(SpacePainterIdle);
        if (SpacePainter* painter = spacePainter()) {
            painter->startFreeformSpace(event);
            flushMachine();
        }
        break;
    case SpacePainting:
        if (SpacePainter* painter = spacePainter()) {
            painter->buttonReleased(event);
            flushMachine();
        }
        break;
    default:
        break;
    }
}

void ZelvoPlanScene::postToMachine(QEvent* event)
{
    // The event must come from new and must not be touched after the call. The machine takes it
    // over, and without a machine it is deleted here, so callers can pass a new event without
    // checking for one.
    if (ZelvoStateMachine* machine = m.editing.stateMachine()) {
        machine->postEvent(event);
        ZelvoStateMachine::flushQueuedCalls(machine);
    } else {
        delete event;
    }
}

void ZelvoPlanScene::flushMachine()
{
    // The painters post their editor events; the next input finds them taken effect.
    if (ZelvoStateMachine* machine = m.editing.stateMachine())
        ZelvoStateMachine::flushQueuedCalls(machine);
}

// --- Keys -------------------------------------------------------------------------------------

void ZelvoPlanScene::followCopyModifier(const QKeyEvent* event)
{
    // The pressed item shows at full strength while the release would copy it. Platforms
    // differ in whether the Ctrl key's own event counts Ctrl as held, so its press and
    // release say it by their type.
    const bool copying = event->key() == Qt::Key_Control ? event->type() == QEvent::KeyPress
                                                         : bool(event->modifiers() & Qt::ControlModifier);
    switch (interactionMode()) {
    case ScenePressed:
    case SceneMoving:
        if (m_pressedSceneItem)
            m_pressedSceneItem->setDimmed(!copying);
        break;
    case StationPressed:
    case StationMoving:
        if (m_pressedStationItem)
            m_pressedStationItem->setDimmed(!copying);
        break;
    default:
        return;
    }
    // Before the move begins only the dimming follows Ctrl. The cursor joins in once the item is
    // moving, since beginSceneMove and beginStationMove choose its first shape themselves.
    if (interactionMode() == SceneMoving || interactionMode() == StationMoving) {
        m_dragCursorShape = copying ? Qt::DragCopyCursor : Qt::DragMoveCursor;
        updateCursor();
    }
}

void ZelvoPlanScene::keyPressEvent(QKeyEvent* event)
{
    // Starts as ignored, so that a key nobody uses can go on to the window around the canvas; the
    // branches below accept what they use.
    event->ignore();
    followCopyModifier(event);
    if (event->key() == Qt::Key_Escape) {
        // A running interaction is cancelled first, and only when there is none does Escape end
        // the drawing of a space. Unlike the Delete branch this one does not return, so the base
        // class also sees the key.
        if (cancelInteraction()) {
            event->accept();
        } else if (interactionMode() == SpacePainting) {
            // The drawing ends here, also where the view has no main window around it to
            // take the key; accepted, so that the window does not leave a second level.
            if (ZelvoStateMachine* machine = m.editing.stateMachine()) {
                machine->postExitCurrentMode();
                flushMachine();
            }
            event->accept();
        }
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (interactionMode() == SpacePainting) {
            // A step of the drawing goes back, never the fixtures.
            if (SpacePainter* painter = spacePainter()) {
                painter->undoLastStep();
                flushMachine();
            }
            event->accept();
            return;
        }
        // When nothing was removed, because no fixture is selected or the action is disabled, the
        // key goes on to the base class like any other.
        if (removeSelectedFixtures()) {
            event->accept();
            return;
        }
    }
    PlanScene::keyPressEvent(event);
}

bool ZelvoPlanScene::removeSelectedFixtures()
{
    const ZelvoSelectionManager* selection = m.editing.selectionManager();
    if (!selection || !m.removeFixturesFromCanvas || selection->selection(INPUT_INSTANCE_ARRAY).none())
        return false;
    QAction* remove = m.removeFixturesFromCanvas();
    // Going through the action rather than a command of its own means that the key obeys the same
    // enabled state as the action does elsewhere.
    if (!remove || !remove->isEnabled())
        return false;
    remove->trigger();
    return true;
}

void ZelvoPlanScene::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
    followCopyModifier(event);
    PlanScene::keyReleaseEvent(event);
}

bool ZelvoPlanScene::contextMenuRequested(QGraphicsSceneContextMenuEvent*)
{
    // Item menus open only on an idle canvas.
    return interactionMode() != Idle;
}

// --- The pointer entering and leaving a view -------------------------------------------------

bool ZelvoPlanScene::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Caught here and not in keyPressEvent, because QGraphicsScene::event may itself use Tab
        // to move the focus between items before any key handler runs.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // Taken in every mode, so that the keyboard focus never leaves the canvas by it.
            if (interactionMode() == Idle) {
                if (key == Qt::Key_Tab)
                    m_selectionHandler.selectNext();
                else
                    m_selectionHandler.selectPrevious();
            }
            event->accept();
            return true;
        }
    }
    if (event->type() == GraphicsSceneEnterEvent::eventType()) {
        const QPointF at = static_cast<GraphicsSceneEnterEvent*>(event)->enterPosition;
        // The enter event brings a position but no modifiers, so they are asked of the
        // application. The preview can then appear as the pointer comes in, without waiting for
        // the first move.
        const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
        switch (interactionMode()) {
        case FixturePainting:
            if (FixturePainter* painter = m.fixturePainter)
                painter->moveTo(at, modifiers);
            break;
        case ScenePainting:
        case SceneMoving:
            if (ScenePainter* painter = m.scenePainter)
                painter->hover(at, modifiers);
            break;
        case StationPainting:
        case StationMoving:
            if (StationPainter* painter = m.stationPainter)
                painter->hover(at, modifiers);
            break;
        default:
            break;
        }
        updateCursor();
    } else if (event->type() == GraphicsSceneLeaveEvent::eventType()) {
        // Nothing the pointer drew stays behind when it leaves the canvas.
        if (interactionMode() == ArrayPainting && m_arrayTool)
            m_arrayTool->pointerLeft();
        if (interactionMode() == FixtureSamplerEditing) {
            if (FixtureSamplerEditor* sampler = m.fixtureSamplerEditor)
                sampler->renderer()->pointerLeft();
            updateCursor();
        }
        // The painters are told in every mode, not just in their own, so a preview left over from
        // a mode that has just ended is hidden too.
        if (FixturePainter* painter = m.fixturePainter)
            painter->setInsideScene(false);
        if (ScenePainter* painter = m.scenePainter)
            painter->setPreviewVisible(false);
        if (StationPainter* painter = m.stationPainter)
            painter->setPreviewVisible(false);
        if (SpaceEditor* editor = m.spaceEditor)
            editor->hideVertexMarker();
        if (SpacePainter* painter = spacePainter())
            painter->pointerLeft();
        if (ItemUnderMouse* hovered = m.items.itemUnderMouse)
            hovered->clear();
    }
    return PlanScene::event(event);
}

// --- Drag and drop ----------------------------------------------------------------------------

void ZelvoPlanScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    event->ignore();
    const QMimeData* data = event->mimeData();
    const char* accepted = nullptr;
    switch (interactionMode()) {
    case FixturePainting:
        accepted = ZelvoMimeTypes::FixtureType;
        break;
    case FixtureDragging:
        accepted = ZelvoMimeTypes::FixtureInstanceSelection;
        break;
    case ScenePainting:
        accepted = ZelvoMimeTypes::SceneType;
        break;
    case StationPainting:
        accepted = ZelvoMimeTypes::StationType;
        break;
    default:
        break;
    }
    // Each mode takes one format only: in ScenePainting a drag carrying a fixture is refused, and
    // in Idle `accepted` stays null and every drag is.
    if (data && accepted && data->hasFormat(QString::fromLatin1(accepted)))
        event->accept();
}

void ZelvoPlanScene::fixtureDropMoved(QGraphicsSceneDragDropEvent* event)
{
    FixturePainter* painter = m.fixturePainter;
    if (!painter) {
        event->ignore();
        return;
    }
    // The painter is moved first, because the action it reports is then the one for the new spot.
    // 1 shows as a copy, 2 as a move, and anything else refuses the drop there.
    painter->moveTo(event->scenePos(), event->modifiers());
    switch (painter->dropAction()) {
    case 1:
        event->setDropAction(Qt::CopyAction);
        event->accept();
        break;
    case 2:
        event->setDropAction(Qt::MoveAction);
        event->accept();
        break;
    default:
        event->ignore();
        break;
    }
}

void ZelvoPlanScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    if (interactionMode() == FixturePainting || interactionMode() == FixtureDragging) {
        fixtureDropMoved(event);
        return;
    }
    // The casts give both branches the common base type that the conditional needs. SceneMoving
    // and StationMoving are not among these modes, since those moves run on plain mouse events and
    // end in mouseReleased.
    ItemPainter* painter = interactionMode() == ScenePainting     ? static_cast<ItemPainter*>(m.scenePainter)
                           : interactionMode() == StationPainting ? static_cast<ItemPainter*>(m.stationPainter)
                                                                  : nullptr;
    if (!painter) {
        event->ignore();
        return;
    }
    painter->hover(event->scenePos(), event->modifiers());
    // Judged afresh at each move, after the hover has updated the painter, so the drag can be
    // refused between two spaces and accepted again over the next.
    event->setAccepted(painter->isOverSpace());
}

void ZelvoPlanScene::dragLeaveEvent(QGraphicsSceneDragDropEvent* event)
{
    if (FixturePainter* painter = m.fixturePainter)
        painter->setInsideScene(false);
    if (ScenePainter* painter = m.scenePainter)
        painter->setPreviewVisible(false);
    if (StationPainter* painter = m.stationPainter)
        painter->setPreviewVisible(false);
    event->accept();
}

void ZelvoPlanScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    event->ignore();
    if (interactionMode() == FixturePainting || interactionMode() == FixtureDragging) {
        if (FixturePainter* painter = m.fixturePainter) {
            // Read before drop(), which may reset the painter's state. The result is reported back
            // through the event, so that the side which started the drag learns whether it was a
            // move or a copy.
            const int action = painter->dropAction();
            painter->drop();
            event->setDropAction(action == 2 ? Qt::MoveAction : Qt::CopyAction);
            event->accept();
        }
        return;
    }
    ItemPainter* painter = interactionMode() == ScenePainting     ? static_cast<ItemPainter*>(m.scenePainter)
                           : interactionMode() == StationPainting ? static_cast<ItemPainter*>(m.stationPainter)
                                                                  : nullptr;
    if (!painter)
        return;
    painter->place(event->scenePos(), event->modifiers());
    event->accept();
}

// --- Drawing ----------------------------------------------------------------------------------

void ZelvoPlanScene::drawBackgroundAboveGrid(QPainter* painter, const QRectF&)
{
    // The same painter goes on to draw the rest of the scene, so its pen and brush are put back
    // afterwards. The outline's pen width of 0 is cosmetic: one pixel wide at any zoom.
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    painter->setPen(QPen(outlineColour(), 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(sceneRect());
    painter->setPen(pen);
    painter->setBrush(brush);
}

void ZelvoPlanScene::drawForeground(QPainter* painter, const QRectF& exposed)
{
    // The repaint that follows live feedback counts towards the feedback's share of the GUI
    // thread.
    if (PlanFeedback* feedback = m.items.planFeedback)
        feedback->addGuiWork(paintElapsed());
    // The base class draws first, so the array tool and the sampler paint on top of it.
    PlanScene::drawForeground(painter, exposed);
    switch (interactionMode()) {
    case FixturePainting:
    case ArrayPainting:
        if (m_arrayTool) {
            // The tool is given the scale while single fixtures are painted as well, although it
            // draws only in ArrayPainting, so it already knows the zoom when a drag starts the
            // next array. A view at double size gives 2.
            m_arrayTool->setViewScale(QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform()));
            if (interactionMode() == ArrayPainting)
                m_arrayTool->paint(painter, palette());
        }
        break;
    case FixtureSamplerEditing:
        if (FixtureSamplerEditor* sampler = m.fixtureSamplerEditor)
            sampler->renderer()->paint(painter, exposed);
        break;
    default:
        break;
    }
}

// --- Nudging ----------------------------------------------------------------------------------

double ZelvoPlanScene::nudgeStep(Qt::KeyboardModifiers modifiers) const
{
    // Only the horizontal spacing is used. With a visible grid of 500 by 250 the step is 500; with
    // Shift held, or no grid, a project in feet gives 25.4, one inch in millimetres. Without a
    // length strategy the unit counts as millimetres.
    if (gridStyle() != NoGrid && !(modifiers & Qt::ShiftModifier))
        return gridSpacing().x();
    const ZelvoLengthStrategy* lengths = m.lengthStrategy;
    switch (lengths ? lengths->unit() : Korvel::LengthUnit::Millimeters) {
    case Korvel::LengthUnit::Millimeters:
        return 1.0;
    case Korvel::LengthUnit::Feet:
    case Korvel::LengthUnit::Inches:
        return 25.4;
    default:
        return 10.0;
    }
}

QPointF ZelvoPlanScene::step(Qt::KeyboardModifiers modifiers)
{
    const double unit = nudgeStep(modifiers);
    // Tests the same condition as nudgeStep, but keeps the two axes apart: a 500 by 250 grid gives
    // (500, 250), where nudgeStep gives 500 alone. The two conditions have to change together.
    if (gridStyle() != NoGrid && !(modifiers & Qt::ShiftModifier))
        return QPointF(gridSpacing());
    return QPointF(unit, unit);
}

bool ZelvoPlanScene::nudgeSelection(const QPointF& offset)
{
    const ZelvoSelectionManager* selection = m.editing.selectionManager();
    UndoManager* undo = m.editing.undoManager();
    // Outside the Select state the arrow keys must not push items that a painter or editor is
    // working on. Below, the first non-empty kind wins: with three fixtures and one scene
    // selected, only the fixtures move.
    if (!selection || !undo || !(m.editing.stateMachine() && m.editing.stateMachine()->select() && m.editing.stateMachine()->select()->active()))
        return false;
    // Spaces are never nudged: their outlines are edited, not pushed about by keys.
    if (const bitvector& instances = selection->selection(INPUT_INSTANCE_ARRAY); instances.any())
        undo->push(new OffsetFixtureInstancePositionCommand(instances, offset));
    else if (const bitvector& scenes = selection->selection(INPUT_SCENE_ARRAY); scenes.any())
        undo->push(new OffsetScenePositionCommand(scenes, offset));
    else if (const bitvector& stations = selection->selection(INPUT_STATION_ARRAY); stations.any())
        undo->push(new OffsetStationPositionCommand(stations, offset));
    else
        return false;
    return true;
}
