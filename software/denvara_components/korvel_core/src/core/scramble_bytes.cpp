#include "core/scramble_bytes.h"

namespace ScrambleDetail {

// Fixed for the file format: changing either makes existing scrambled data unreadable.
constexpr uint32_t kStartValue = 0x5A17C3E9u;
// Taps 32, 22, 2 and 1 of a maximal-length register, as bits of the old state.
constexpr uint32_t kTapMask = (1u << 0) | (1u << 1) | (1u << 21) | (1u << 31);

uint8_t step(uint32_t& state)
{
    const uint32_t feedback = uint32_t(__builtin_parity(state & kTapMask));
    state = (state >> 1) | (feedback << 31);
    return uint8_t(state);
}

void feedBack(uint32_t& state, uint8_t plain)
{
    state ^= uint32_t(plain) * 0x01010101u;
}

} // namespace ScrambleDetail

void scrambleBytes(qint64 length, const char* input, char* output, uint32_t* state)
{
    uint32_t local = ScrambleDetail::kStartValue;
    uint32_t& current = state ? *state : local;
    for (qint64 i = 0; i < length; ++i) {
        const uint8_t plain = uint8_t(input[i]);
        output[i] = char(plain ^ ScrambleDetail::step(current));
        ScrambleDetail::feedBack(current, plain);
    }
}

void unscrambleBytes(qint64 length, const char* input, char* output, uint32_t* state)
{
    uint32_t local = ScrambleDetail::kStartValue;
    uint32_t& current = state ? *state : local;
    for (qint64 i = 0; i < length; ++i) {
        const uint8_t plain = uint8_t(uint8_t(input[i]) ^ ScrambleDetail::step(current));
        output[i] = char(plain);
        ScrambleDetail::feedBack(current, plain);
    }
}
