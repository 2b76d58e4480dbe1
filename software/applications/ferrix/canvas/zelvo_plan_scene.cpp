/*
 * Keeps the canvas in step with the project and turns the editor's state into canvas modes.
 * loadProject clears the canvas and builds items through four stores, the change handlers then
 * add, update and remove single items, and afterEdit has to follow them to finish space
 * attachments and removals. States of the state machine set the interaction mode, which in turn
 * decides cursor, pending selection and view updates. Tools find items by id or by position;
 * position lookups use an item index that is invalidated whenever an item's placement may have
 * changed.
 */
#include "canvas/zelvo_plan_scene.h"

#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtGui/QAction>
#include <QtStateMachine/QAbstractState>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>

#include "appengine/scene_editor.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_preferences.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "canvas/fixture_order_items.h"
#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_meta_data.h"
#include "groups/space.h"
#include "io/working_folder.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "korvel_widgets/canvas/plan_scene_events.h"
#include "korvel_widgets/state/korvel_state.h"
#include "output/background_element.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/layout.h"
#include "plan_tools/array_creation_tool.h"
#include "plan_tools/fixture_painter.h"
#include "plan_tools/fixture_sampler_editor.h"
#include "plan_tools/fixture_sampler_renderer.h"
#include "canvas/scene_painter.h"
#include "canvas/space_editor.h"
#include "canvas/station_painter.h"
#include "appengine/plan/geometry_cache.h"
#include "project/pellix_project_resource_manager.h"
#include "ru_dev/plan/plan_feedback.h"
#include "ru_dev/plan/plan_fixture_layer.h"
#include "ru_dev/plan/plan_fixture_renderer.h"
#include "scenes/scene.h"
#include "stations/station.h"
#include "appengine/style/zelvo_style.h"

Q_LOGGING_CATEGORY(zelvoPlanSceneLog, "zelvo.canvas")

namespace {

// These ids choose the store in updateItemMask and tell the selection handler which kind of object
// has gone.
constexpr Archive::ArrayId CANVAS_FIXTURE_INSTANCES = 4;
constexpr Archive::ArrayId CANVAS_SPACES = 45;
constexpr Archive::ArrayId CANVAS_SCENES = 48;
constexpr Archive::ArrayId CANVAS_STATIONS = 50;
constexpr Archive::ArrayId CANVAS_BACKGROUND_ELEMENTS = 51;
// Starting size of the bit set in onFixturesChanged, with room for instance ids 0 to 3999.
constexpr size_t CANVAS_INSTANCE_LIMIT = 4000;

long roundAway(double value)
{
    // Halves go away from zero, whatever the floating point rounding mode: 2.5 gives 3 and -2.5
    // gives -3.
    return std::lround(value);
}

void canvasSetBit(bitvector& set, size_t id)
{
    // Grows the set just far enough: setting bit 12 in a set of 10 bits makes it 13 long.
    if (id >= set.size())
        set.resize(id + 1);
    set.set(id);
}

bool canvasTestBit(const bitvector& set, int64_t id)
{
    // Takes a signed id, so the -1 of an item that lies in no space is simply not in the set, as
    // is an id beyond its end.
    return id >= 0 && size_t(id) < set.size() && set.test(size_t(id));
}

// What the selection handler needs before the stores exist; the provider is the scene.
ZelvoPlanItemProvider* asProvider(ZelvoPlanScene* scene)
{
    // The conversion is valid in the constructor's initialiser list because the base classes are
    // complete by then.
    return scene;
}

} // namespace

// The later initialisers read m and not the parameter, which is empty once it has been moved from,
// so m has to be initialised before the selection handler and the stores.
ZelvoPlanScene::ZelvoPlanScene(Members members, QObject* parent)
    : PlanScene(parent)
    , m(std::move(members))
    , m_selectionHandler(m.editing.selectionManager(), m.editing.sceneEditor(), m.fixtureOrderEditor,
                         m.contextManager, asProvider(this))
    , m_fixtureStore(m.items)
    , m_sceneStore(m.items, m.sceneStateMonitor)
    , m_spaceStore(m.items)
    , m_stationStore(m.items)
{
    // The order items get a function and not a list of items, so an instance is looked up when it
    // is needed and may have come or gone since.
    m_fixtureOrderItems = std::make_unique<FixtureOrderItems>(
        this, [this](uint32_t instanceId) -> QGraphicsItem* { return fixtureItem(int32_t(instanceId)); },
        m.fixtureOrderEditor);

    wireEditorStates();

    if (SpaceEditor* spaces = m.spaceEditor) {
        connect(spaces, &SpaceEditor::dragEnded, this, [this] {
            // Only the two modes of a space drag are ended here; a dragEnded that arrives in
            // another mode leaves that mode in force. cancelInteraction relies on this connection
            // for its return to Idle.
            if (interactionMode() == SpacePressed || interactionMode() == SpaceMoving)
                setMode(Idle);
        });
    }
    if (ItemUnderMouse* hovered = m.items.itemUnderMouse)
        connect(hovered, &ItemUnderMouse::changed, this, &ZelvoPlanScene::onHoveredItemChanged);
    if (PlanFeedback* feedback = m.items.planFeedback)
        connect(feedback, &PlanFeedback::feedbackChanged, this, [this] { m_fixtureStore.refreshFeedback(); });
    if (SceneEditor* editor = m.editing.sceneEditor())
        connect(editor, &SceneEditor::currentSceneChanged, this, [this] { onCurrentSceneChanged(); });
    if (ZelvoSelectionManager* selection = m.editing.selectionManager())
        connect(selection, &ZelvoSelectionManager::activeSpaceChanged, this,
                [this](Archive::ObjectId oldId, Archive::ObjectId newId) { m_spaceStore.showActiveSpace(oldId, newId); });

    if (PlanItemVisibilityMasks* masks = m.planItemVisibilityMasks) {
        // The signal reports later changes only, so the masks in force are fetched once by hand.
        // Background elements are not in the list because rebuildBackgroundLayers asks for their
        // mask itself.
        for (const Archive::ArrayId arrayId : {CANVAS_FIXTURE_INSTANCES, CANVAS_SCENES, CANVAS_SPACES, CANVAS_STATIONS})
            updateItemMask(arrayId);
        connect(masks, &PlanItemVisibilityMasks::itemMaskChanged, this, &ZelvoPlanScene::updateItemMask);
    }

    if (ZelvoPreferences* preferences = m.preferences) {
        // The action's present state is read before connecting, as toggled is sent on changes
        // only. Preferences without such an action leave snapping on.
        if (QAction* snap = preferences->action(ZelvoPreferences::SnapToGrid)) {
            setSnapToGridSpacing(snap->isChecked());
            connect(snap, &QAction::toggled, this, [this](bool on) { setSnapToGridSpacing(on); });
        } else {
            setSnapToGridSpacing(true);
        }
    }

    setRubberBandEnabled(true);
    setLiveSelection(true);
    // Without Qt's own index, its rectangle queries look through the items one by one. Lookups at
    // a point go through m_itemIndex instead.
    setItemIndexMethod(QGraphicsScene::NoIndex);
    setGridStyle(GridLines);

    m_compositor = std::make_shared<LayerCompositor>();
    setCompositor(m_compositor);

    // Every fixture item is painted by one layer that stands where the fixtures stand in the
    // stacking order.
    m_fixtureLayer = std::make_unique<PlanFixtureLayer>();
    // A fixture layer at another height than the fixture items would paint them above stations and
    // scenes, or below the spaces.
    m_fixtureLayer->setZValue(ZelvoPlanFixtureItem::Z_VALUE);
    m_fixtureStore.setLayer(m_fixtureLayer.get());
}

