#pragma once

#include "output/fix_or_group_key.h"
#include "ru_dev/operations/space_operations.h"

// Timeline bookkeeping of the editing operations: which timelines an edit makes stale.
namespace PellixOperations {

// Records in the map, for every timeline element that uses the object (found through the
// usage tracker), what makes the builder rebuild its frame arrays; removes nothing.
void addKeyTimelineBuilds(const FixOrGroupKey& key, TimelineBuildMap& builds, bool flag);

} // namespace PellixOperations
