// TEMPORARY: stand-ins for the timeline and frame-array operations that another change
// brings; this file is deleted when that change lands. They queue nothing.
#include "ru_dev/operations/frame_array_invalidation.h"
#include "ru_dev/operations/timeline_operations.h"

namespace PellixOperations {

void addKeyTimelineBuilds(const FixOrGroupKey& key, TimelineBuildMap& builds, bool flag)
{
    (void)key;
    (void)builds;
    (void)flag;
}

void invalidateGroupFrameArrays(int32_t groupId, TimelineBuildMap& builds)
{
    (void)groupId;
    (void)builds;
}

} // namespace PellixOperations
