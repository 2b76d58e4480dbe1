/*
 * Creates the canvas items of fixtures, scenes, stations and spaces and keeps them in one map per
 * kind, keyed by object id. An item is created, filled from its archive object and then entered,
 * which sets its visibility from the current mask; a later mask change is re-applied to the whole
 * map. When an item is destroyed its callback nulls the entry, so loops here skip null entries.
 * Space items also form a tree: attachments to parents without an item wait for flushAttachments,
 * and removals wait for deleteRemoved.
 */
#include "canvas/plan_item_stores.h"

#include <optional>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/scene_editor.h"
#include "appengine/scene_state_monitor.h"
#include "canvas/zelvo_plan_scene.h"
#include "groups/space.h"
#include "output/fixture_instance.h"
#include "ru_dev/plan/plan_fixture_layer.h"
#include "ru_dev/plan/plan_fixture_renderer.h"
#include "scenes/scene.h"
#include "stations/station.h"

// A null mask shows every item, because isShown then answers true. The old connection is cut
// first, or the store would go on re-applying for a mask it no longer uses.
void PlanItemStoreBase::setMask(PlanItemMask* mask)
{
    if (mask == m_mask)
        return;
    disconnect(m_maskConnection);
    m_mask = mask;
    applyMask();
    if (m_mask)
        m_maskConnection = connect(m_mask, &PlanItemMask::maskChanged, this, [this] { applyMask(); });
}

// --- Fixtures ---------------------------------------------------------------------------------

FixturePlanItemStore::FixturePlanItemStore(const ZelvoPlanItemMembers& members)
    : m_members(members)
    , m_callback(std::make_unique<PlanItemCallback<ZelvoPlanFixtureItem>>(
          [this](ZelvoPlanFixtureItem* item) { forget(uint32_t(item->instanceId()), item); }))
{
}

FixturePlanItemStore::~FixturePlanItemStore() = default;

ZelvoPlanFixtureItem* FixturePlanItemStore::createItem(const Archive::ConstObjectPtr<FixtureInstance>& instance)
{
    if (!instance)
        return nullptr;
    auto* item = new ZelvoPlanFixtureItem(*m_callback, m_members, nullptr);
    item->setLayer(m_layer);
    item->setFixtureInstance(*instance);
    enter(instance.objectId(), item);
    return item;
}

void FixturePlanItemStore::refreshFeedback()
{
    // The items whose live colour moved repaint through their layer, which gathers the
    // areas of the whole tick.
    std::optional<PlanFixtureLayer::RepaintBatch> batch;
    // The batch lives until the function returns, so it spans the whole loop. Without a layer the
    // optional stays empty and the items refresh without a batch.
    if (m_layer)
        batch.emplace(*m_layer, PlanFixtureLayer::FEEDBACK_SEPARATE_AREAS);
    for (const auto& [id, item] : m_items) {
        if (item && item->renderer())
            item->refreshFeedback();
    }
}

void FixturePlanItemStore::updateHoverStates()
{
    const ItemUnderMouse* hovered = m_members.itemUnderMouse;
    for (const auto& [id, item] : m_items) {
        // Matching goes by fixture id, so several instances of one hovered fixture are highlighted
        // together. Items that don't match are set to 0, so an earlier highlight doesn't linger.
        if (item && item->renderer())
            item->setHighlight(hovered && item->fixtureId() >= 0 &&
                                       hovered->containsFixture(Archive::ObjectId(item->fixtureId()))
                                   ? 3
                                   : 0);
    }
}

namespace {

// Live feedback changes the outline of a fixture item, and with it what lies under the
// pointer.
void placementChanged(const std::map<uint32_t, ZelvoPlanFixtureItem*>& items)
{
    // The first live item stands in for all, so a pass over many items makes one report; without
    // live items there is none.
    for (const auto& [id, item] : items) {
        if (item) {
            ZelvoPlanScene::itemPlacementChanged(item);
            return;
        }
    }
}

} // namespace

// Treats all fixtures alike and so overwrites what setFeedbackForScene chose per fixture; the
// later of the two calls wins.
void FixturePlanItemStore::setFeedbackEnabled(bool enabled)
{
    for (const auto& [id, item] : m_items) {
        if (item && item->renderer())
            item->renderer()->setFeedbackEnabled(enabled);
    }
    placementChanged(m_items);
}

void FixturePlanItemStore::setFeedbackForScene(const SceneEditor& editor)
{
    const bool editing = editor.currentScene().has_value() && editor.currentSceneType() != SceneEditor::NO_SCENE_TYPE;
    const bitvector& inScope = editor.fixtures();
    for (const auto& [id, item] : m_items) {
        if (!item || !item->renderer())
            continue;
        const int32_t fixture = item->fixtureId();
        // The size check must precede test(), since the editor's set may be shorter than the id:
        // with a set of 10, fixture 12 gets no feedback. With no scene being edited, feedback goes
        // off for every item with a renderer.
        const bool on = editing && fixture >= 0 && size_t(fixture) < inScope.size() && inScope.test(size_t(fixture));
        item->renderer()->setFeedbackEnabled(on);
    }
    placementChanged(m_items);
}

// --- Scenes -----------------------------------------------------------------------------------

ScenePlanItemStore::ScenePlanItemStore(const ZelvoPlanItemMembers& members, SceneStateMonitor* monitor)
    : m_members(members)
    , m_callback(std::make_unique<PlanItemCallback<ZelvoPlanSceneItem>>(
          [this](ZelvoPlanSceneItem* item) { forget(uint32_t(item->sceneId()), item); }))
{
    if (monitor)
        connect(monitor, &SceneStateMonitor::sceneStateChanged, this, &ScenePlanItemStore::onSceneStateChanged);
}

