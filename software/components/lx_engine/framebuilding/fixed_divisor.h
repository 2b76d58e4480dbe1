#pragma once

#include <bit>
#include <cstdint>

// Division by a divisor that stays the same for many divisions (a cell size, a slot count
// for a frame's pixels), by one multiplication and a shift instead of a division
// instruction. Exact for every numerator below 2^40 and every divisor 1..2^32 - 1: with
// l = ceil(log2 d) and m = floor(2^(40 + l) / d) + 1, m x d lies above 2^(40 + l) by at most
// d <= 2^l, which keeps floor(n x m / 2^(40 + l)) equal to floor(n / d) for n < 2^40.
class FixedDivisor
{
public:
    static constexpr unsigned NUMERATOR_BITS = 40;
    static constexpr uint64_t NUMERATOR_LIMIT = uint64_t(1) << NUMERATOR_BITS;

    FixedDivisor() : FixedDivisor(1) {}
    // A divisor of 0 is taken as 1.
    explicit FixedDivisor(uint32_t divisor)
    {
        m_divisor = divisor == 0 ? 1 : divisor;
        const unsigned l = unsigned(std::bit_width(m_divisor - 1));
        m_shift = NUMERATOR_BITS + l;
        m_multiplier = uint64_t(((unsigned __int128)1 << m_shift) / m_divisor) + 1;
    }

    uint32_t divisor() const { return m_divisor; }
    // n / d and n mod d for n below NUMERATOR_LIMIT.
    uint64_t quotient(uint64_t n) const { return uint64_t(((unsigned __int128)n * m_multiplier) >> m_shift); }
    uint64_t remainder(uint64_t n) const { return n - quotient(n) * m_divisor; }

private:
    uint64_t m_multiplier = 0;
    uint32_t m_divisor = 1;
    unsigned m_shift = 0;
};
