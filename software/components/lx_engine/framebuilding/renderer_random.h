#pragma once

#include <cstdint>

#include "programming/seeded_random.h"

// The seeded draws of the preset renderers. Each renderer owns its generators, so a
// rebuild gives the same frames whatever else runs in the process.

// The classic 15-bit linear congruential generator of the C runtime
// (state = state x 214013 + 2531011, output bits 16-30 of the state), so that effects
// stored with a seed look as they always did. Draws 0 to 32767.
class Rand15
{
public:
    static constexpr uint32_t MAX = 32767;

    explicit Rand15(uint32_t seed = 1) : m_state(seed) {}
    void seed(uint32_t seed) { m_state = seed; }
    uint32_t next()
    {
        m_state = m_state * 214013u + 2531011u;
        return (m_state >> 16) & MAX;
    }

private:
    uint32_t m_state;
};

// A whole number in [low, high] from the minimal-standard generator: step it, take
// k = (state - 1) / (2147483646 / (range + 1)) and step again while k is past the range.
// The range high - low must stay below 2147483645.
inline int32_t drawRandomInteger(MinstdDraws& generator, int32_t low, int32_t high)
{
    const uint32_t range = uint32_t(high - low);
    const uint32_t bucket = 2147483646u / (range + 1);
    uint32_t k = 0;
    do
        k = (generator.next() - 1) / bucket;
    while (k > range);
    return low + int32_t(k);
}
