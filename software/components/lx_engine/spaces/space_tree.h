#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "archive/space_cursor.h"
#include "groups/space.h"
#include "stream/bitvector.h"

// Steps from a space to its parent, as the calling thread sees the spaces (array 45).
using SpaceCursor = Korvel::SpaceCursor<Space>;

// The number of spaces from the space up to and including the root: 1 for the root, 0 for -1.
int spaceDepth(int32_t spaceId);

// The (user number, space id) pairs of the spaces of the set whose parent is parentId, as
// stored, ascending by user number and then by space id, both as unsigned numbers.
std::vector<std::pair<uint32_t, uint32_t>> spaceChildrenSorted(const std::set<uint32_t>& spaces, int32_t parentId);

namespace PellixOperations {

// The number of space slots: space ids run from 0 to 29.
constexpr size_t SPACE_SLOTS = 30;

// The space and every space above it, as the calling thread sees them (30 bits). An id
// that names no space is kept but ends the walk; ids outside the slots are left out, and
// a cycle of parents is walked once.
bitvector spaceWithAncestors(int32_t spaceId);
// The union of spaceWithAncestors over the set.
bitvector spacesWithAncestors(const bitvector& spaces);

} // namespace PellixOperations

namespace LxEngine {

// Numbers the spaces of the set in the order of a tree view: depth first from the root
// (space 0, always number 0), children by user number. A space whose parents do not lead
// through spaces of the set to the root gets no number.
std::map<uint32_t, uint32_t> getSpaceSortOrder(const std::set<uint32_t>& spaces);

} // namespace LxEngine
