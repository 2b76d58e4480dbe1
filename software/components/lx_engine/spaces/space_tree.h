#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "archive/object_ptr.h"
#include "groups/space.h"

// Steps from a space to its parent, as the calling thread sees the spaces (array 45).
// Once the cursor has moved past the root its id is -1 and it holds no space.
class SpaceCursor
{
public:
    explicit SpaceCursor(int32_t spaceId);

    // Moves to the current space's parent; a cursor at -1 stays there.
    SpaceCursor& toParent();

    // The number of toParent steps that a copy of this cursor needs to reach the other
    // cursor's id; the other cursor is an ancestor of this one or the end (-1). A walk
    // that reaches -1 first stops there, and so does one that comes back to a space it
    // has already passed (a damaged file whose parents form a cycle): every space is
    // counted once.
    int distance(const SpaceCursor& other) const;

    int32_t id() const { return m_id; }
    const Archive::ConstObjectPtr<Space>& space() const { return m_space; }

private:
    int32_t m_id = -1;
    Archive::ConstObjectPtr<Space> m_space;
};

// The number of spaces from the space up to and including the root: 1 for the root, 0 for -1.
int spaceDepth(int32_t spaceId);

// The (user number, space id) pairs of the spaces of the set whose parent is parentId, as
// stored, ascending by user number and then by space id, both as unsigned numbers.
std::vector<std::pair<uint32_t, uint32_t>> spaceChildrenSorted(const std::set<uint32_t>& spaces, int32_t parentId);

namespace LxEngine {

// Numbers the spaces of the set in the order of a tree view: depth first from the root
// (space 0, always number 0), children by user number. A space whose parents do not lead
// through spaces of the set to the root gets no number.
std::map<uint32_t, uint32_t> getSpaceSortOrder(const std::set<uint32_t>& spaces);

} // namespace LxEngine
