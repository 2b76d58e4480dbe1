#pragma once

#include <cstdint>
#include <functional>

#include "stream/bitvector.h"

// Whole-range operations on a bitvector: sets of object ids, DMX channels or model rows.
// The range first .. first + count - 1 must lie inside the vector; callers keep it there.

// Marks every bit of the range; a count of 0 marks nothing.
void setBitRange(bitvector& bits, uint64_t first, uint64_t count);

// Whether any bit of the range is marked; false for a count of 0.
bool anyBitInRange(const bitvector& bits, uint64_t first, uint64_t count);

// Calls visit(first, last) once for every maximal run of marked bits, in ascending order,
// both ends inclusive. Its cost follows the marked bits and the blocks, not the clear
// bits. An empty function fails as std::function does when it is called (only when at
// least one bit is marked).
void forEachSetRun(const bitvector& bits, const std::function<void(uint64_t first, uint64_t last)>& visit);