namespace {

QGraphicsItem* painterPreview(const ItemPainter* painter)
{
    // Null when there is no painter, which the destructor's loop skips like a painter without a
    // preview.
    return painter ? painter->previewItem() : nullptr;
}

} // namespace

ZelvoPlanScene::~ZelvoPlanScene()
{
    // The scene and station painters own their previews and outlive no canvas.
    // So do the space editor's vertex marker.
    QGraphicsItem* marker = m.spaceEditor ? m.spaceEditor->vertexMarker() : nullptr;
    for (QGraphicsItem* preview :
         {painterPreview(m.scenePainter), painterPreview(m.stationPainter), marker}) {
        // removeItem hands the item back to its owner. Left in the scene, the preview would be
        // deleted with it and its painter would hold a dead pointer. The scene is compared because
        // a preview may be in no scene at the moment.
        if (preview && preview->scene() == this)
            removeItem(preview);
    }
    // Its tool tips are items of this scene.
    m_arrayTool.reset();
    // Done here, while the stores and the item index still exist, because items report to both as
    // they are destroyed. The base class would delete leftover items only after those members are
    // gone.
    clear();
    // Owned here, never by the scene.
    if (m_fixtureLayer->scene() == this)
        removeItem(m_fixtureLayer.get());
}

// Ties the states of the editor to canvas modes, selection filters and feedback. Without a state
// machine the canvas keeps the mode it has.
void ZelvoPlanScene::wireEditorStates()
{
    ZelvoStateMachine* machine = m.editing.stateMachine();
    if (!machine)
        return;
    // States the machine does not offer are passed over, so the list below needs no null checks.
    // With the canvas as context, the connections end when it is destroyed.
    const auto onEnter = [this](QAbstractState* state, std::function<void()> action) {
        if (state)
            connect(state, &QAbstractState::entered, this, std::move(action));
    };
    const auto onExit = [this](QAbstractState* state, std::function<void()> action) {
        if (state)
            connect(state, &QAbstractState::exited, this, std::move(action));
    };
    onEnter(machine->select(), [this] { setMode(Idle); });
    onEnter(machine->singleFixturePainter(), [this] { setMode(FixturePainting); });
    onExit(machine->singleFixturePainter(), [this] { setMode(Idle); });
    // The array painter has no exit action here. Its mode is replaced by ArrayEnding, or by the
    // mode of the state entered next.
    onEnter(machine->fixtureArrayPainter(), [this] { setMode(ArrayPainting); });
    onEnter(machine->endingArrayPainterState(), [this] { setMode(ArrayEnding); });
    onEnter(machine->scenePainter(), [this] { setMode(ScenePainting); });
    onExit(machine->scenePainter(), [this] { setMode(Idle); });
    if (QAbstractState* spaceEdit = machine->spaceEditActive()) {
        // Direct, with the state as context; on the change of its active flag, which the
        // handles read and which Qt sets only after it has announced the entry.
        connect(spaceEdit, &QAbstractState::activeChanged, spaceEdit, [this] { m_spaceStore.updateHandleVisibility(); });
    }
    onEnter(machine->spacePainter(), [this] { setMode(SpacePainterIdle); });
    onExit(machine->spacePainter(), [this] { setMode(Idle); });
    // Leaving a shape falls back to SpacePainterIdle, and spacePainter's own exit leads on to
    // Idle. Qt leaves inner states before outer ones, so for nested states the modes follow in
    // that order and Idle comes last.
    for (QAbstractState* drawing : {static_cast<QAbstractState*>(machine->rectangleSpacePainter()),
                                    static_cast<QAbstractState*>(machine->freeformSpacePainter())}) {
        onEnter(drawing, [this] { setMode(SpacePainting); });
        onExit(drawing, [this] { setMode(SpacePainterIdle); });
    }
    onEnter(machine->stationPainter(), [this] { setMode(StationPainting); });
    onExit(machine->stationPainter(), [this] { setMode(Idle); });
    onEnter(machine->editFixtureOrder(), [this] {
        // The numbers here are ItemKind masks: 3 is SpaceItem + FixtureItem, and 31 is 1 + 2 + 4 +
        // 8 + 16, all five kinds.
        m_selectionHandler.setSelectableKinds(3);
        m_fixtureOrderItems->show();
    });
    onExit(machine->editFixtureOrder(), [this] {
        m_fixtureOrderItems->hide();
        m_selectionHandler.setSelectableKinds(31);
    });
    // This reaches the items that exist on entry. A fixture item made later asks the same state in
    // its updateLiveState.
    onEnter(machine->projectSimulationActive(), [this] { m_fixtureStore.setFeedbackEnabled(true); });
    onExit(machine->projectSimulationActive(), [this] { m_fixtureStore.setFeedbackEnabled(false); });
    for (QAbstractState* sampler : {static_cast<QAbstractState*>(machine->editSceneFixtureSampler()),
                                    static_cast<QAbstractState*>(machine->editSpaceFixtureSampler())}) {
        onEnter(sampler, [this] {
            setMode(FixtureSamplerEditing);
            // A mask of 0 lets nothing be selected while a sampler is edited; the exit restores
            // all kinds. The foreground is invalidated on both ways, so nothing of the other mode
            // stays on screen.
            m_selectionHandler.setSelectableKinds(0);
            invalidate(sceneRect(), ForegroundLayer);
        });
        onExit(sampler, [this] {
            setMode(Idle);
            m_selectionHandler.setSelectableKinds(31);
            invalidate(sceneRect(), ForegroundLayer);
        });
    }
}

