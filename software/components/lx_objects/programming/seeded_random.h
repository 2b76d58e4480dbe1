#pragma once

#include <cstdint>
#include <random>

// The seeded draws behind random preset colours. A stored seed must give the same colours
// on every platform and with every standard library, so only the generators are taken
// from the standard library (their output sequences are fixed by the standard); the
// distributions, whose algorithms each library chooses for itself, are written out here.

// The 32-bit Mersenne Twister with a uniform double in [0, 1) built from two outputs.
class MersenneDraws
{
public:
    explicit MersenneDraws(int32_t seed) : m_engine(uint32_t(seed)) {}

    uint32_t next() { return uint32_t(m_engine()); }

    // ((x1 >> 11) + x2 × 2^21) / 2^53 of two successive outputs; the sum is below 2^53,
    // so the double holds it exactly.
    double unit()
    {
        const uint32_t x1 = next();
        const uint32_t x2 = next();
        return (double(x1 >> 11) + double(x2) * 2097152.0) / 9007199254740992.0;
    }

private:
    std::mt19937 m_engine;
};

// The minimal-standard linear congruential generator (multiplier 48271, modulus 2^31 - 1).
class MinstdDraws
{
public:
    static constexpr uint32_t MODULUS = 2147483647u;

    // The seed is taken as the 32-bit pattern of the signed value, reduced by the modulus;
    // a seed that reduces to 0 counts as 1 (0 would stay 0 for ever).
    explicit MinstdDraws(int32_t seed) : m_engine(startState(seed)) {}

    // 1 to MODULUS - 1.
    uint32_t next() { return uint32_t(m_engine()); }

    // (state - 1) / (MODULUS - 1) after advancing, in [0, 1).
    double unit()
    {
        double u = 1.0;
        while (!(u < 1.0))
            u = double(next() - 1) / double(MODULUS - 1);
        return u;
    }

    // A whole number from low to high inclusive (high - low below MODULUS - 1), every one
    // equally likely: outputs past the last whole multiple of the range are drawn again.
    uint32_t between(uint32_t low, uint32_t high)
    {
        const uint32_t range = high - low + 1;
        const uint32_t outputs = MODULUS - 1;
        const uint32_t limit = outputs - outputs % range;
        uint32_t x = 0;
        do
            x = next() - 1;
        while (x >= limit);
        return low + x % range;
    }

private:
    static uint32_t startState(int32_t seed)
    {
        const uint32_t s = uint32_t(seed) % MODULUS;
        return s == 0 ? 1 : s;
    }

    std::minstd_rand m_engine;
};
