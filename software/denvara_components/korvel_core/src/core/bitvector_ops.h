#pragma once

#include <cstdint>

#include "stream/bitvector.h"

// Bit operations on the system's bitvector, indexed by ObjectId or element number.

inline constexpr uint32_t BITVECTOR_NO_BIT = 0xFFFFFFFFu;

// bitCount clear bits with the given bit set (none for BITVECTOR_NO_BIT). A bit at or
// beyond the count is a caller's mistake: it is reported and left unset.
bitvector makeBitvector(uint32_t bitCount, uint32_t bit = BITVECTOR_NO_BIT);

// Set or toggle a bit. A bit at or beyond the end first grows the vector to cover it
// (new bits clear) when grow is true; otherwise the call changes nothing and returns
// false. BITVECTOR_NO_BIT names no bit and is refused.
bool setBit(bitvector& bits, uint32_t index, bool grow);
bool flipBit(bitvector& bits, uint32_t index, bool grow);

// Clears a bit; false, without growing, for a bit at or beyond the end.
bool resetBit(bitvector& bits, uint32_t index);
