#pragma once

#include <set>

#include "output/fix_or_group_key.h"
#include "patch/patch_index.h"
#include "ru_dev/operations/space_operations.h"
#include "stream/bitvector.h"

namespace PellixOperations {

// The patch records that one patch or unpatch pass inserts or removes, in pass order.
using PatchRecordContainer = PatchIndex;

} // namespace PellixOperations

// What one patch or unpatch pass has touched: the universes whose patch changed and the
// timeline row keys of the fixtures concerned. Finishing it marks what depends on those
// for recomputation: the frame arrays of the timelines that address the keys, the cached
// channel loads of the universes' controllers, and the frame arrays of the DALI
// interfaces behind DALI universes. A local of the pass, on the GUI thread, inside the
// command's open edit context; each key and universe is handled once per pass however
// many records lead to it.
class PatchChangeCollector
{
public:
    // One bit per universe id: the capacity of the universe array.
    static constexpr size_t UNIVERSE_SLOTS = 80;
    // One bit per DALI interface id: the capacity of the DALI interface array.
    static constexpr size_t DALI_INTERFACE_SLOTS = 17;

    // No universe yet; the keys that every patch change touches.
    PatchChangeCollector();
    PatchChangeCollector(const PatchChangeCollector&) = delete;
    PatchChangeCollector& operator=(const PatchChangeCollector&) = delete;

    // Once per record, after the record was inserted or removed.
    void add(const PellixOperations::PatchRecordContainer::Entry& entry);
    // Once, after the last record.
    void finish(PellixOperations::TimelineBuildMap& builds);

    const bitvector& universes() const { return m_universes; }
    const std::set<FixOrGroupKey>& keys() const { return m_keys; }

private:
    bitvector m_universes;
    std::set<FixOrGroupKey> m_keys;
};

namespace PellixOperations {

// For every DALI interface of the set, in ascending id order: the rendering of what
// addresses the interface (key kind 6) and each of its control-gear groups (key kind 8
// with the group number in byte 3).
void addDaliInterfaceBuilds(const bitvector& daliInterfaces, TimelineBuildMap& builds);

// Row keys of DALI targets.
FixOrGroupKey daliInterfaceKey(uint16_t daliInterfaceId);
FixOrGroupKey daliGroupKey(uint16_t daliInterfaceId, uint8_t groupNumber);

} // namespace PellixOperations
