#pragma once

#include <cstdint>

#include "stream/bitvector.h"

// The one-byte group code of a set of flags, from the set's first 32-bit word: 2 when bit
// 4 is set; else 3 for bit 5 or 6; else 1 for any of bits 1 to 3; else 0 for bit 0; else
// 255 (also for an empty set).
uint8_t flagGroupCode(const bitvector& flags);
