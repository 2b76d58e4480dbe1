#pragma once

#include <cstdint>
#include <random>

#include "core/rgb_data.h"

namespace PresetTemplates {

// The random draws of a template's randomise: one 32-bit Mersenne twister, freshly seeded
// from the system's entropy source for every call, so nothing random is stored or
// repeated. Colour functions that seed themselves get a second seed of their own. Tests
// construct it from fixed seeds to compare draws one by one.
class PresetRandom
{
public:
    PresetRandom(uint32_t seed, uint32_t colourSeed) : m_engine(seed), m_colourSeed(colourSeed) {}
    static PresetRandom fromSystem();

    uint32_t next() { return uint32_t(m_engine()); }

    // 0..n-1, each equally likely: the high word of x·n, drawn again while the low word
    // falls below 2^32 mod n. n of 0 gives 0.
    uint32_t uniform(uint32_t n);
    // Bit 31 of one output.
    bool topBit() { return (next() >> 31) != 0; }
    // Bits 30-31 or 29-31 of one output.
    uint32_t top2Bits() { return next() >> 30; }
    uint32_t top3Bits() { return next() >> 29; }
    // (x >> 8) · 2^-24, in [0, 1).
    float floatFraction() { return float(next() >> 8) * (1.0f / 16777216.0f); }
    // ((x1 >> 11) + x2 · 2^21) · 2^-53 of two outputs, in [0, 1).
    double doubleFraction();

    // Indexes 0..8 weighted 2, 1, 1, 1, 1, 0, 0, 0, 2, times 0.125: 0 and 1.0 with a
    // quarter each, 0.125, 0.25, 0.375 and 0.5 with an eighth each.
    double weightedFadeFraction();

    // The seed handed to a colour function that draws on its own generator.
    uint32_t colourSeed() const { return m_colourSeed; }

private:
    std::mt19937 m_engine;
    uint32_t m_colourSeed;
};

// The colour pair of a template's random settings, drawn by the project's colour-pair
// function from the generator's colour seed.
struct PresetColourPair
{
    RGBData first;
    RGBData second;
};
PresetColourPair randomColourPair(const PresetRandom& random);

} // namespace PresetTemplates
