/*
 * Computes in 16.16 fixed point with 64-bit intermediates, adding 0x8000 before each shift so that
 * results round to nearest.
 */
#include "playback/emitter_mix.h"

#include <algorithm>

#include "output/fixture_model.h"

uint8_t EmitterMix::level(const HueTable& table, uint32_t hue, uint32_t saturation, uint32_t value)
{
    constexpr uint32_t positions = HueTable::POSITIONS;
    // The product's upper half is the table position, its lower half the fraction towards the
    // next: with 8 positions, hue 0x3000 would give position 1, fraction 0x8000.
    const uint64_t scaledHue = uint64_t{hue & 0xFFFF} * positions;
    const uint32_t i = static_cast<uint32_t>(scaledHue >> 16);
    const int64_t f = static_cast<int64_t>(scaledHue & 0xFFFF);
    const int64_t a = table.levels[i];
    const int64_t b = table.levels[(i + 1) % positions]; // the wheel wraps
    const int64_t atHue = a + (((b - a) * f + 0x8000) >> 16);
    const int64_t s = std::min<uint32_t>(saturation, 0x10000);
    const int64_t mixed = ((atHue * s + 0x8000) >> 16) + ((int64_t{table.white} * (0x10000 - s) + 0x8000) >> 16);
    const int64_t v = std::min<uint32_t>(value, 0x10000);
    return static_cast<uint8_t>(std::clamp<int64_t>((mixed * v + 0x8000) >> 16, 0, 255));
}
