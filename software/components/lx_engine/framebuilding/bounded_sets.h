#pragma once

#include <cstdint>

#include "playback/engine_limits.h"
#include "stream/bitvector.h"

// The fixed-size sets of frame building (fixture elements, spaces, functions). They are
// written only within their size: an id beyond it names nothing the engine can play, so
// it is skipped, and logged, since it points at a damaged or oversized project.
namespace BoundedSets {

constexpr uint32_t ELEMENTS = Pellix::MAX_FIXEL_OBJECTS;
constexpr uint32_t SPACES = Pellix::MAX_SPACE_OBJECTS;
constexpr uint32_t FUNCTIONS = 64;

// Sets the id's bit when it lies within the set; false (and a log line naming what was
// skipped) otherwise.
bool setWithin(bitvector& set, uint32_t id, const char* what);

} // namespace BoundedSets
