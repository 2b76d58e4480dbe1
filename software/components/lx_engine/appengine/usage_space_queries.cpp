/*
 * Answers which spaces, fixtures, instances, scenes and stations belong to a space, and which
 * space or layout something belongs to. Downward questions go through addChildren, which follows
 * the stored child sets and guards against cycles, while layoutOfRootSpace climbs from parent to
 * parent. Results are bit sets indexed by object id, either new or added to the caller's set. Some
 * queries read the current record and others the committed one, so answers from the two groups
 * need not agree during a change. When a record or entry is missing the answer is empty, null, 0
 * or -1 rather than an error.
 */
#include <set>

#include "appengine/usage_space_members.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "spaces/space_tree.h"

namespace UsageTracker {
namespace usage_space_queries {

// Starting sizes of the result sets, not limits: higher ids are added through setGrowing.
constexpr size_t SPACE_BITS = 30;
constexpr size_t FIXTURE_BITS = 2000;

// A space that plays on its own is detached from its parent: walks from a space towards
// the root stop there, and recursion 2 leaves it out with its sub-tree.
bool isDetached(uint32_t spaceId)
{
    const auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
    // A space that cannot be loaded counts as attached and so stays in the result.
    return space && space->spaceType == uint8_t(SpaceType::Independent);
}

// Adds the children of the space to the result. `visited` holds the spaces whose children
// were taken already, so parents that form a cycle end the walk.
void addChildren(const SpaceUsage& spaces, int32_t spaceId, int recursion, bitvector& result,
                 std::set<uint32_t>& visited)
{
    // If 1 and 2 are each other's parent, a walk from 1 adds 2, then adds 1 from the children of
    // 2, and stops here on meeting 1 again. In a cycle the starting space can therefore appear in
    // its own result.
    if (!visited.insert(uint32_t(spaceId)).second)
        return;
    const bitvector* children = UsageSpaceMembers::members(spaces, spaceId, UsageSpaceMembers::SPACE_KIND);
    if (!children)
        return;
    for (size_t child = children->find_first(); child != bitvector::npos; child = children->find_next(child)) {
        // Skipping before the bit is set drops the detached space and everything below it. With
        // recursion 0 or 1 such a space is included like any other.
        if (recursion == 2 && isDetached(uint32_t(child)))
            continue;
        UsageBits::setGrowing(result, child);
        if (recursion != 0)
            addChildren(spaces, int32_t(child), recursion, result, visited);
    }
}

// A copy of the member set of (space, kind); empty when none.
bitvector membersOf(const Archive::ConstObjectPtr<SpaceUsage>& record, int32_t spaceId, uint32_t kind)
{
    if (!record)
        return bitvector();
    const bitvector* members = UsageSpaceMembers::members(*record, spaceId, kind);
    // Returns a copy, so the result stays valid after the record is let go.
    return members ? *members : bitvector();
}

} // namespace usage_space_queries

// Recursion 0 gives the direct children, 1 the whole sub-tree, and 2 the sub-tree without detached
// spaces. The space itself is added even if no record exists, except for -1, whose children are
// still walked.
bitvector childSpaces(int32_t spaceId, int recursion, bool includeSelf)
{
    using namespace usage_space_queries;
    bitvector result(SPACE_BITS);
    if (includeSelf && spaceId != -1)
        UsageBits::setGrowing(result, size_t(uint32_t(spaceId)));
    if (const auto spaces = currentRecord<SpaceUsage>()) {
        std::set<uint32_t> visited;
        addChildren(*spaces, spaceId, recursion, result, visited);
    }
    return result;
}

// A given space is in the result only if it lies below one of the given spaces. With 1 above 2
// above 3, the input {1, 2} yields {2, 3}. Detached spaces are included, as the walk uses
// recursion 1.
bitvector descendantsOfSpaces(const bitvector& spaceSet)
{
    using namespace usage_space_queries;
    bitvector result(SPACE_BITS);
    const auto spaces = currentRecord<SpaceUsage>();
    if (!spaces)
        return result;
    UsageBits::forEachBit(spaceSet, [&](size_t space) {
        std::set<uint32_t> visited;
        bitvector descendants(SPACE_BITS);
        addChildren(*spaces, int32_t(space), 1, descendants, visited);
        UsageBits::unite(result, descendants);
    });
    return result;
}

bitvector fixturesInSpace(int32_t spaceId, int recursion)
{
    using namespace usage_space_queries;
    bitvector result(FIXTURE_BITS);
    const auto spaces = currentRecord<SpaceUsage>();
    if (!spaces)
        return result;
    const auto addPlaced = [&](int32_t space) {
        for (int32_t fixture : spaces->fixtureSpaces->fixturesInSpace(space))
            UsageBits::setGrowing(result, size_t(uint32_t(fixture)));
    };
    addPlaced(spaceId);
    // The fixtures placed directly in the space are in the result already. The spaces below are
    // gathered first, then the fixtures of each are added.
    if (recursion != 0) {
        bitvector children(SPACE_BITS);
        std::set<uint32_t> visited;
        addChildren(*spaces, spaceId, recursion, children, visited);
        UsageBits::forEachBit(children, [&](size_t child) { addPlaced(int32_t(child)); });
    }
    return result;
}

bitvector fixtureInstancesInSpace(int32_t spaceId)
{
    // Reads the current record, whereas the scene and station queries below read the committed
    // one.
    return usage_space_queries::membersOf(currentRecord<SpaceUsage>(), spaceId, UsageSpaceMembers::INSTANCE_KIND);
}

bitvector scenesInSpace(int32_t spaceId)
{
    return usage_space_queries::membersOf(committedRecord<SpaceUsage>(), spaceId, UsageSpaceMembers::SCENE_KIND);
}

bitvector stationsInSpace(int32_t spaceId)
{
    return usage_space_queries::membersOf(committedRecord<SpaceUsage>(), spaceId, UsageSpaceMembers::STATION_KIND);
}

// Gives -1 both when there is no record and when the fixture has no entry. It reads the committed
// record, while instanceCountOfFixture reads the current one.
int32_t spaceOfFixture(int32_t fixtureId)
{
    const auto spaces = committedRecord<SpaceUsage>();
    if (!spaces)
        return -1;
    const auto entry = spaces->fixtureSpaces->find(fixtureId);
    return entry ? entry->spaceId : -1;
}

int32_t instanceCountOfFixture(int32_t fixtureId)
{
    const auto spaces = currentRecord<SpaceUsage>();
    if (!spaces)
        return 0;
    const auto entry = spaces->fixtureSpaces->find(fixtureId);
    return entry ? entry->instanceCount : 0;
}

// Adds to the caller's set without clearing it, so results for several fixtures can be collected
// in one set.
void addInstancesOfFixture(int32_t fixtureId, bitvector& instances)
{
    const auto record = currentRecord<FixtureInstanceUsage>();
    if (!record)
        return;
    const auto it = record->instancesByFixture->find(uint32_t(fixtureId));
    if (it == record->instancesByFixture->end())
        return;
    for (const uint32_t instance : it->second)
        UsageBits::setGrowing(instances, instance);
}

void addInstancesOfFixtures(const bitvector& fixtures, bitvector& instances)
{
    // The record is read once for the whole set, which may be every fixture.
    const auto record = currentRecord<FixtureInstanceUsage>();
    if (!record)
        return;
    const auto& byFixture = *record->instancesByFixture;
    UsageBits::forEachBit(fixtures, [&](size_t fixture) {
        const auto it = byFixture.find(uint32_t(fixture));
        // This return leaves only the lambda: a fixture without instances is skipped and the loop
        // goes on.
        if (it == byFixture.end())
            return;
        for (const uint32_t instance : it->second)
            UsageBits::setGrowing(instances, instance);
    });
}

void visitFixturePlacements(const bitvector& fixtures,
                            const std::function<void(uint32_t fixtureId, int32_t spaceId, const UsageIdSet* instances)>& visit)
{
    const auto spaces = committedRecord<SpaceUsage>();
    const auto placed = currentRecord<FixtureInstanceUsage>();
    // The visitor is called for every fixture in the set, with space -1 or null instances where
    // nothing is recorded. The space comes from the committed record, the instances from the
    // current one.
    UsageBits::forEachBit(fixtures, [&](size_t id) {
        const auto fixture = uint32_t(id);
        int32_t spaceId = -1;
        if (spaces) {
            if (const auto entry = spaces->fixtureSpaces->find(int32_t(fixture)))
                spaceId = entry->spaceId;
        }
        const UsageIdSet* instances = nullptr;
        if (placed) {
            const auto it = placed->instancesByFixture->find(fixture);
            // Points into the record held by `placed`, so the visitor must not keep the pointer
            // beyond this function.
            if (it != placed->instancesByFixture->end())
                instances = &it->second;
        }
        visit(fixture, spaceId, instances);
    });
}

// Climbs to the topmost space and looks up its layout, since layouts are stored only for top-level
// spaces. With 7 inside 3 and 3 on top, both 7 and 3 give the layout of 3.
int32_t layoutOfRootSpace(int32_t spaceId)
{
    SpaceCursor cursor(spaceId);
    if (!cursor.space())
        return -1;
    std::set<int32_t> passed;
    for (;;) {
        // Back at a space already passed: the parents form a cycle and no space is on top.
        if (!passed.insert(cursor.id()).second)
            return -1;
        // The step up is tried on a copy, so that when the parent turns out to be -1 the cursor
        // still stands on the top space.
        SpaceCursor parent(cursor);
        parent.toParent();
        if (parent.id() == -1)
            break;
        // A parent id that leads to no space means the top cannot be found.
        if (!parent.space())
            return -1;
        cursor = parent;
    }
    const auto spaces = currentRecord<SpaceUsage>();
    if (!spaces)
        return -1;
    const auto it = spaces->layoutOfTopLevelSpace->find(cursor.id());
    return it == spaces->layoutOfTopLevelSpace->end() ? -1 : it->second;
}

} // namespace UsageTracker

// Without the flag only the fixtures placed directly in the space are returned.
bitvector UsageKeyResolver::fixturesInSpace(uint16_t spaceId, int flags) const
{
    // Child spaces as the playback engine sees them: detached sub-trees left out.
    return UsageTracker::fixturesInSpace(spaceId, (flags & WITH_CHILD_SPACES) ? 2 : 0);
}