ScenePlanItemStore::~ScenePlanItemStore() = default;

ZelvoPlanSceneItem* ScenePlanItemStore::createItem(const Archive::ConstObjectPtr<Scene>& scene)
{
    if (!scene || !scene->isPlayable())
        return nullptr;
    auto* item = new ZelvoPlanSceneItem(*m_callback, m_members, nullptr);
    // The disc and its drawn icon change rarely, while live colours repaint the plan on
    // every feedback tick: the item keeps its picture until it changes.
    item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    item->setFromScene(*scene);
    enter(scene.objectId(), item);
    return item;
}

void ScenePlanItemStore::updateAll()
{
    for (const auto& [id, item] : m_items) {
        if (item)
            item->update();
    }
}

void ScenePlanItemStore::onSceneStateChanged(Archive::ObjectId sceneId, PlaybackAPI::SceneState state)
{
    // A state for a scene without an item is dropped; nothing here keeps it for an item created
    // later.
    if (ZelvoPlanSceneItem* found = item(sceneId))
        found->setPlaybackState(uint8_t(state));
}

// --- Stations ---------------------------------------------------------------------------------

StationPlanItemStore::StationPlanItemStore(const ZelvoPlanItemMembers& members)
    : m_members(members)
    , m_callback(std::make_unique<PlanItemCallback<ZelvoPlanStationItem>>(
          [this](ZelvoPlanStationItem* item) { forget(uint32_t(item->stationId()), item); }))
{
}

StationPlanItemStore::~StationPlanItemStore() = default;

ZelvoPlanStationItem* StationPlanItemStore::createItem(const Archive::ConstObjectPtr<Station>& station)
{
    if (!station)
        return nullptr;
    auto* item = new ZelvoPlanStationItem(*m_callback, m_members, nullptr);
    item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    item->setFromStation(*station);
    enter(station.objectId(), item);
    return item;
}

void StationPlanItemStore::updateAll()
{
    for (const auto& [id, item] : m_items) {
        if (item)
            item->update();
    }
}

// --- Spaces -----------------------------------------------------------------------------------

SpacePlanItemStore::SpacePlanItemStore(const ZelvoPlanItemMembers& members) : m_members(members) {}

SpacePlanItemStore::~SpacePlanItemStore() = default;

void SpacePlanItemStore::itemDestroyed(ZelvoPlanSpaceItem* item)
{
    // The guard keeps a negative id from being cast to unsigned, where -1 would become 4294967295.
    if (item->spaceId() >= 0)
        forget(uint32_t(item->spaceId()), item);
    // A pending attachment of a deleted item must not be carried out.
    for (auto it = m_pendingAttachments.begin(); it != m_pendingAttachments.end();) {
        if (it->first == item)
            it = m_pendingAttachments.erase(it);
        else
            ++it;
    }
}

ZelvoPlanSpaceItem* SpacePlanItemStore::createItem(const Archive::ConstObjectPtr<Space>& space)
{
    if (!space)
        return nullptr;
    auto* item = new ZelvoPlanSpaceItem(*this, m_members, nullptr);
    item->setFromSpace(*space);
    enter(space.objectId(), item);
    return item;
}

// A negative parent id means top level and queues nothing. With a parent whose item doesn't exist
// yet, the item is top level for now: item 7 under parent 3 is queued as the pair (item 7, 3) and
// moves when flushAttachments runs after item 3 was made.
void SpacePlanItemStore::attachToParent(ZelvoPlanSpaceItem* item, int32_t parentId)
{
    if (!item)
        return;
    ZelvoPlanSpaceItem* parent = parentId >= 0 ? this->item(uint32_t(parentId)) : nullptr;
    if (parent) {
        item->setParentItem(parent);
        return;
    }
    item->setParentItem(nullptr);
    if (parentId >= 0)
        m_pendingAttachments.emplace_back(item, parentId);
}

void SpacePlanItemStore::flushAttachments()
{
    // The list is taken out first and then cleared, as a moved-from vector has no promised
    // content. Each pair gets one try: if the parent still has no item, item() yields null and the
    // child stays at top level.
    const auto pending = std::move(m_pendingAttachments);
    m_pendingAttachments.clear();
    for (const auto& [child, parentId] : pending)
        child->setParentItem(item(uint32_t(parentId)));
}

void SpacePlanItemStore::queueRemovals(const std::vector<Archive::ConstObjectPtr<Space>>& removed)
{
    for (const auto& space : removed)
        m_removedSpaces.push_back(space.objectId());
}

void SpacePlanItemStore::deleteRemoved()
{
    const auto removed = std::move(m_removedSpaces);
    m_removedSpaces.clear();
    // Deleting a parent's item also deletes the child items under it, whose entries turn null.
    // When such a child's id follows, remove deletes null, which does nothing, and erases the
    // entry; an id listed twice is not found the second time.
    for (const uint32_t id : removed)
        remove(id);
}

void SpacePlanItemStore::showActiveSpace(Archive::ObjectId oldId, Archive::ObjectId newId)
{
    // Old before new: when both ids are equal, the item ends up active.
    if (ZelvoPlanSpaceItem* old = item(oldId))
        old->setActive(false);
    if (ZelvoPlanSpaceItem* active = item(newId))
        active->setActive(true);
}

void SpacePlanItemStore::updateHandleVisibility()
{
    for (const auto& [id, item] : m_items) {
        if (item)
            item->updateHandleVisibility();
    }
}
