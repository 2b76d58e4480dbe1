// TEMPORARY: minimal bodies of the timeline operations, so that the group and clean-up
// operations build and run before the real timeline operations are merged. This file is
// deleted at that merge; nothing here is the real behaviour.
#include "ru_dev/operations/timeline_operations.h"

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "programming/timeline.h"

namespace PellixOperations {

void addKeyTimelineBuilds(const FixOrGroupKey& key, TimelineBuildMap& builds, int flag)
{
    (void)flag;
    for (const auto& [timelineId, elements] : UsageTracker::elementsByTarget(key.value())) {
        const auto timeline = Archive::getCurrent<Timeline>(timelineId);
        if (!timeline)
            continue;
        TimelineBuilder::Operations& entry = builds[timelineId];
        for (const uint32_t elementId : elements)
            if (timeline->hasElement(elementId)) {
                const auto [start, end] = timeline->elementTimes(elementId);
                Timeline::addTimeKey(entry, start);
                Timeline::addTimeKey(entry, end);
            }
    }
}

void removeKeyFromTimelines(const FixOrGroupKey& key, TimelineUndoMap& undo, TimelineBuildMap& builds)
{
    (void)undo;
    addKeyTimelineBuilds(key, builds, 0);
}

void restoreTimelines(TimelineUndoMap& undo, TimelineBuildMap& builds)
{
    (void)undo;
    (void)builds;
}

} // namespace PellixOperations
