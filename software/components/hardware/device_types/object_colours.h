#pragma once

#include <cstdint>

// The colour cycle that new spaces and groups take their colours from: ten opaque colours
// (0xAARRGGBB) in a fixed order. Pure; any thread.
namespace ObjectColours {

inline constexpr uint32_t COUNT = 10;

// The colour at a palette index (taken modulo COUNT).
uint32_t colourAt(uint32_t index);

} // namespace ObjectColours

// The colour at the cursor, moving the cursor on by one (modulo the palette size); a
// colour equal to the parent's is passed over while the cursor has not come round to
// where it started. Callers without a parent pass 0, which no palette colour equals.
uint32_t nextObjectColour(uint32_t& cursor, uint32_t parentColour);
