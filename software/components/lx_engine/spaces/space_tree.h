#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "archive/space_cursor.h"
#include "groups/space.h"

// Steps from a space to its parent, as the calling thread sees the spaces (array 45).
using SpaceCursor = Korvel::SpaceCursor<Space>;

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