// --- Project --------------------------------------------------------------------------------

void ZelvoPlanScene::loadProject()
{
    // Builds the whole canvas from the project. Spaces come first, as a tree below the root, then
    // fixture instances, scenes and stations. Objects for which a store returns no item are passed
    // over.
    m_itemIndex.invalidate();
    // Items that commits made before the activation got here are built again from the
    // project, in their tree.
    clear();
    const auto layout = Archive::get<Layout>(0);
    Layout fallback;
    if (!layout) {
        // A damaged project without its canvas still opens, on a canvas of the default size.
        qCWarning(zelvoPlanSceneLog) << "The project has no layout; the canvas takes the default size"
                                     << fallback.properties().size;
    }
    // With null for the old layout, applyLayout sets the scene rectangle without comparing;
    // clear() has just emptied it.
    applyLayout(nullptr, layout ? *layout : fallback);

    // The layout names its root space, and space 0 stands in when there is no layout or its value
    // is negative: -1 gives 0, 7 gives 7.
    const int32_t rootId = layout && layout->extraInt() >= 0 ? layout->extraInt() : 0;
    if (ZelvoPlanSpaceItem* root = m_spaceStore.createItem(Archive::get<Space>(Archive::ObjectId(rootId)))) {
        // The root goes into the scene before its tree is built, because nested items enter the
        // scene through their parent.
        addItem(root);
        createSpaceTree(rootId, root);
    }
    for (auto it = Archive::iterate<FixtureInstance>(); it.advance();) {
        if (ZelvoPlanFixtureItem* item = m_fixtureStore.createItem(Archive::get<FixtureInstance>(it.current().objectId())))
            addFixtureItem(item);
    }
    for (auto it = Archive::iterate<Scene>(); it.advance();) {
        if (ZelvoPlanSceneItem* item = m_sceneStore.createItem(Archive::get<Scene>(it.current().objectId())))
            addItem(item);
    }
    for (auto it = Archive::iterate<Station>(); it.advance();) {
        if (ZelvoPlanStationItem* item = m_stationStore.createItem(Archive::get<Station>(it.current().objectId())))
            addItem(item);
    }
}

// Builds the items of the spaces below one parent, depth first.
void ZelvoPlanScene::createSpaceTree(int32_t parentId, ZelvoPlanSpaceItem* parentItem)
{
    const bitvector children = UsageTracker::childSpaces(parentId, 0, false);
    for (size_t id = children.find_first(); id != bitvector::npos; id = children.find_next(id)) {
        // A space that already has an item is skipped. This also ends the recursion on circular
        // data: if 2 lists 5 and 5 lists 2 again, the second visit to 2 finds its item.
        if (m_spaceStore.item(uint32_t(id)))
            continue;
        ZelvoPlanSpaceItem* item = m_spaceStore.createItem(Archive::get<Space>(Archive::ObjectId(id)));
        if (!item)
            continue;
        // Taking a parent that is in the scene puts the item there too, so no addItem is needed.
        item->setParentItem(parentItem);
        createSpaceTree(int32_t(id), item);
    }
}

void ZelvoPlanScene::addFixtureItem(ZelvoPlanFixtureItem* item)
{
    // clear() takes the layer out of the scene, so the first fixture added afterwards brings it
    // back. A canvas without fixtures does without it.
    if (m_fixtureLayer->scene() != this)
        addItem(m_fixtureLayer.get());
    addItem(item);
}

// Empties the canvas for a new project and for the destructor. The order matters: pointers to
// items are dropped before the stores delete those items, and the fixture layer is taken out, not
// deleted, because the canvas owns it and uses it again.
void ZelvoPlanScene::clear()
{
    m_itemIndex.invalidate();
    m_pressedSceneItem = nullptr;
    m_pressedStationItem = nullptr;
    m_activeEditHandle = nullptr;
    m_fixtureStore.deleteAll();
    if (m_fixtureLayer->scene() == this)
        removeItem(m_fixtureLayer.get());
    m_sceneStore.deleteAll();
    m_stationStore.deleteAll();
    // The root takes its nested spaces with it.
    m_spaceStore.remove(0);
    // Takes the space items that did not hang below space 0, for instance when the layout names
    // another root.
    m_spaceStore.deleteAll();
    if (m_compositor)
        m_compositor->clear();
    m_backgroundLayers.clear();
    // With a null rectangle the scene goes by the extent of its items until applyLayout sets the
    // canvas size.
    setSceneRect(QRectF());
}

// --- Committed changes --------------------------------------------------------------------

void ZelvoPlanScene::onFixturesChanged(const Archive::ArrayChange<Fixture>& change)
{
    m_itemIndex.invalidate();
    bitvector instances(CANVAS_INSTANCE_LIMIT);
    // A change to a fixture shows in its placed instances, so their ids are gathered first. The
    // set holds an id once, and an instance is updated once however often it is reported.
    for (const auto& [before, after] : change.changed)
        UsageTracker::addInstancesOfFixture(int32_t(after.objectId()), instances);
    for (size_t id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
        ZelvoPlanFixtureItem* item = m_fixtureStore.item(uint32_t(id));
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id));
        // Instances without an item, or no longer in the project, are passed over.
        if (item && instance)
            item->updateInstance(*instance);
    }
}

void ZelvoPlanScene::onFixtureInstancesChanged(const Archive::ArrayChange<FixtureInstance>& change)
{
    m_itemIndex.invalidate();
    for (const auto& added : change.added) {
        if (ZelvoPlanFixtureItem* item = m_fixtureStore.createItem(added))
            addFixtureItem(item);
    }
    for (const auto& removed : change.removed) {
        m_fixtureStore.remove(removed.objectId());
        // Without this a selection gesture still under way could go on to select an instance that
        // no longer exists.
        m_selectionHandler.dropFromGesture(CANVAS_FIXTURE_INSTANCES, removed.objectId());
    }
    for (const auto& [before, after] : change.changed) {
        ZelvoPlanFixtureItem* item = m_fixtureStore.item(after.objectId());
        if (!item)
            continue;
        // An instance that now refers to another fixture is set up anew; otherwise updating the
        // existing item is enough.
        if (before->fixtureId == after->fixtureId)
            item->updateInstance(*after);
        else
            item->setFixtureInstance(*after);
    }
    if (!change.removed.empty())
        m_selectionHandler.clearPending();
    // The pointer may rest on an item this change has touched, so hover states are worked out
    // again without waiting for a mouse move.
    onHoveredItemChanged();
}

