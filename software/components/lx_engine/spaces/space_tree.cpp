/*
 * Derives the shape of the space tree from the parent id stored in each space. Upward walks step a
 * cursor from child to parent and collect ids in a bit set or count the steps. There are no child
 * lists to follow downwards, so spaceChildrenSorted searches a given set of ids for matching
 * parents, and getSpaceSortOrder calls it once for each space it numbers.
 */
#include "spaces/space_tree.h"

#include <algorithm>
#include <functional>

#include "archive/typed_access.h"

namespace {

int32_t parentIdOf(const Space& space)
{
    return static_cast<int32_t>(space.location.spaceId);
}

} // namespace

namespace PellixOperations {

bitvector spaceWithAncestors(int32_t spaceId)
{
    bitvector result(SPACE_SLOTS);
    std::set<int32_t> passed;
    // The insert fails on the first id met twice, which ends a cycle. A negative id turns into a
    // huge size_t and so fails the slot test.
    for (SpaceCursor cursor(spaceId); !cursor.atEnd() && passed.insert(cursor.id()).second; cursor.toParent())
        if (size_t(cursor.id()) < SPACE_SLOTS)
            result.set(size_t(cursor.id()));
    return result;
}

bitvector spacesWithAncestors(const bitvector& spaces)
{
    bitvector result(SPACE_SLOTS);
    for (size_t id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id))
        result |= spaceWithAncestors(int32_t(id));
    return result;
}

} // namespace PellixOperations

int spaceDepth(int32_t spaceId)
{
    return SpaceCursor(spaceId).distance(SpaceCursor(-1));
}

std::vector<std::pair<uint32_t, uint32_t>> spaceChildrenSorted(const std::set<uint32_t>& spaces, int32_t parentId)
{
    std::vector<std::pair<uint32_t, uint32_t>> children;
    for (const uint32_t id : spaces) {
        // Ids that name no space are passed over. A negative parentId matches nothing, so the root
        // is never returned as a child of -1.
        const auto space = Archive::get<Space>(id);
        if (space && parentIdOf(*space) == parentId && parentId >= 0)
            children.emplace_back(static_cast<uint32_t>(space->userId.number()), id);
    }
    std::sort(children.begin(), children.end());
    return children;
}

namespace LxEngine {

std::map<uint32_t, uint32_t> getSpaceSortOrder(const std::set<uint32_t>& spaces)
{
    std::map<uint32_t, uint32_t> order;
    uint32_t counter = 0;
    std::function<void(uint32_t)> visit = [&](uint32_t id) {
        // A space already numbered is not visited again, so a damaged file whose parents
        // form a cycle through the root ends the walk.
        if (!order.emplace(id, counter).second)
            return;
        ++counter;
        for (const auto& [userNumber, childId] : spaceChildrenSorted(spaces, static_cast<int32_t>(id)))
            visit(childId);
    };
    // With 3 and 5 under the root (user numbers 1 and 2) and 7 under 3, the numbers are 0 for
    // space 0, 1 for 3, 2 for 7 and 3 for 5. The root is numbered even when the set lacks it.
    visit(0);
    return order;
}

} // namespace LxEngine
