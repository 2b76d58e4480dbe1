/*
 * Answers two questions about fixture instances by walking the set bits of an instance set, where
 * each bit number is an object id. Objects are read with getCurrent, and ids without an object are
 * skipped.
 */
#include "spaces/space_contents.h"

#include <algorithm>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"

namespace {

constexpr size_t SPACE_SLOT_COUNT = 30;
constexpr int32_t LAST_ORDER_POSITION = 2000;

} // namespace

bitvector spacesOfFixtureInstances(const bitvector& instances)
{
    bitvector spaces(SPACE_SLOT_COUNT);
    for (size_t id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
        const auto instance = Archive::getCurrent<FixtureInstance>(Archive::ObjectId(id));
        // Also keeps the set() below within the 30 bits: a space id of 30 or more is ignored.
        if (!instance || instance->location.spaceId >= SPACE_SLOT_COUNT)
            continue;
        spaces.set(instance->location.spaceId);
    }
    return spaces;
}

int32_t nextOrderPosition(int32_t spaceId)
{
    // Starting at 0 makes the first position 1. Orders 4 and 9 give 10, while 2000 gives 2000
    // again, so positions at the upper limit can be shared.
    int32_t largest = 0;
    const bitvector instances = UsageTracker::fixtureInstancesInSpace(spaceId);
    for (size_t id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
        const auto instance = Archive::getCurrent<FixtureInstance>(Archive::ObjectId(id));
        if (!instance)
            continue;
        if (const auto fixture = Archive::getCurrent<Fixture>(instance->fixtureId))
            largest = std::max(largest, fixture->effectOrder);
    }
    return std::min(largest + 1, LAST_ORDER_POSITION);
}
