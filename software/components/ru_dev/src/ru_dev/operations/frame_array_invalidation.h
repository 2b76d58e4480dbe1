#pragma once

#include <cstdint>
#include <set>

#include "output/fix_or_group_key.h"
#include "ru_dev/operations/timeline_operations.h"

// Content that targets a fixture, a group, a pixel matrix or a space is rendered ahead of
// time into frame arrays. When such a target changes (members, order, patch, existence)
// every element that targets it must be rendered again: these operations find those
// elements through the usage index and write the build work, and work out every row key
// under which a fixture can appear, so that a change to one fixture reaches the elements
// that target it through its groups, pixel matrices and space. GUI thread, inside the
// calling command's edit context.
namespace PellixOperations {

// Marks what must be rendered again for one key. patchChanged: the fixture's patch
// changed (the patch operations), so element times are rendered again with the rebuild
// flag; every other caller passes false.
void removeFromFrameArrays(const FixOrGroupKey& key, TimelineBuildMap& builds, bool patchChanged);
// Adds every key under which the fixture (elementIndex -1) or one element of it can
// appear as a timeline row: its own key, the groups that hold it (and the groups that
// hold those), the pixel matrices it is in and its space. Nothing when its own key is in
// the set already.
void calculateUsedRowKeys(int32_t fixtureId, int32_t elementIndex, std::set<FixOrGroupKey>& keys);
// The keys every patch change reaches: group 1 ("All Fixtures") and every kind-5 target.
void addAlwaysUsedRowKeys(std::set<FixOrGroupKey>& keys);
// The group's key, then group 1's.
void invalidateGroupFrameArrays(int32_t groupId, TimelineBuildMap& builds);
// The group's key, then recursively the keys of every group that contains it.
void invalidateGroupAndContainers(int32_t groupId, TimelineBuildMap& builds);

// Lets the fixture sampler cache (which cannot call this library) mark what its pixel
// matrices' changes make stale. Run once at start-up.
void installFrameArrayInvalidation();

} // namespace PellixOperations
