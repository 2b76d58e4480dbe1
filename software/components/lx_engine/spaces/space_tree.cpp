#include "spaces/space_tree.h"

#include <algorithm>
#include <functional>

#include "archive/typed_access.h"

namespace {

int32_t parentIdOf(const Space& space)
{
    return static_cast<int32_t>(space.location.spaceId);
}

Archive::ConstObjectPtr<Space> currentSpace(int32_t spaceId)
{
    if (spaceId < 0)
        return {};
    return Archive::getCurrent<Space>(static_cast<Archive::ObjectId>(spaceId));
}

} // namespace

SpaceCursor::SpaceCursor(int32_t spaceId) : m_id(spaceId < 0 ? -1 : spaceId), m_space(currentSpace(spaceId))
{
}

SpaceCursor& SpaceCursor::toParent()
{
    if (m_id < 0)
        return *this;
    const int32_t parent = m_space ? parentIdOf(*m_space) : -1;
    m_id = parent < 0 ? -1 : parent;
    m_space = currentSpace(m_id);
    return *this;
}

int SpaceCursor::distance(const SpaceCursor& other) const
{
    SpaceCursor walker(*this);
    std::set<int32_t> passed;
    int steps = 0;
    while (walker.id() != other.id() && walker.id() >= 0) {
        if (!passed.insert(walker.id()).second)
            break; // back at a space already passed: the parents form a cycle
        walker.toParent();
        ++steps;
    }
    return steps;
}

int spaceDepth(int32_t spaceId)
{
    return SpaceCursor(spaceId).distance(SpaceCursor(-1));
}

std::vector<std::pair<uint32_t, uint32_t>> spaceChildrenSorted(const std::set<uint32_t>& spaces, int32_t parentId)
{
    std::vector<std::pair<uint32_t, uint32_t>> children;
    for (const uint32_t id : spaces) {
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
    visit(0);
    return order;
}

} // namespace LxEngine
