#pragma once

#include <cstdint>

#include "stream/bitvector.h"

// What the fixture instances placed in spaces say about the spaces, as the calling
// thread sees the instances.

// The spaces (30 bits) that hold the instances of the set; instances that do not exist
// or stand in no space add nothing.
bitvector spacesOfFixtureInstances(const bitvector& instances);
// The order position for a fixture that gets an instance in the space: one more than the
// largest order position of the fixtures with an instance there, at most 2000; 1 when
// the space holds no instance with a position.
int32_t nextOrderPosition(int32_t spaceId);
