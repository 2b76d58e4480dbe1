#pragma once

#include <cstddef>
#include <cstdint>

#include "stream/bitvector.h"

// Bit-set steps that the usage records share: sets grow to take a bit, clearing a bit
// beyond a set's end does nothing.
namespace UsageBits {

inline void setGrowing(bitvector& bits, size_t bit)
{
    if (bit >= bits.size())
        bits.resize(bit + 1);
    bits.set(bit);
}

inline void resetIfInside(bitvector& bits, size_t bit)
{
    if (bit < bits.size())
        bits.reset(bit);
}

inline bool testInside(const bitvector& bits, size_t bit)
{
    return bit < bits.size() && bits.test(bit);
}

// a |= b, growing a to b's size first.
inline void unite(bitvector& a, const bitvector& b)
{
    if (b.size() > a.size())
        a.resize(b.size());
    if (b.size() == a.size()) {
        a |= b;
        return;
    }
    for (size_t i = b.find_first(); i != bitvector::npos; i = b.find_next(i))
        a.set(i);
}

template <class F>
void forEachBit(const bitvector& bits, F&& f)
{
    for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
        f(i);
}

} // namespace UsageBits
