// TEMPORARY: stand-ins for the frame-array invalidation of another share of this work,
// so that the patch operations build and run until that share lands. Delete this file
// when the real frame_array_invalidation.cpp is merged.
#include "ru_dev/operations/frame_array_invalidation.h"

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "programming/timeline.h"

namespace PellixOperations {

void removeFromFrameArrays(const FixOrGroupKey& key, TimelineBuildMap& builds, bool patchChanged)
{
    for (const auto& [timelineId, elements] : UsageTracker::elementsByTarget(key.value())) {
        const auto timeline = Archive::getCurrent<Timeline>(Archive::ObjectId(timelineId));
        if (!timeline)
            continue;
        auto& ops = builds[timelineId];
        for (const uint32_t elementId : elements) {
            if (!timeline->hasElement(elementId))
                continue;
            const auto [start, end] = timeline->elementTimes(elementId);
            Timeline::addTimeKey(ops, start, patchChanged);
            Timeline::addTimeKey(ops, end, patchChanged);
        }
    }
}

void calculateUsedRowKeys(int32_t fixtureId, int32_t elementId, std::set<FixOrGroupKey>& keys)
{
    if (elementId == -1) {
        const auto fixture = Archive::getCurrent<Fixture>(Archive::ObjectId(fixtureId));
        keys.insert(fixture ? fixture->makeKey() : FixOrGroupKey::fixture(uint16_t(fixtureId)));
    } else {
        keys.insert(FixOrGroupKey::fixtureElement(uint16_t(fixtureId), uint16_t(elementId)));
    }
}

void addAlwaysUsedRowKeys(std::set<FixOrGroupKey>& keys)
{
    keys.insert(FixOrGroupKey::group(1));
    keys.insert(FixOrGroupKey::make(FixOrGroupKey::Kind(5), 0xFFFF));
}

} // namespace PellixOperations