void ZelvoPlanScene::onLayoutChanged(const Archive::ArrayChange<Layout>& change)
{
    m_itemIndex.invalidate();
    if (change.changed.empty())
        return;
    // The canvas shows layout 0, the one loadProject reads; a change to another layout is ignored.
    const auto& [before, after] = change.changed.front();
    if (after.objectId() != 0)
        return;
    applyLayout(before.get(), *after);
}

void ZelvoPlanScene::onSpacesChanged(const Archive::ArrayChange<Space>& change)
{
    m_itemIndex.invalidate();
    for (const auto& added : change.added) {
        ZelvoPlanSpaceItem* item = m_spaceStore.createItem(added);
        if (!item)
            continue;
        // A space without a parent goes straight into the scene. The others are handed to the
        // store, which finishes attachments in afterEdit, so a child may be reported before its
        // parent.
        if (added->location.spaceId == Archive::INVALID_OBJECT)
            addItem(item);
        else
            m_spaceStore.attachToParent(item, int32_t(added->location.spaceId));
    }
    for (const auto& [before, after] : change.changed)
        updateSpaceItem(*before, *after);
    for (const auto& removed : change.removed) {
        // The handle belongs to the space that is going, so it is let go while its space item
        // still exists. The mode returns to Idle because there is nothing left to drag.
        if (m_activeEditHandle && m_activeEditHandle->spaceItem()->spaceId() == int32_t(removed.objectId())) {
            m_activeEditHandle = nullptr;
            setMode(Idle);
        }
    }
    // The items are only queued here; they are deleted by deleteRemoved in afterEdit.
    m_spaceStore.queueRemovals(change.removed);
    if (!change.removed.empty())
        m_selectionHandler.clearPending();
}

// Brings one space item up to date, then the objects whose place on the plan follows from the
// space.
void ZelvoPlanScene::updateSpaceItem(const Space& oldSpace, const Space& newSpace)
{
    ZelvoPlanSpaceItem* item = m_spaceStore.item(newSpace.objectId());
    if (!item)
        return;
    const bool reparented = oldSpace.location.spaceId != newSpace.location.spaceId;
    if (reparented)
        m_spaceStore.attachToParent(item, int32_t(newSpace.location.spaceId));
    item->updateFrom(oldSpace, newSpace);
    const SpaceSet self = singleSpaceSet(int32_t(newSpace.objectId()));
    // Objects store their location relative to a space, so a moved or reparented space moves them
    // on the plan although they themselves have not changed.
    if (reparented || oldSpace.location.position != newSpace.location.position)
        refreshItemsInSpaces(self);
    if (oldSpace.colour != newSpace.colour) {
        for (AbstractZelvoPlanItem* placed : query(self))
            placed->setSpaceColour(newSpace.colour);
    }
}

void ZelvoPlanScene::onScenesChanged(const Archive::ArrayChange<Scene>& change)
{
    m_itemIndex.invalidate();
    for (const auto& added : change.added) {
        if (ZelvoPlanSceneItem* item = m_sceneStore.createItem(added))
            addItem(item);
    }
    for (const auto& removed : change.removed) {
        ZelvoPlanSceneItem* item = m_sceneStore.item(removed.objectId());
        // Cancelled while the item still exists, because cancelInteraction undims the pressed
        // item. Removing it from the store first would leave that call with a dead pointer.
        if (item && item == m_pressedSceneItem)
            cancelInteraction();
        // Covers the modes in which cancelInteraction does nothing: the pointer must go before the
        // store deletes the item.
        if (item == m_pressedSceneItem)
            m_pressedSceneItem = nullptr;
        m_sceneStore.remove(removed.objectId());
        m_selectionHandler.dropFromGesture(CANVAS_SCENES, removed.objectId());
    }
    for (const auto& [before, after] : change.changed) {
        ZelvoPlanSceneItem* item = m_sceneStore.item(after.objectId());
        if (item && after->isPlayable()) {
            item->setFromScene(*after);
        } else if (item) {
            m_sceneStore.remove(after.objectId());
        } else if (ZelvoPlanSceneItem* created = m_sceneStore.createItem(after)) {
            // A scene that became playable gets its item now.
            addItem(created);
        }
    }
    if (!change.removed.empty())
        m_selectionHandler.clearPending();
}

void ZelvoPlanScene::onStationsChanged(const Archive::ArrayChange<Station>& change)
{
    m_itemIndex.invalidate();
    for (const auto& added : change.added) {
        if (ZelvoPlanStationItem* item = m_stationStore.createItem(added))
            addItem(item);
    }
    for (const auto& removed : change.removed) {
        ZelvoPlanStationItem* item = m_stationStore.item(removed.objectId());
        // As with scenes: cancel first, then forget the pointer, then remove the item.
        if (item && item == m_pressedStationItem)
            cancelInteraction();
        if (item == m_pressedStationItem)
            m_pressedStationItem = nullptr;
        m_stationStore.remove(removed.objectId());
        m_selectionHandler.dropFromGesture(CANVAS_STATIONS, removed.objectId());
    }
    for (const auto& [before, after] : change.changed) {
        if (ZelvoPlanStationItem* item = m_stationStore.item(after.objectId()))
            item->setFromStation(*after);
    }
    if (!change.removed.empty())
        m_selectionHandler.clearPending();
}

void ZelvoPlanScene::onBackgroundElementsChanged(const Archive::ArrayChange<BackgroundElement>& change)
{
    const ResourceManager* resources = nullptr;
    // The table is held in a local for the whole loop, since resources is a bare pointer into it.
    const auto table = Archive::get<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID);
    if (table)
        resources = table.get();
    for (const auto& [before, after] : change.changed) {
        // An element that is hidden by its mask or not listed in the layout has no layer and is
        // skipped; it is loaded when a rebuild gives it one.
        const auto found = m_backgroundLayers.find(after.objectId());
        if (found != m_backgroundLayers.end())
            loadBackgroundLayer(*found->second, *after, resources);
    }
}

void ZelvoPlanScene::afterEdit()
{
    m_itemIndex.invalidate();
    // Attachments come before deletions. Deleting a graphics item deletes its children, so a space
    // moved out of a removed parent has to be with its new parent by then.
    m_spaceStore.flushAttachments();
    m_spaceStore.deleteRemoved();
}

