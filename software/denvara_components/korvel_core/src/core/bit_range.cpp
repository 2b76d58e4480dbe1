#include "core/bit_range.h"

void setBitRange(bitvector& bits, uint64_t first, uint64_t count)
{
    const uint64_t end = first + count;
    for (uint64_t i = first; i < end && end > first; ++i)
        bits.set(bitvector::size_type(i));
}

bool anyBitInRange(const bitvector& bits, uint64_t first, uint64_t count)
{
    const uint64_t end = first + count;
    if (end <= first)
        return false;
    for (uint64_t i = first; i < end; ++i) {
        if (bits.test(bitvector::size_type(i)))
            return true;
    }
    return false;
}

void forEachSetRun(const bitvector& bits, const std::function<void(uint64_t first, uint64_t last)>& visit)
{
    // find_first and find_next skip whole zero blocks and find the lowest set bit of a
    // block directly.
    bitvector::size_type previous = bits.find_first();
    if (previous == bitvector::npos)
        return;
    bitvector::size_type runStart = previous;
    for (bitvector::size_type next = bits.find_next(previous); next != bitvector::npos;
         next = bits.find_next(previous)) {
        if (next != previous + 1) {
            visit(uint64_t(runStart), uint64_t(previous));
            runStart = next;
        }
        previous = next;
    }
    visit(uint64_t(runStart), uint64_t(previous));
}
