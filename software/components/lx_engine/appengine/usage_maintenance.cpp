/*
 * Maintains the indexes that answer who uses an object, along with feature uses and a number of
 * small per-kind records. A footprint function turns an object into its references and feature
 * counts, and the difference between two footprints is what gets written. commitWithUsage compares
 * the stored and current state of the touched objects and then commits, while
 * recordRegisteredFootprints builds the same entries from nothing. Footprint functions have to be
 * registered before either runs, since kinds without one are passed over.
 */
#include <mutex>
#include <shared_mutex>

#include "appengine/usage_tracker.h"

namespace UsageTracker {
namespace usage_maintenance_detail {

using std::type_identity;

// Calls f(record class) for the kinds that keep a users index, else none().
template <class F, class None>
auto dispatchUsers(int32_t usedKind, F&& f, None&& none)
{
    // Passing type_identity selects the record class at compile time without constructing a
    // record. All branches must return the same type, because the function's return type is
    // deduced.
    switch (usedKind) {
    case UsageKind::GROUP: return f(type_identity<GroupUsage>());
    case UsageKind::STATIC_SCENE: return f(type_identity<StaticSceneUsage>());
    case UsageKind::DALI_INTERFACE: return f(type_identity<DaliInterfaceUsage>());
    case UsageKind::TIMELINE: return f(type_identity<TimelineUsage>());
    case UsageKind::TRIGGER: return f(type_identity<TriggerUsage>());
    case UsageKind::TRIGGER_SCRIPT: return f(type_identity<TriggerScriptUsage>());
    case UsageKind::FIXTURE_MODEL: return f(type_identity<FixtureModelUsage>());
    case UsageKind::IO_MODULE: return f(type_identity<IoModuleUsage>());
    case UsageKind::IO_MODULE_INSTANCE: return f(type_identity<IoMInstanceUsage>());
    case UsageKind::PLAYBACK_GROUP: return f(type_identity<PlaybackGroupUsage>());
    default: return none();
    }
}

// Footprint functions by kind: written at start-up, read by every edit.
struct FootprintRegistry
{
    // Guards functions; lookups share it and registration takes it alone.
    std::shared_mutex mutex;
    std::map<Archive::ArrayId, FootprintFunction> functions;
};

FootprintRegistry& registry()
{
    // Built on the first call, so registrations made by static initialisers elsewhere do not
    // depend on the order in which translation units start.
    static FootprintRegistry instance;
    return instance;
}

} // namespace usage_maintenance_detail

bool tracksUsers(int32_t usedKind)
{
    return usage_maintenance_detail::dispatchUsers(usedKind, []<class R>(std::type_identity<R>) { return true; },
                                                   [] { return false; });
}

void addUsage(int32_t usedKind, int32_t usedId, int32_t userKind, int32_t userId)
{
    // -1 stands for no reference; cast to unsigned it would otherwise be indexed as id 4294967295.
    if (usedId == -1)
        return;
    usage_maintenance_detail::dispatchUsers(
        usedKind,
        [&]<class R>(std::type_identity<R>) {
            auto record = editRecord<R>();
            record->usersIndex.insert(uint32_t(usedId), uint32_t(userKind), uint32_t(userId));
        },
        [] {});
}

void removeUsage(int32_t usedKind, int32_t usedId, int32_t userKind, int32_t userId)
{
    if (usedId == -1)
        return;
    usage_maintenance_detail::dispatchUsers(
        usedKind,
        [&]<class R>(std::type_identity<R>) {
            auto record = editRecord<R>();
            record->usersIndex.erase(uint32_t(usedId), uint32_t(userKind), uint32_t(userId));
        },
        [] {});
}

void updateFootprint(int32_t userKind, int32_t userId, const UsageFootprint& before, const UsageFootprint& after)
{
    // Removals first, so that a reference that moves from one object to another never
    // leaves both recorded.
    for (const auto& [usedKind, usedId] : before.references)
        if (!after.references.contains({usedKind, usedId}))
            removeUsage(usedKind, usedId, userKind, userId);
    for (const auto& [usedKind, usedId] : after.references)
        if (!before.references.contains({usedKind, usedId}))
            addUsage(usedKind, usedId, userKind, userId);

    // Sums both footprints per feature, so uses present before and after cancel out. Example:
    // feature 7 three times before, then 7 once and 9 twice, gives -2 for 7 and +2 for 9, so 7 is
    // released twice and 9 added twice.
    std::map<int32_t, int32_t> change;
    for (const auto& [feature, count] : before.guiFeatures)
        change[feature] -= count;
    for (const auto& [feature, count] : after.guiFeatures)
        change[feature] += count;
    for (const auto& [feature, delta] : change) {
        for (int32_t i = 0; i < -delta; ++i)
            releaseGuiFeatureUse(feature);
        for (int32_t i = 0; i < delta; ++i)
            addGuiFeatureUse(feature);
    }
}

void registerFootprint(Archive::ArrayId kind, FootprintFunction footprint)
{
    auto& registry = usage_maintenance_detail::registry();
    std::unique_lock lock(registry.mutex);
    registry.functions[kind] = footprint;
}

void unregisterFootprint(Archive::ArrayId kind)
{
    auto& registry = usage_maintenance_detail::registry();
    std::unique_lock lock(registry.mutex);
    registry.functions.erase(kind);
}

FootprintFunction registeredFootprint(Archive::ArrayId kind)
{
    auto& registry = usage_maintenance_detail::registry();
    std::shared_lock lock(registry.mutex);
    const auto it = registry.functions.find(kind);
    // Null tells the caller that the kind has no footprint.
    return it == registry.functions.end() ? nullptr : it->second;
}

namespace usage_maintenance_detail {

std::map<Archive::ArrayId, FootprintFunction> registeredFootprints()
{
    auto& instance = registry();
    std::shared_lock lock(instance.mutex);
    // Returns a copy made under the lock, so that callers run the footprint functions without
    // holding it and a registration in the meantime cannot disturb their loop.
    return instance.functions;
}

} // namespace usage_maintenance_detail

void recordRegisteredFootprints(Archive::DatabaseId databaseId)
{
    for (const auto& [arrayId, footprint] : usage_maintenance_detail::registeredFootprints()) {
        auto it = Archive::iterate(arrayId, databaseId);
        // With an empty footprint as the earlier state, everything counts as added. Nothing is
        // cleared here, so the records must start out empty, or the feature uses would be added a
        // second time.
        while (it.advance())
            updateFootprint(arrayId, int32_t(it->objectId()), {}, footprint(*it));
    }
}

void updateChangedObjects(Archive::DatabaseId databaseId)
{
    const std::map<Archive::ArrayId, FootprintFunction> functions = usage_maintenance_detail::registeredFootprints();
    if (functions.empty())
        return;
    // The stored state of every object the context touched; the current state is the
    // context's own view.
    const Archive::EditUndoDataPtr touched = Archive::captureUndoData(databaseId);
    if (!touched)
        return;
    for (const auto& [arrayId, objects] : touched->arrays()) {
        const auto function = functions.find(arrayId);
        if (function == functions.end())
            continue;
        for (const auto& [objectId, stored] : objects) {
            const auto current = Archive::getCurrent(arrayId, objectId, databaseId);
            // The same object on both sides means no change, which saves computing two footprints.
            if (stored.get() == current.get())
                continue;
            // A missing stored state is a new object and a missing current state a deleted one; an
            // empty footprint in its place turns the whole other side into additions or removals.
            const UsageFootprint before = stored ? function->second(*stored) : UsageFootprint();
            const UsageFootprint after = current ? function->second(*current) : UsageFootprint();
            // An edit that leaves references and features alone opens no usage record.
            if (before != after)
                updateFootprint(arrayId, int32_t(objectId), before, after);
        }
    }
}

void commitWithUsage(Archive::EditContext& context, Archive::DatabaseId databaseId)
{
    // Has to precede the commit: the comparison relies on the stored state still being the old
    // one.
    updateChangedObjects(databaseId);
    context.commit();
}

void setIntegrationValue(int32_t value)
{
    editRecord<IntegrationUsage>()->integrationInForce = value;
}

int32_t nextDaliInterfaceNumber()
{
    auto record = editRecord<DaliInterfaceUsage>();
    return record->nextNumber++;
}

int32_t nextMediaClipNumber()
{
    auto record = editRecord<MediaClipUsage>();
    return record->nextNumber++;
}

int32_t allocateFunctionNumber()
{
    auto record = editRecord<FunctionUsage>();
    // A set bit marks a free number. With 4 and 6 free this returns 4 and leaves 6; with none free
    // it returns -1 and clears no bit.
    const size_t id = record->freeFunctionIds.find_first();
    if (id == bitvector::npos)
        return -1;
    record->freeFunctionIds.reset(id);
    return int32_t(id);
}

void setFunctionUse(int32_t functionNumber, int32_t functionId)
{
    editRecord<FunctionUsage>()->functionValues.write()[functionNumber] = functionId;
}

void setBackgroundElementOwner(uint32_t elementId, int32_t ownerKind, int32_t ownerId)
{
    auto record = editRecord<LayoutUsage>();
    // The first owner stays; it has to be removed before another can be entered.
    if (record->backgroundElementOwners->contains(elementId))
        return;
    record->backgroundElementOwners.write().emplace(elementId, ObjectAddress{0, ownerKind, ownerId});
}

void removeBackgroundElementOwner(uint32_t elementId)
{
    auto record = editRecord<LayoutUsage>();
    if (record->backgroundElementOwners->contains(elementId))
        record->backgroundElementOwners.write().erase(elementId);
}

void invalidateControllerLoad(uint32_t controllerId)
{
    auto record = editRecord<ControllerUsage>();
    // Just a cached load can go stale; operator[] on a controller without one would create an
    // entry.
    if (!record->loadCache->contains(controllerId))
        return;
    record->loadCache.write()[controllerId].stale = true;
}

void updateKinetPowerSupply(int32_t address, int32_t supplyId, bool add)
{
    if (address == 0)
        return;
    auto record = editRecord<KinetPowerSupplyUsage>();
    if (add) {
        if (!record->suppliesByAddress->contains(address))
            record->suppliesByAddress.write().emplace(address, supplyId);
    } else if (record->suppliesByAddress->contains(address)) {
        record->suppliesByAddress.write().erase(address);
    }
}

void addPixture(uint32_t number, uint32_t key)
{
    // The low byte of the key names the container, and 0xFF there means none: key 0x1203 gives
    // scope 3, key 0x12FF gives scope -1. The unsigned cast used for the map key is the one
    // findNumberPool applies, so both reach the same pool.
    const uint32_t container = key & 0xFF;
    const int32_t scope = container == 0xFF ? -1 : int32_t(container);
    auto record = editRecord<PixtureUsage>();
    auto& pools = record->numberPoolsByContainer.write();
    auto it = pools.find(uint32_t(scope));
    if (it == pools.end())
        it = pools.emplace(uint32_t(scope), NumberPool(FreeUserNumbers(UsageRecordIds::POOL_CAPACITY))).first;
    it->second.write().reserve(number, false);
}

UsageIdSet usersOf(int32_t usedKind, int32_t usedId, int32_t userKind)
{
    return usage_maintenance_detail::dispatchUsers(
        usedKind,
        [&]<class R>(std::type_identity<R>) {
            // Playback-group users are answered from the committed state.
            const auto record = usedKind == UsageKind::PLAYBACK_GROUP ? committedRecord<R>() : currentRecord<R>();
            // No record yet reads as no users.
            return record ? record->usersIndex.users(uint32_t(usedId), uint32_t(userKind)) : UsageIdSet();
        },
        [] { return UsageIdSet(); });
}

bool isUsed(int32_t usedKind, int32_t usedId)
{
    if (usedKind == UsageKind::PLAYBACK_GROUP)
        return false;
    return usage_maintenance_detail::dispatchUsers(
        usedKind,
        [&]<class R>(std::type_identity<R>) {
            const auto record = currentRecord<R>();
            return record && record->usersIndex.hasUsers(uint32_t(usedId));
        },
        [] { return false; });
}

int32_t integrationValue()
{
    // Reads the committed state, so a value set in an open edit does not show here until it is
    // committed.
    const auto record = committedRecord<IntegrationUsage>();
    return record ? record->integrationInForce : 0;
}

} // namespace UsageTracker