void ZelvoPlanScene::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    // Selecting thousands of fixtures repaints them together.
    const PlanFixtureLayer::RepaintBatch batch(*m_fixtureLayer);
    // The batch lives until this method returns and so covers all the repaints the handler asks
    // for directly.
    m_selectionHandler.handleSelectionChange(deselected, selected);
}

// --- Layout and theme -----------------------------------------------------------------------

void ZelvoPlanScene::applyLayout(const Layout* oldLayout, const Layout& newLayout)
{
    const LayoutProperties& properties = newLayout.properties();
    const QRectF newRect(QPointF(0, 0), QSizeF(properties.size));
    // No old layout means a first load. Later the rectangle is set only when the size differs.
    if (!oldLayout) {
        setSceneRect(newRect);
    } else if (oldLayout->properties().size != properties.size) {
        const QRectF oldRect(QPointF(0, 0), QSizeF(oldLayout->properties().size));
        setSceneRect(newRect);
        // The united rectangle covers what the old size showed as well: going from 1000 x 800 to
        // 800 x 1000 redraws 1000 x 1000, so no strip of the old background is left.
        invalidate(oldRect.united(newRect), BackgroundLayer);
    }
    if (properties.backgroundColour != m_backgroundColour) {
        m_backgroundColour = properties.backgroundColour;
        applyBackgroundColour();
    }
    rebuildBackgroundLayers(properties.backgroundElements);
    // The grid takes one spacing and one subdivision for both directions, the x values of the
    // layout.
    setGridSpacing(properties.gridSpacing.x());
    setGridSubdivisions(properties.gridSubdivisions.x());
    setGridStyle(properties.gridVisible ? GridLines : NoGrid);
    if (properties.gridColour != m_gridColour) {
        m_gridColour = properties.gridColour;
        applyGridColour();
    }
}

void ZelvoPlanScene::rebuildBackgroundLayers(const std::vector<uint32_t>& elementIds)
{
    // Existing layers are set aside and taken back by id, so that a change of order or visibility
    // does not load their images again.
    std::map<uint32_t, std::shared_ptr<ImageLayer>> old = std::move(m_backgroundLayers);
    m_backgroundLayers.clear();
    const auto table = Archive::get<PellixProjectResourceManager>(PellixProjectResourceManager::OBJECT_ID);
    const ResourceManager* resources = table ? table.get() : nullptr;
    PlanItemVisibilityMasks* masks = m.planItemVisibilityMasks;
    PlanItemMask* mask = masks ? masks->maskFor(CANVAS_BACKGROUND_ELEMENTS) : nullptr;
    std::shared_ptr<ImageLayer> placedBefore;
    // Runs from the last element to the first, placing each layer before the one handled just
    // before it. For 4, 7, 9 the layer of 9 is placed first, 7 goes before 9 and 4 before 7, so 4
    // is painted first and lies lowest.
    for (auto it = elementIds.rbegin(); it != elementIds.rend(); ++it) {
        const uint32_t id = *it;
        if (mask && !mask->isItemVisible(id))
            continue;
        // An id listed twice gets one layer. As the loop runs backwards, the last entry decides
        // its place: 4, 7, 4 is painted as 7, 4.
        if (m_backgroundLayers.count(id))
            continue;
        std::shared_ptr<ImageLayer> layer;
        const auto reused = old.find(id);
        if (reused != old.end()) {
            layer = reused->second;
            old.erase(reused);
        } else {
            const auto element = Archive::get<BackgroundElement>(id);
            if (!element)
                continue;
            layer = m_compositor->createImageLayer();
            layer->setFillMode(3);
            loadBackgroundLayer(*layer, *element, resources);
        }
        // The compositor paints first to last, so the layout's first element lies lowest.
        m_compositor->moveLayer(layer, placedBefore);
        placedBefore = layer;
        m_backgroundLayers[id] = layer;
    }
    // What is left was hidden by the mask or is no longer in the layout, and the compositor has to
    // let go of it.
    for (const auto& [id, layer] : old)
        m_compositor->removeLayer(layer);
}

void ZelvoPlanScene::loadBackgroundLayer(ImageLayer& layer, const BackgroundElement& element,
                                         const ResourceManager* resources)
{
    // Only files inside the project's resource folders are opened, whatever the stored
    // name says.
    const QString file = WorkingFolder::resourceName(resources, element.imageUuid());
    layer.loadImage(file, element.clipRect().toRect());
    // The size can be read only after loadImage. It is scaled and rounded to whole units: an image
    // of 1001 x 500 at scale 0.5 covers 501 x 250.
    const QSize image = layer.imageSize();
    const double scale = element.scale();
    layer.setRect(QRectF(element.position(),
                         QSizeF(double(roundAway(image.width() * scale)), double(roundAway(image.height() * scale)))));
}

void ZelvoPlanScene::applyBackgroundColour()
{
    // A stored 0 means the layout sets no colour and the theme's base colour is used. That is why
    // updateTheme runs this again although the stored value has not changed.
    setBackgroundColour(m_backgroundColour != 0 ? QColor::fromRgba(m_backgroundColour)
                                                : palette().color(QPalette::Base));
}

void ZelvoPlanScene::applyGridColour()
{
    setGridColour(m_gridColour != 0 ? QColor::fromRgba(m_gridColour)
                                    : palette().color(QPalette::Disabled, QPalette::Text));
}

void ZelvoPlanScene::updateTheme()
{
    setBackgroundBrush(palette().base());
    // Around the canvas the window's own colour: the theme leaves the bevel roles that the
    // plan scene would take by default unset.
    setOutsideBrush(palette().window());
    // Scene items ask for their renderer each time they paint and keep none, so the old renderers
    // can be replaced here.
    if (ScenePlanIcons* icons = m.items.scenePlanIcons)
        icons->load();
    PlanFixtureBrush::setHighlightColour(ZelvoStyle::colour(ZelvoStyle::Positive));
    applyBackgroundColour();
    applyGridColour();
    if (ZelvoPlanSpaceItem* root = m_spaceStore.item(0)) {
        const auto space = Archive::get<Space>(0);
        root->setColour(space ? space->colour : 0);
    }
}

