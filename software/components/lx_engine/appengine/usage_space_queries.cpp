#include <atomic>

#include "appengine/usage_tracker.h"

namespace UsageTracker {
namespace usage_space_queries {

constexpr size_t SPACE_BITS = 30;
constexpr size_t FIXTURE_BITS = 2000;
constexpr uint32_t INSTANCE_KIND = 4;
constexpr uint32_t SPACE_KIND = 45;

std::atomic<DetachedSpaceTest> detachedTest{nullptr};

void setGrowing(bitvector& bits, size_t bit)
{
    if (bit >= bits.size())
        bits.resize(bit + 1);
    bits.set(bit);
}

void addChildren(const SpaceUsage& spaces, int32_t spaceId, int recursion, bitvector& result)
{
    const auto space = spaces.membersByKind->find(uint32_t(spaceId));
    if (space == spaces.membersByKind->end())
        return;
    const auto children = space->second.find(SPACE_KIND);
    if (children == space->second.end())
        return;
    const DetachedSpaceTest detached = detachedTest.load();
    const bitvector& bits = children->second;
    for (size_t child = bits.find_first(); child != bitvector::npos; child = bits.find_next(child)) {
        if (recursion == 2 && detached && detached(Archive::ObjectId(child)))
            continue;
        setGrowing(result, child);
        if (recursion != 0)
            addChildren(spaces, int32_t(child), recursion, result);
    }
}

} // namespace usage_space_queries

void setDetachedSpaceTest(DetachedSpaceTest test)
{
    usage_space_queries::detachedTest.store(test);
}

bitvector childSpaces(int32_t spaceId, int recursion, bool includeSelf)
{
    using namespace usage_space_queries;
    bitvector result(SPACE_BITS);
    if (includeSelf && spaceId != -1)
        setGrowing(result, size_t(uint32_t(spaceId)));
    if (const auto spaces = currentRecord<SpaceUsage>())
        addChildren(*spaces, spaceId, recursion, result);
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
            setGrowing(result, size_t(uint32_t(fixture)));
    };
    addPlaced(spaceId);
    if (recursion != 0) {
        bitvector children(SPACE_BITS);
        addChildren(*spaces, spaceId, recursion, children);
        for (size_t child = children.find_first(); child != bitvector::npos; child = children.find_next(child))
            addPlaced(int32_t(child));
    }
    return result;
}

} // namespace UsageTracker

bitvector UsageKeyResolver::fixturesInSpace(uint16_t spaceId, int flags) const
{
    // Child spaces as the playback engine sees them: detached sub-trees left out.
    return UsageTracker::fixturesInSpace(spaceId, (flags & WITH_CHILD_SPACES) ? 2 : 0);
}
