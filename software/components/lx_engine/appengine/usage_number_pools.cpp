/*
 * Hands out, claims and frees user numbers from pools that live inside the usage records. A kind
 * is first mapped to its record class and pool, either one pool for the kind or one per scope, and
 * the public functions work on the pool found. Reading goes through findNumberPool and leaves the
 * records alone; changes go through numberPool, which opens the record for editing. Three kinds
 * also index owners by number, with the owner's id passed as the scope; claims and releases keep
 * that index in step with the pool, and stepping from owner to owner relies on it.
 */
#include <type_traits>

#include "appengine/usage_tracker.h"

namespace UsageTracker {
namespace number_pool_places {

using std::type_identity;
namespace Ids = UsageRecordIds;

// Calls single(record class, pool member) or scoped(record class, pool-map member,
// capacity of a new pool, whether a writable access may create one) for the kind's
// pool, none() for a kind without one.
template <class Single, class Scoped, class None>
auto dispatch(int32_t kind, Single&& single, Scoped&& scoped, None&& none)
{
    // The callbacks get the pool as a pointer to member, so one generic lambda serves all record
    // classes. The return type is deduced, which obliges the callbacks to agree on it.
    switch (kind) {
    case UsageKind::FIXTURE: return single(type_identity<FixtureUsage>(), &FixtureUsage::numberPool);
    case UsageKind::GROUP: return single(type_identity<GroupUsage>(), &GroupUsage::numberPool);
    case UsageKind::STATIC_SCENE: return single(type_identity<StaticSceneUsage>(), &StaticSceneUsage::numberPool);
    case UsageKind::TIMELINE: return single(type_identity<TimelineUsage>(), &TimelineUsage::numberPool);
    case UsageKind::TRIGGER: return single(type_identity<TriggerUsage>(), &TriggerUsage::numberPool);
    case UsageKind::CONTROLLER: return single(type_identity<ControllerUsage>(), &ControllerUsage::numberPool);
    case UsageKind::KINET_POWER_SUPPLY: return single(type_identity<KinetPowerSupplyUsage>(), &KinetPowerSupplyUsage::numberPool);
    case UsageKind::INTERFACE_PAGE:
        return scoped(type_identity<InterfaceControlUsage>(), &InterfaceControlUsage::pageNumberPools,
                      Ids::POOL_CAPACITY, true);
    case UsageKind::INTERFACE_PAGE_SWITCHER:
        return scoped(type_identity<InterfaceControlUsage>(), &InterfaceControlUsage::pageSwitcherNumberPools,
                      Ids::POOL_CAPACITY, true);
    case UsageKind::COMPOSITION:
        return scoped(type_identity<CompositionUsage>(), &CompositionUsage::numberPoolsByOwner, Ids::POOL_CAPACITY,
                      true);
    case UsageKind::IO_MODULE_INSTANCE:
        return scoped(type_identity<IoMInstanceUsage>(), &IoMInstanceUsage::instanceNumberPools,
                      Ids::IO_MODULE_INSTANCE_POOL_CAPACITY, true);
    case UsageKind::ADJUSTMENT:
        return scoped(type_identity<AdjustmentUsage>(), &AdjustmentUsage::numberPoolsByOwner, Ids::POOL_CAPACITY,
                      true);
    case UsageKind::PIXTURE_GROUP:
        return scoped(type_identity<PixtureGroupUsage>(), &PixtureGroupUsage::numberPoolsByContainer,
                      Ids::POOL_CAPACITY, true);
    case UsageKind::SPACE: return single(type_identity<SpaceUsage>(), &SpaceUsage::numberPool);
    case UsageKind::TAG_SET: return single(type_identity<TagUsage>(), &TagUsage::tagSetPool);
    case UsageKind::TAG: return scoped(type_identity<TagUsage>(), &TagUsage::tagPools, Ids::POOL_CAPACITY, true);
    case UsageKind::SCENE: return single(type_identity<SceneUsage>(), &SceneUsage::numberPool);
    case UsageKind::STATION: return single(type_identity<StationUsage>(), &StationUsage::numberPool);
    case UsageKind::PLAYBACK_GROUP: return single(type_identity<PlaybackGroupUsage>(), &PlaybackGroupUsage::numberPool);
    // Bus pools are made only with their controller.
    case UsageKind::EDMX_PASS_THROUGH_BUS:
        return scoped(type_identity<ControllerUsage>(), &ControllerUsage::busNumberPools, Ids::POOL_CAPACITY,
                      false);
    case PIXEL_KIND:
        return scoped(type_identity<PixtureUsage>(), &PixtureUsage::numberPoolsByContainer, Ids::POOL_CAPACITY, true);
    default: return none();
    }
}

// Calls f(record class, owner-number member) for kinds 2, 48 and 50, else none().
template <class F, class None>
auto dispatchOwners(int32_t kind, F&& f, None&& none)
{
    switch (kind) {
    case UsageKind::FIXTURE: return f(type_identity<FixtureUsage>(), &FixtureUsage::ownerNumbers);
    case UsageKind::SCENE: return f(type_identity<SceneUsage>(), &SceneUsage::ownerNumbers);
    case UsageKind::STATION: return f(type_identity<StationUsage>(), &StationUsage::ownerNumbers);
    default: return none();
    }
}

bool hasOwnerIndex(int32_t kind)
{
    // Has to name the same kinds as dispatchOwners: claims test this function, while releases go
    // straight to dispatchOwners.
    return kind == UsageKind::FIXTURE || kind == UsageKind::SCENE || kind == UsageKind::STATION;
}

} // namespace number_pool_places

PoolView findNumberPool(int32_t kind, int32_t scope)
{
    using namespace number_pool_places;
    // Spaces are numbered from the committed state.
    const auto recordOf = [kind]<class R>(type_identity<R>) {
        // A space number claimed in an open edit therefore still looks free to the reading
        // functions, although numberPool works on the edited record.
        return kind == UsageKind::SPACE ? committedRecord<R>() : currentRecord<R>();
    };
    return dispatch(
        kind,
        [&]<class R>(type_identity<R> type, auto member) {
            const auto record = recordOf(type);
            if (!record)
                return PoolView();
            const FreeUserNumbers* pool = &*((*record).*member);
            // The record travels with the pool pointer, because the pool is stored inside it.
            return PoolView(Archive::ConstObjectPtr<Archive::ObjectBase>::castFrom(record), pool);
        },
        [&]<class R>(type_identity<R> type, auto member, uint32_t, bool) {
            const auto record = recordOf(type);
            if (!record)
                return PoolView();
            const auto& pools = *((*record).*member);
            const auto it = pools.find(uint32_t(scope));
            if (it == pools.end())
                return PoolView();
            return PoolView(Archive::ConstObjectPtr<Archive::ObjectBase>::castFrom(record), &*it->second);
        },
        [] { return PoolView(); });
}

FreeUserNumbers* numberPool(int32_t kind, int32_t scope)
{
    using namespace number_pool_places;
    // The lambdas spell out their return type, since a plain nullptr would be deduced as
    // std::nullptr_t and clash with the pool pointer in dispatch.
    return dispatch(
        kind,
        [&]<class R>(type_identity<R>, auto member) -> FreeUserNumbers* {
            auto record = editRecord<R>();
            return &((*record).*member).write();
        },
        [&]<class R>(type_identity<R>, auto member, uint32_t capacity, bool creatable) -> FreeUserNumbers* {
            auto record = editRecord<R>();
            const auto& committedPools = *((*record).*member);
            // For buses the scope is a controller id; unless a pool exists for that controller the
            // caller gets null and claims nothing.
            if (!creatable && !committedPools.contains(uint32_t(scope)))
                return nullptr;
            auto& pools = ((*record).*member).write();
            auto it = pools.find(uint32_t(scope));
            if (it == pools.end())
                it = pools.emplace(uint32_t(scope), NumberPool(FreeUserNumbers(capacity))).first;
            // Points into the record being edited; the callers below use it at once and do not
            // keep it.
            return &it->second.write();
        },
        []() -> FreeUserNumbers* { return nullptr; });
}

void recordNumberOwner(int32_t kind, int32_t owner, int32_t number)
{
    using namespace number_pool_places;
    dispatchOwners(
        kind,
        [&]<class R>(type_identity<R>, auto member) {
            auto record = editRecord<R>();
            ((*record).*member).insert(owner, number);
        },
        [] {});
}

void claimNumber(int32_t kind, uint32_t number, bool moveHint, int32_t scope)
{
    FreeUserNumbers* pool = numberPool(kind, scope);
    if (!pool)
        return;
    // reserve() leaves a number that is taken already as it is, so claiming it twice
    // counts it once and a later release frees it.
    pool->reserve(number, moveHint);
    if (number_pool_places::hasOwnerIndex(kind))
        recordNumberOwner(kind, scope, int32_t(number));
}

void releaseNumber(int32_t kind, uint32_t number, int32_t scope)
{
    using namespace number_pool_places;
    FreeUserNumbers* pool = numberPool(kind, scope);
    if (!pool)
        return;
    pool->release(number);
    // The index entry is erased by owner, not by number, so the scope has to be the id under which
    // the number was claimed. With another id the number would become free while its old owner
    // stayed listed.
    dispatchOwners(
        kind,
        [&]<class R>(type_identity<R>, auto member) {
            auto record = editRecord<R>();
            ((*record).*member).eraseOwner(scope);
        },
        [] {});
}

uint32_t allocateNumber(int32_t kind, int32_t scope)
{
    FreeUserNumbers* pool = numberPool(kind, scope);
    // 0 means that no number was taken, for a missing pool just as for a full one.
    if (!pool)
        return 0;
    const uint32_t number = pool->allocate();
    // A full pool hands out 0: nothing taken, so nothing to record for the owner.
    if (number == 0)
        return 0;
    if (number_pool_places::hasOwnerIndex(kind))
        recordNumberOwner(kind, scope, int32_t(number));
    return number;
}

uint32_t nextFreeNumber(int32_t kind, uint32_t start, bool forward, int32_t scope)
{
    const PoolView pool = findNumberPool(kind, scope);
    if (!pool || pool->usedCount() >= pool->capacity())
        return 0;
    return pool->findFree(start, forward);
}

uint32_t peekNextNumber(int32_t kind, int32_t scope)
{
    const PoolView pool = findNumberPool(kind, scope);
    // The number is not reserved, so another claim can take it before the caller does.
    return pool ? pool->peekNext() : 0;
}

bool isNumberFree(int32_t kind, uint32_t number, int32_t scope)
{
    const PoolView pool = findNumberPool(kind, scope);
    // Valid numbers run from 1 to capacity - 1: with a capacity of 100, 99 can be free while 0 and
    // 100 are refused. The range is tested before the bit is read. A scope without a pool reports
    // no number as free, even where the first claim would create the pool.
    return pool && number != 0 && number < pool->capacity() && safeBitTest(pool->freeBits(), number);
}

namespace number_pool_places {

// The owner whose number follows (or precedes) the owner's, wrapping round.
int32_t steppedOwner(int32_t kind, int32_t owner, bool upward)
{
    return dispatchOwners(
        kind,
        [&]<class R>(type_identity<R>, auto member) -> int32_t {
            const auto record = currentRecord<R>();
            if (!record)
                return -1;
            const OwnerNumberIndex& index = (*record).*member;
            const ChunkedMap<int32_t>& byNumber = index.byNumber();
            // With fewer than two numbered owners there is nowhere to step, and even a start from
            // -1 gives -1.
            if (byNumber.size() < 2)
                return -1;
            // -1 asks for an end of the order: the lowest number going upward, the highest going
            // down.
            if (owner == -1)
                return upward ? byNumber.first()->second : byNumber.last()->second;
            const auto number = index.numberOf(owner);
            if (!number)
                return -1;
            // Steps by number, not by owner id. With numbers 3, 7 and 9, going up from the owner
            // of 7 gives the owner of 9; from there no neighbour is found and the result wraps to
            // the owner of 3.
            const auto neighbour = upward ? byNumber.after(uint32_t(*number)) : byNumber.before(uint32_t(*number));
            if (neighbour)
                return neighbour->second;
            return upward ? byNumber.first()->second : byNumber.last()->second;
        },
        [] { return -1; });
}

} // namespace number_pool_places

int32_t nextNumberedOwner(int32_t kind, int32_t owner)
{
    return number_pool_places::steppedOwner(kind, owner, true);
}

int32_t previousNumberedOwner(int32_t kind, int32_t owner)
{
    return number_pool_places::steppedOwner(kind, owner, false);
}

} // namespace UsageTracker
