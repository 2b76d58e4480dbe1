#pragma once

#include <cstdint>

#include "stream/bitvector.h"

// Where selected objects stand in the space hierarchy. Spaces form a tree through the
// parent of their location; both read the stored project.

// The spaces (a 30-bit set) that the given scenes (a set of scene ids) belong to; scenes
// that do not exist or stand in no space add nothing.
bitvector spacesOfScenes(const bitvector& scenes);

// -1 for an empty set; the space itself for a set of one; otherwise the deepest space that
// contains all of them, each space counting as containing itself (-1 when they share no
// space). A damaged file whose parents form a cycle is walked once.
int32_t commonSpace(const bitvector& spaces);