// Hands the mask of one table to its store, once at the start and again on each change signal.
// Tables that have no items on the canvas fall through to the default and change nothing.
void ZelvoPlanScene::updateItemMask(Archive::ArrayId arrayId)
{
    m_itemIndex.invalidate();
    PlanItemVisibilityMasks* masks = m.planItemVisibilityMasks;
    if (!masks)
        return;
    PlanItemMask* mask = masks->maskFor(arrayId);
    switch (arrayId) {
    case CANVAS_FIXTURE_INSTANCES:
        m_fixtureStore.setMask(mask);
        break;
    case CANVAS_SCENES:
        m_sceneStore.setMask(mask);
        break;
    case CANVAS_SPACES:
        m_spaceStore.setMask(mask);
        break;
    case CANVAS_STATIONS:
        m_stationStore.setMask(mask);
        break;
    // Background layers have no store to filter them. A hidden element has no layer at all, so the
    // set is rebuilt; without a layout the empty list removes all layers.
    case CANVAS_BACKGROUND_ELEMENTS: {
        const auto layout = Archive::get<Layout>(0);
        rebuildBackgroundLayers(layout ? layout->properties().backgroundElements : std::vector<uint32_t>());
        break;
    }
    default:
        break;
    }
}

// --- Tools ----------------------------------------------------------------------------------

void ZelvoPlanScene::refreshSpaces(const SpaceSet& spaces)
{
    m_itemIndex.invalidate();
    // The space items are moved first, then the objects in these spaces, whose places are read
    // anew from the project.
    for (size_t id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id)) {
        if (ZelvoPlanSpaceItem* item = m_spaceStore.item(uint32_t(id)))
            item->refreshPosition();
    }
    refreshItemsInSpaces(spaces);
}

void ZelvoPlanScene::refreshItemsInSpaces(const SpaceSet& spaces)
{
    m_itemIndex.invalidate();
    // query also takes in the spaces nested below the given ones, so objects deeper down move
    // along.
    for (AbstractZelvoPlanItem* item : query(spaces))
        item->updatePosition();
}

void ZelvoPlanScene::fitItemInView(QGraphicsItem* item)
{
    if (!item)
        return;
    const QRectF rect = item->sceneBoundingRect();
    for (QGraphicsView* view : views()) {
        // sendEvent delivers at once and does not take the event over, so a local one is enough,
        // with a fresh one for each view.
        FitInViewRequestEvent request(rect);
        QCoreApplication::sendEvent(view, &request);
    }
}

void ZelvoPlanScene::fitSpaceInView(int32_t spaceId)
{
    // An id without an item gives null, which fitItemInView ignores.
    if (spaceId >= 0)
        fitItemInView(m_spaceStore.item(uint32_t(spaceId)));
}

// Ends the press or drag under way without committing it. The result tells the caller whether
// there was something to cancel; modes not listed here, such as a rubber band or a painter, are
// left running.
bool ZelvoPlanScene::cancelInteraction()
{
    switch (interactionMode()) {
    case HandleDragging:
    case VertexInsertHover:
        if (!m_activeEditHandle)
            return false;
        m_activeEditHandle->cancelDrag();
        // Dropped before the mode changes: updateCursor falls back on the active handle in Idle
        // and would go on showing the handle's cursor.
        m_activeEditHandle = nullptr;
        setMode(Idle);
        return true;
    case SpacePressed:
    case SpaceMoving:
        // The editor's dragEnded takes the canvas back to idle.
        return m.spaceEditor && m.spaceEditor->cancelMove();
    case SceneMoving:
    case ScenePressed:
        // The pressed item may already be gone, as onScenesChanged clears the pointer; the mode
        // still has to return to Idle.
        if (m_pressedSceneItem)
            m_pressedSceneItem->setDimmed(false);
        m_pressedSceneItem = nullptr;
        setMode(Idle);
        return true;
    case StationMoving:
    case StationPressed:
        if (m_pressedStationItem)
            m_pressedStationItem->setDimmed(false);
        m_pressedStationItem = nullptr;
        setMode(Idle);
        return true;
    default:
        return false;
    }
}

// Keeps selection, view updates and cursor in line with the mode. Starting a band drops a pending
// selection, and leaving one resets the gesture, so the next band starts from nothing.
void ZelvoPlanScene::interactionModeChanged(int oldMode, int newMode)
{
    if (newMode == RubberBand) {
        m_selectionHandler.clearPending();
    } else {
        if (oldMode == RubberBand)
            m_selectionHandler.resetGesture();
        switch (newMode) {
        case FixturePainting:
        case FixtureDragging:
        case StationPainting:
        case SpaceMoving:
        case SceneMoving:
        case StationMoving:
            m_selectionHandler.clearPending();
            break;
        default:
            break;
        }
    }
    const auto dragging = [](int mode) { return mode == FixtureDragging || mode == SceneMoving || mode == StationMoving; };
    // Acts only when a drag starts or ends: SceneMoving to StationMoving changes nothing,
    // ScenePressed to SceneMoving switches. During a drag the views repaint in full, afterwards
    // only the parts that changed.
    if (dragging(oldMode) != dragging(newMode)) {
        for (QGraphicsView* view : views())
            view->setViewportUpdateMode(dragging(newMode) ? QGraphicsView::FullViewportUpdate
                                                          : QGraphicsView::MinimalViewportUpdate);
    }
    updateCursor();
}

// Modes with a cursor of their own come first, then the active edit handle; the default cursor is
// what remains. Modes in the switch return, so a leftover handle cannot override them.
void ZelvoPlanScene::updateCursor()
{
    switch (interactionMode()) {
    case FixturePainting: {
        const FixturePainter* painter = m.fixturePainter;
        if (painter && painter->policy() && painter->dropAction() == 0)
            setCursor(QCursor(Qt::ForbiddenCursor));
        else
            unsetCursor();
        return;
    }
    case FixtureSamplerEditing: {
        const FixtureSamplerEditor* sampler = m.fixtureSamplerEditor;
        if (sampler && sampler->renderer())
            setCursor(sampler->renderer()->cursor());
        else
            unsetCursor();
        return;
    }
    case SpaceMoving: {
        const SpaceEditor* editor = m.spaceEditor;
        // A missing editor, or one that is not moving, counts as invalid and shows the forbidden
        // cursor.
        const bool valid = editor && editor->isMoving() && editor->isMoveValid();
        setCursor(QCursor(valid ? Qt::DragMoveCursor : Qt::ForbiddenCursor));
        return;
    }
    case SceneMoving:
    case StationMoving:
        setCursor(QCursor(Qt::CursorShape(m_dragCursorShape)));
        return;
    default:
        break;
    }
    // Reached in modes without a cursor of their own. A handle whose drag has made the shape
    // invalid shows the forbidden cursor until the shape is valid again.
    if (m_activeEditHandle) {
        if (m_activeEditHandle->isDragging() && !m_activeEditHandle->isShapeValid())
            setCursor(QCursor(Qt::ForbiddenCursor));
        else
            setCursor(m_activeEditHandle->cursor());
        return;
    }
    unsetCursor();
}

