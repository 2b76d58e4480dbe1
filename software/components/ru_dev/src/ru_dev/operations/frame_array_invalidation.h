#pragma once

#include <set>

#include "output/fix_or_group_key.h"
#include "ru_dev/operations/space_operations.h"

// What must be rendered again when a timeline row target changes, and the row keys under
// which a fixture can appear. On the GUI thread, inside the caller's edit context.
namespace PellixOperations {

// Records in builds the rendering that every timeline element addressing the key needs
// again; patchChanged is set only by the patch operations.
void removeFromFrameArrays(const FixOrGroupKey& key, TimelineBuildMap& builds, bool patchChanged);
// Adds every key under which the fixture (or that element of it; -1 for the whole
// fixture) can appear as a timeline row: its own key, its groups and their containers,
// its pixel matrices and its space. A key already in the set adds nothing.
void calculateUsedRowKeys(int32_t fixtureId, int32_t elementId, std::set<FixOrGroupKey>& keys);
// The keys every patch change touches: group 1 ("All Fixtures") and every kind-5 target.
void addAlwaysUsedRowKeys(std::set<FixOrGroupKey>& keys);

} // namespace PellixOperations
