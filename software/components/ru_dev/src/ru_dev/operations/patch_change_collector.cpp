/*
 * Collects universe ids in a bit set and row keys in an ordered set while a pass runs, then turns
 * both into rebuild requests at once. finish queues the keys first, then walks the universes to
 * invalidate controller loads and to gather DALI interfaces, which addDaliInterfaceBuilds expands
 * into one key per interface and one per control-gear group. Universes are read as they stand when
 * finish runs, not when their records were added.
 */
#include "ru_dev/operations/patch_change_collector.h"

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "dali/dali_interface.h"
#include "output/universe.h"
#include "ru_dev/operations/frame_array_invalidation.h"

namespace patch_change_collector_detail {

// Ids beyond a set's size cannot come from a sound project; they are left out rather
// than written outside the set.
void setInside(bitvector& set, int64_t id)
{
    // With 80 slots, ids 0 to 79 are marked, while 80 or -1 change nothing.
    if (id >= 0 && uint64_t(id) < set.size())
        set.set(size_t(id));
}

} // namespace patch_change_collector_detail

PatchChangeCollector::PatchChangeCollector() : m_universes(UNIVERSE_SLOTS)
{
    // These keys are present before any record is added, so calling finish queues them even if no
    // fixture was touched.
    PellixOperations::addAlwaysUsedRowKeys(m_keys);
}

void PatchChangeCollector::add(const PellixOperations::PatchRecordContainer::Entry& entry)
{
    using namespace patch_change_collector_detail;
    setInside(m_universes, entry.universeId);
    // A record of a secondary patch names no fixture.
    if (entry.sourceId < 0 || entry.elementId < 0)
        return;
    // Asked once with -1 for the element and once with the element itself. The set merges keys
    // that both calls give, or that another element of the same fixture gave before.
    PellixOperations::calculateUsedRowKeys(entry.sourceId, -1, m_keys);
    PellixOperations::calculateUsedRowKeys(entry.sourceId, entry.elementId, m_keys);
}

void PatchChangeCollector::finish(PellixOperations::TimelineBuildMap& builds)
{
    using namespace patch_change_collector_detail;
    for (const FixOrGroupKey& key : m_keys)
        PellixOperations::removeFromFrameArrays(key, builds, true);

    bitvector daliInterfaces(DALI_INTERFACE_SLOTS);
    for (size_t id = m_universes.find_first(); id != bitvector::npos; id = m_universes.find_next(id)) {
        // A universe removed in this edit has nothing left to mark.
        const auto universe = Archive::getCurrent<Universe>(Archive::ObjectId(id));
        if (!universe)
            continue;
        const auto controllerId = int32_t(universe->ownerValue());
        if (controllerId != -1)
            UsageTracker::invalidateControllerLoad(uint32_t(controllerId));
        // Several universes can lead to one interface; they set the same bit, so its builds are
        // queued once, after the walk.
        if (universe->address().kind() == UniverseAddress::Dali)
            setInside(daliInterfaces, int64_t(universe->address().value()));
    }
    PellixOperations::addDaliInterfaceBuilds(daliInterfaces, builds);
}

namespace PellixOperations {

FixOrGroupKey daliInterfaceKey(uint16_t daliInterfaceId)
{
    return FixOrGroupKey::make(FixOrGroupKey::Kind(6), daliInterfaceId);
}

FixOrGroupKey daliGroupKey(uint16_t daliInterfaceId, uint8_t groupNumber)
{
    // The group number goes into the high byte of the 16-bit part: group 3 becomes 0x0300.
    return FixOrGroupKey::make(FixOrGroupKey::Kind::DaliGroup, daliInterfaceId, uint16_t(groupNumber << 8));
}

void addDaliInterfaceBuilds(const bitvector& daliInterfaces, TimelineBuildMap& builds)
{
    for (size_t id = daliInterfaces.find_first(); id != bitvector::npos; id = daliInterfaces.find_next(id)) {
        removeFromFrameArrays(daliInterfaceKey(uint16_t(id)), builds, false);
        const auto daliInterface = Archive::getCurrent<DaliInterface>(Archive::ObjectId(id));
        // The interface's own key is already queued at this point, so an interface that is gone
        // loses only the group keys, which need the object.
        if (!daliInterface)
            continue;
        for (const auto& [groupNumber, group] : daliInterface->groups(Dali::FrameType::ControlGear))
            removeFromFrameArrays(daliGroupKey(uint16_t(id), uint8_t(groupNumber)), builds, false);
    }
}

} // namespace PellixOperations