void ZelvoPlanScene::onCurrentSceneChanged()
{
    SceneEditor* editor = m.editing.sceneEditor();
    // A missing editor and an editor without a scene both give NO_SCENE_TYPE, so the editor is not
    // null once the branch below has returned.
    const uint8_t type = editor && editor->currentScene() ? editor->currentSceneType() : SceneEditor::NO_SCENE_TYPE;
    if (type == SceneEditor::NO_SCENE_TYPE) {
        m_selectionHandler.setSelectableKinds(31);
        m_fixtureStore.setFeedbackEnabled(false);
        return;
    }
    // Static and dynamic scenes leave spaces, fixtures and scenes selectable, 1 + 2 + 4 = 7. For a
    // timeline nothing is, as Timeline lies above Dynamic.
    m_selectionHandler.setSelectableKinds(type <= Scene::Dynamic ? 7 : 0);
    m_fixtureStore.setFeedbackForScene(*editor);
}

void ZelvoPlanScene::onHoveredItemChanged()
{
    // Scene and station items store no hover flag: isHovered asks ItemUnderMouse while painting,
    // so both the item left and the item entered need a repaint.
    m_fixtureStore.updateHoverStates();
    m_sceneStore.updateAll();
    m_stationStore.updateAll();
}

// --- Input handed to the selection --------------------------------------------------------

void ZelvoPlanScene::selectInRect(const QPointF& a, const QPointF& b, Qt::KeyboardModifiers modifiers, int phase)
{
    m_selectionHandler.onRubberBand(a, b, modifiers, phase);
}

// Select All is a band round the whole plan: it takes whatever a band takes in the mode in
// force, under the mode's selection filter.
void ZelvoPlanScene::selectAll()
{
    // One unit is added on every side, so items on the outer edge lie well inside the band and the
    // rectangle has an area even on an empty plan.
    const QRectF all = itemsBoundingRect().adjusted(-1, -1, 1, 1);
    // No mode change takes place here, so the reset that interactionModeChanged makes after a band
    // has to be done by hand, before and after.
    m_selectionHandler.resetGesture();
    m_selectionHandler.onRubberBand(all.topLeft(), all.bottomRight(), Qt::NoModifier, 0);
    m_selectionHandler.onRubberBand(all.topLeft(), all.bottomRight(), Qt::NoModifier, 1);
    m_selectionHandler.resetGesture();
}

// --- ZelvoPlanItemProvider ----------------------------------------------------------------

int ZelvoPlanScene::kindOf(const QGraphicsItem* item)
{
    // Turns an item into its ItemKind bit. The result 0 shares no bit with a mask, so unknown
    // items and null drop out of every search.
    if (!item)
        return 0;
    switch (item->type()) {
    case ZelvoPlanSpaceItem::Type:
        return SpaceItem;
    case ZelvoPlanFixtureItem::Type:
        // ZelvoPlanFixtureItem takes its Type from PlanFixture, so another PlanFixture reports the
        // same number. The cast tells the placed fixtures from those.
        return dynamic_cast<const ZelvoPlanFixtureItem*>(item) ? FixtureItem : 0;
    case ZelvoPlanSceneItem::Type:
        return SceneItem;
    case ZelvoPlanStationItem::Type:
        return StationItem;
    case ZelvoPlanSpaceEditHandle::Type:
        return EditHandleItem;
    default:
        return 0;
    }
}

PlanFixture* ZelvoPlanScene::fixtureItem(int32_t instanceId) const
{
    // Negative ids are caught before the conversion, which would turn -1 into 4294967295.
    return instanceId < 0 ? nullptr : m_fixtureStore.item(uint32_t(instanceId));
}

std::vector<PlanFixture*> ZelvoPlanScene::fixtureItems(const bitvector& ids) const
{
    const auto items = m_fixtureStore.itemsOf(ids);
    return std::vector<PlanFixture*>(items.begin(), items.end());
}

ZelvoPlanSceneItem* ZelvoPlanScene::sceneItem(int32_t sceneId) const
{
    return sceneId < 0 ? nullptr : m_sceneStore.item(uint32_t(sceneId));
}

std::vector<ZelvoPlanSceneItem*> ZelvoPlanScene::sceneItems(const bitvector& ids) const
{
    return m_sceneStore.itemsOf(ids);
}

QGraphicsItem* ZelvoPlanScene::spaceItem(int32_t spaceId) const
{
    return spaceId < 0 ? nullptr : m_spaceStore.item(uint32_t(spaceId));
}

std::vector<QGraphicsItem*> ZelvoPlanScene::spaceItems(const bitvector& ids) const
{
    const auto items = m_spaceStore.itemsOf(ids);
    return std::vector<QGraphicsItem*>(items.begin(), items.end());
}

ZelvoPlanStationItem* ZelvoPlanScene::stationItem(int32_t stationId) const
{
    return stationId < 0 ? nullptr : m_stationStore.item(uint32_t(stationId));
}

std::vector<ZelvoPlanStationItem*> ZelvoPlanScene::stationItems(const bitvector& ids) const
{
    return m_stationStore.itemsOf(ids);
}

std::vector<AbstractZelvoPlanItem*> ZelvoPlanScene::query(const bitvector& spaces) const
{
    // The result set is a copy, so that adding nested spaces does not disturb the loop over the
    // given ones.
    bitvector all = spaces;
    for (size_t id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id)) {
        const bitvector nested = UsageTracker::childSpaces(int32_t(id), 1, false);
        for (size_t child = nested.find_first(); child != bitvector::npos; child = nested.find_next(child))
            canvasSetBit(all, child);
    }
    std::vector<AbstractZelvoPlanItem*> result;
    // Fixtures, scenes and stations are compared by the space id they hold. An item in no space
    // has -1 and is left out, and the space items themselves are not part of the result.
    for (const auto& [id, item] : m_fixtureStore.items()) {
        if (item && canvasTestBit(all, item->spaceId()))
            result.push_back(item);
    }
    for (const auto& [id, item] : m_sceneStore.items()) {
        if (item && canvasTestBit(all, item->spaceId()))
            result.push_back(item);
    }
    for (const auto& [id, item] : m_stationStore.items()) {
        if (item && canvasTestBit(all, item->spaceId()))
            result.push_back(item);
    }
    return result;
}

