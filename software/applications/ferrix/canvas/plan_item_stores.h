#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QObject>

#include "archive/array_change.h"
#include "archive/object_ptr.h"
#include "canvas/plan_item_masks.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_space_item.h"
#include "playback/engine_events.h"

class FixtureInstance;
class PlanFixtureLayer;
class Scene;
class SceneEditor;
class SceneStateMonitor;
class Space;
class Station;

// The mask side of a store: which mask decides its items' visibility, re-applied on every
// change of that mask.
class PlanItemStoreBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Takes the mask when it differs from the current one and applies it at once.
    void setMask(PlanItemMask* mask);
    PlanItemMask* mask() const { return m_mask; }
    virtual void applyMask() = 0;

protected:
    bool isShown(Archive::ObjectId id) const { return !m_mask || m_mask->isItemVisible(id); }

private:
    PlanItemMask* m_mask = nullptr;
    QMetaObject::Connection m_maskConnection;
};

// One graphics item per shown object of a kind, by object id. The store deletes its items
// itself; an item tells the store's callback when it goes, which nulls its entry, so that
// the scene may delete items in any order.
template <class Item>
class PlanItemStore : public PlanItemStoreBase
{
public:
    using Map = std::map<uint32_t, Item*>;

    const Map& items() const { return m_items; }
    Item* item(uint32_t id) const
    {
        const auto found = m_items.find(id);
        return found == m_items.end() ? nullptr : found->second;
    }
    // Items in id order whose bit is set; bits beyond the set's size count as clear.
    std::vector<Item*> itemsOf(const bitvector& ids) const
    {
        std::vector<Item*> result;
        for (const auto& [id, item] : m_items) {
            if (item && id < ids.size() && ids.test(id))
                result.push_back(item);
        }
        return result;
    }
    void applyMask() override
    {
        for (const auto& [id, item] : m_items) {
            if (item)
                item->setVisible(isShown(Archive::ObjectId(id)));
        }
    }
    // Deletes the item and erases its entry.
    void remove(uint32_t id)
    {
        const auto found = m_items.find(id);
        if (found == m_items.end())
            return;
        delete found->second;
        m_items.erase(id);
    }
    void deleteAll()
    {
        // Deleting an item nulls its own entry and maybe those of its children.
        for (auto& [id, item] : m_items) {
            Item* doomed = item;
            item = nullptr;
            delete doomed;
        }
        m_items.clear();
    }
    // What an item's destructor reaches: its entry becomes null.
    void forget(uint32_t id, const Item* item)
    {
        const auto found = m_items.find(id);
        if (found != m_items.end() && found->second == item)
            found->second = nullptr;
    }

protected:
    void enter(uint32_t id, Item* item)
    {
        m_items[id] = item;
        item->setVisible(isShown(Archive::ObjectId(id)));
    }

    Map m_items;
};

// The callback of the fixture, scene and station stores: the destroyed item's entry
// becomes null.
template <class Item>
class PlanItemCallback : public ZelvoPlanItemCallback
{
public:
    using Destroyed = std::function<void(Item*)>;
    explicit PlanItemCallback(Destroyed destroyed) : m_destroyed(std::move(destroyed)) {}
    void itemDestroyed(AbstractZelvoPlanItem* item) override
    {
        if (m_destroyed)
            if (auto* typed = dynamic_cast<Item*>(item))
                m_destroyed(typed);
    }

private:
    Destroyed m_destroyed;
};

class FixturePlanItemStore : public PlanItemStore<ZelvoPlanFixtureItem>
{
    Q_OBJECT

public:
    // The members are its items' (and outlive them).
    explicit FixturePlanItemStore(const ZelvoPlanItemMembers& members);
    ~FixturePlanItemStore() override;

    ZelvoPlanFixtureItem* createItem(const Archive::ConstObjectPtr<FixtureInstance>& instance);
    // The layer that paints the items made from now on (not owned; null: they paint themselves).
    void setLayer(PlanFixtureLayer* layer) { m_layer = layer; }
    PlanFixtureLayer* layer() const { return m_layer; }

    void refreshFeedback();
    void updateHoverStates();
    void setFeedbackEnabled(bool enabled);
    void setFeedbackForScene(const SceneEditor& editor);

private:
    const ZelvoPlanItemMembers& m_members;
    std::unique_ptr<PlanItemCallback<ZelvoPlanFixtureItem>> m_callback;
    PlanFixtureLayer* m_layer = nullptr;
};

class ScenePlanItemStore : public PlanItemStore<ZelvoPlanSceneItem>
{
    Q_OBJECT

public:
    // Its items show the playback states the monitor (may be null) reports.
    ScenePlanItemStore(const ZelvoPlanItemMembers& members, SceneStateMonitor* monitor);
    ~ScenePlanItemStore() override;

    // Null for a scene that cannot be played (types other than 0 to 2).
    ZelvoPlanSceneItem* createItem(const Archive::ConstObjectPtr<Scene>& scene);
    void updateAll();
    void onSceneStateChanged(Archive::ObjectId sceneId, PlaybackAPI::SceneState state);

private:
    const ZelvoPlanItemMembers& m_members;
    std::unique_ptr<PlanItemCallback<ZelvoPlanSceneItem>> m_callback;
};

class StationPlanItemStore : public PlanItemStore<ZelvoPlanStationItem>
{
    Q_OBJECT

public:
    explicit StationPlanItemStore(const ZelvoPlanItemMembers& members);
    ~StationPlanItemStore() override;

    ZelvoPlanStationItem* createItem(const Archive::ConstObjectPtr<Station>& station);
    void updateAll();

private:
    const ZelvoPlanItemMembers& m_members;
    std::unique_ptr<PlanItemCallback<ZelvoPlanStationItem>> m_callback;
};

class SpacePlanItemStore : public PlanItemStore<ZelvoPlanSpaceItem>, private ZelvoPlanSpaceItemCallback
{
    Q_OBJECT

public:
    explicit SpacePlanItemStore(const ZelvoPlanItemMembers& members);
    ~SpacePlanItemStore() override;

    // With no parent item; the caller attaches it.
    ZelvoPlanSpaceItem* createItem(const Archive::ConstObjectPtr<Space>& space);
    // Puts the item under its parent's item, or defers that until the parent has one.
    void attachToParent(ZelvoPlanSpaceItem* item, int32_t parentId);
    void flushAttachments();
    void queueRemovals(const std::vector<Archive::ConstObjectPtr<Space>>& removed);
    void deleteRemoved();
    void showActiveSpace(Archive::ObjectId oldId, Archive::ObjectId newId);
    void updateHandleVisibility();
    size_t pendingAttachmentCount() const { return m_pendingAttachments.size(); }

private:
    void itemDestroyed(ZelvoPlanSpaceItem* item) override;

    const ZelvoPlanItemMembers& m_members;
    std::vector<std::pair<ZelvoPlanSpaceItem*, int32_t>> m_pendingAttachments;
    std::vector<uint32_t> m_removedSpaces;
};
