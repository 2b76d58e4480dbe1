#pragma once

#include <cstdint>

// The two value scales of the colour cards: bytes 0-255 on the cards, the look editor's
// function values 0-65536 (65536 full) inside. Conversions round to the nearest step.
namespace ColourValueScale {

struct ValueRange
{
    int32_t low = 0;
    int32_t high = 0;
};

constexpr ValueRange BYTE_RANGE{0, 255};
constexpr ValueRange INTERNAL_RANGE{0, 65536};
constexpr int32_t FULL = INTERNAL_RANGE.high;

constexpr int32_t internalToByte(int32_t v)
{
    const int64_t span = int64_t(INTERNAL_RANGE.high) - INTERNAL_RANGE.low;
    if (span == 0)
        return BYTE_RANGE.low;
    return BYTE_RANGE.low
           + int32_t(((int64_t(v) - INTERNAL_RANGE.low) * (BYTE_RANGE.high - BYTE_RANGE.low) + span / 2) / span);
}

constexpr int32_t byteToInternal(int32_t b)
{
    const int64_t span = int64_t(BYTE_RANGE.high) - BYTE_RANGE.low;
    if (span == 0)
        return INTERNAL_RANGE.low;
    return INTERNAL_RANGE.low
           + int32_t(((int64_t(b) - BYTE_RANGE.low) * (INTERNAL_RANGE.high - INTERNAL_RANGE.low) + span / 2) / span);
}

// Cyan, magenta and yellow are shown as red, green and blue: their values are inverted.
constexpr bool isSubtractive(uint32_t functionId)
{
    return functionId >= 1 && functionId <= 3;
}

constexpr int32_t shownValue(uint32_t functionId, int32_t v)
{
    return isSubtractive(functionId) ? FULL - v : v;
}

} // namespace ColourValueScale