QRectF ZelvoPlanScene::zoomToFitRect() const
{
    // Starts from the canvas itself, so the result is at least that large and grows only for
    // visible items that reach beyond it.
    QRectF rect = sceneRect();
    const auto unite = [&rect](const auto& items) {
        for (const auto& [id, item] : items) {
            if (item && item->graphicsItem()->isVisible())
                rect |= item->graphicsItem()->sceneBoundingRect();
        }
    };
    unite(m_fixtureStore.items());
    unite(m_sceneStore.items());
    unite(m_stationStore.items());
    return rect;
}

bool ZelvoPlanScene::isPreviewItem(const QGraphicsItem* item) const
{
    if (!item)
        return false;
    const FixturePainter* painter = m.fixturePainter;
    if (painter && painter->isPreviewItem(item))
        return true;
    const ScenePainter* scenes = m.scenePainter;
    const StationPainter* stations = m.stationPainter;
    const SpaceEditor* spaces = m.spaceEditor;
    // A space editor without a marker does no harm here, since item is not null at this point and
    // so cannot equal a null marker.
    return (scenes && scenes->isPreviewItem(item)) || (stations && stations->isPreviewItem(item)) ||
           (spaces && item == spaces->vertexMarker());
}

// Chooses among the items under a point. An object lying on a space wins over the space, even when
// the space comes earlier in the list; among spaces the highest order wins. With spaces of order 2
// and 5 and a fixture after them, the fixture is returned; without it, the space of order 5.
QGraphicsItem* ZelvoPlanScene::pick(const QList<QGraphicsItem*>& candidates, int kinds) const
{
    QGraphicsItem* space = nullptr;
    uint32_t spaceOrder = 0;
    const SpaceMetaData* meta = m.spaceMetaData;
    for (QGraphicsItem* item : candidates) {
        // Previews are skipped first: a painter's preview can lie under the pointer and would hide
        // the object below it.
        if (isPreviewItem(item))
            continue;
        const int kind = kindOf(item);
        if (!(kind & kinds))
            continue;
        if (kind != SpaceItem)
            return item;
        const int32_t id = static_cast<ZelvoPlanSpaceItem*>(item)->spaceId();
        // Compared unsigned, so that a space without entry counts as the order it reports.
        const uint32_t order = uint32_t(meta ? meta->order(Archive::ObjectId(id)) : 0);
        // The first space is taken whatever its order, even 0. Of equal orders the earlier
        // candidate stays.
        if (!space || order > spaceOrder) {
            space = item;
            spaceOrder = order;
        }
    }
    return space;
}

QGraphicsItem* ZelvoPlanScene::itemAt(const QGraphicsSceneMouseEvent* event, int kinds) const
{
    if (!event)
        return nullptr;
    QTransform device;
    if (QWidget* viewport = event->widget()) {
        // The event's widget is the viewport and its parent the view. The view's transform is
        // needed to hit items that ignore the zoom; without a view the lookup uses the identity.
        if (auto* view = qobject_cast<QGraphicsView*>(viewport->parentWidget()))
            device = view->viewportTransform();
    }
    return pick(pickableItemsAt(event->scenePos(), device), kinds);
}

QGraphicsItem* ZelvoPlanScene::itemAt(const QPointF& canvasPosition, int kinds) const
{
    return pick(pickableItemsAt(canvasPosition), kinds);
}

QList<QGraphicsItem*> ZelvoPlanScene::pickableItemsAt(const QPointF& canvasPosition,
                                                      const QTransform& viewTransform) const
{
    return m_itemIndex.itemsAt(*this, canvasPosition, viewTransform);
}

bool ZelvoPlanScene::changesPlacement(QGraphicsItem::GraphicsItemChange change)
{
    // Lists the changes that can alter what lies at a point or in which order. Most are announced
    // after the fact, so the new values are in place. Qt sends those for position, transform,
    // rotation and scale only to items with ItemSendsGeometryChanges.
    switch (change) {
    case QGraphicsItem::ItemPositionHasChanged:
    case QGraphicsItem::ItemTransformHasChanged:
    case QGraphicsItem::ItemRotationHasChanged:
    case QGraphicsItem::ItemScaleHasChanged:
    case QGraphicsItem::ItemTransformOriginPointHasChanged:
    case QGraphicsItem::ItemParentHasChanged:
    // Sent before the move, while scene() still names the canvas being left; ItemSceneHasChanged
    // then names the new one. Both are needed for both indexes to be dropped.
    case QGraphicsItem::ItemSceneChange:
    case QGraphicsItem::ItemSceneHasChanged:
    case QGraphicsItem::ItemZValueHasChanged:
    case QGraphicsItem::ItemVisibleHasChanged:
    case QGraphicsItem::ItemOpacityHasChanged:
    case QGraphicsItem::ItemFlagsHaveChanged:
        return true;
    default:
        return false;
    }
}

void ZelvoPlanScene::itemPlacementChanged(const QGraphicsItem* item)
{
    // Items in no scene, or in another kind of scene such as a preview's, have no index to drop:
    // the cast gives null. The same holds once this canvas has been destroyed down to its base
    // class.
    if (auto* canvas = item ? qobject_cast<ZelvoPlanScene*>(item->scene()) : nullptr)
        canvas->m_itemIndex.invalidate();
}

void ZelvoPlanScene::itemsInRect(const QPointF& a, const QPointF& b, const ItemCallback& callback) const
{
    // The corners may come in any order, as a band can be drawn in any direction. Items are
    // matched by bounding rectangle and handed over from the bottom up, unfiltered, so the
    // callback also sees previews and helper items.
    const QRectF rect = QRectF(a, b).normalized();
    for (QGraphicsItem* item : items(rect, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder))
        callback(item);
}

int32_t ZelvoPlanScene::spaceItemAt(const QPointF& canvasPosition) const
{
    GeometryCache* geometry = m.items.geometryCache;
    if (!geometry)
        return -1;
    // Works from the spaces' geometry and not from the items on the canvas, so a space hidden by
    // its mask is found as well.
    const bitvector spaces = geometry->spacesContainingAnyPoint({canvasPosition});
    const SpaceMetaData* meta = m.spaceMetaData;
    int32_t best = -1;
    uint32_t bestOrder = 0;
    for (size_t id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id)) {
        const uint32_t order = uint32_t(meta ? meta->order(Archive::ObjectId(id)) : 0);
        // Ids come in rising order and only a higher order replaces the best so far, so the lowest
        // id wins a tie: 3 and 7 of order 4 and 9 of order 2 give 3. Without meta data every order
        // is 0 and the lowest id is returned.
        if (best < 0 || order > bestOrder) {
            best = int32_t(id);
            bestOrder = order;
        }
    }
    return best;
}
