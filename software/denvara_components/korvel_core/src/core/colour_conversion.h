#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Conversions between red-green-blue and hue-saturation-value. Effect renderers call
// them per pixel and per frame, so they are inline, allocate nothing and the fixed-point
// forms stay out of floating point.
//
// Scales:
// - float: every component 0-1; the hue is a fraction of a turn (0 red, 1/3 green,
//   2/3 blue).
// - 8-bit: red, green and blue 0-255; hue, saturation and value unsigned 16.16, 0x10000
//   being 1 (a full turn for the hue).
// - 16-bit: red, green and blue 0-65536 (65536 full); hue, saturation and value 16.16.
//
// From a colour the hue is found by sector: each channel is scaled so that the largest is
// full, and its distance below full picks one of six sectors and the position inside it.

namespace colour_conversion_detail {

// The pure colour of each sector of the hue circle: for red, green and blue, which of
// the levels {full, rising fraction, zero, falling fraction} it takes.
enum Level : uint8_t { Full, Rising, Zero, Falling };
constexpr Level sectorLevels[6][3] = {
    {Full, Rising, Zero},    // red to yellow
    {Falling, Full, Zero},   // yellow to green
    {Zero, Full, Rising},    // green to cyan
    {Zero, Falling, Full},   // cyan to blue
    {Rising, Zero, Full},    // blue to magenta
    {Full, Zero, Falling},   // magenta to red
};

// Going back from a colour to its sector: the outcome of comparing the distances of the
// rescaled channels below full picks the sector, the channel whose distance gives the
// position inside it, and whether the position runs the other way (full minus it).
// Indexed by (dr < dg) | (dr < db) << 1 | (dg < db) << 2; in order of precedence:
// - red nearest full: sector 0 from green (reversed) when green is nearer than blue,
//   else sector 5 from blue;
// - else green nearer than blue: sector 1 from red when red is nearer than blue, else
//   sector 2 from blue (reversed);
// - else red nearer than green: sector 4 from red (reversed);
// - else sector 3 from green.
struct SectorChoice
{
    uint8_t sector;
    uint8_t channel;   // 0 red, 1 green, 2 blue
    bool reversed;
};
constexpr SectorChoice sectorChoices[8] = {
    {3, 1, false}, {4, 0, true}, {3, 1, false}, {5, 2, false},
    {2, 2, true},  {2, 2, true}, {1, 0, false}, {0, 1, true},
};

// Table lookups in place of a chain of branches: the sectors of neighbouring pixels
// vary, and mispredicted branches would cost more than the conversion itself.
template <typename T, typename Fraction>
inline void hueSector(T distRed, T distGreen, T distBlue, T full, Fraction fraction, T& sector, T& position)
{
    const unsigned index = unsigned(distRed < distGreen) | unsigned(distRed < distBlue) << 1
        | unsigned(distGreen < distBlue) << 2;
    const SectorChoice choice = sectorChoices[index];
    const T distances[3] = {distRed, distGreen, distBlue};
    const T part = fraction(distances[choice.channel]);
    sector = T(choice.sector);
    position = choice.reversed ? full - part : part;
}

} // namespace colour_conversion_detail

// Only the fractional part of the hue counts, so 1.25 is 0.25.
inline void hueToRgbF(float hue, float saturation, float value, float& red, float& green, float& blue)
{
    float h = (hue - std::floor(hue)) * 6.0f;
    // A tiny negative hue rounds up to a whole turn (and NaN compares false): both are red.
    if (!(h >= 0.0f && h < 6.0f))
        h = 0.0f;
    const int sector = int(h);
    const float f = h - float(sector);

    using namespace colour_conversion_detail;
    const float levels[4] = {1.0f, f, 0.0f, 1.0f - f};
    const float r = levels[sectorLevels[sector][0]];
    const float g = levels[sectorLevels[sector][1]];
    const float b = levels[sectorLevels[sector][2]];
    red = (1.0f - (1.0f - r) * saturation) * value;
    green = (1.0f - (1.0f - g) * saturation) * value;
    blue = (1.0f - (1.0f - b) * saturation) * value;
}

// Only the low 16 bits of the hue count, so 0x10000 is 0. Saturation and value are
// expected in 0-0x10000.
inline void hueToRgb8(uint32_t hue, uint32_t saturation, uint32_t value, uint32_t& red, uint32_t& green,
                      uint32_t& blue)
{
    const uint32_t h6 = 6u * (hue & 0xFFFFu);
    const uint32_t sector = h6 >> 16;
    const uint32_t d = (((h6 & 0xFFFFu) + 254u) * 255u) >> 16;

    using namespace colour_conversion_detail;
    const uint32_t levels[4] = {255u, d, 0u, 255u - d};
    const uint32_t r = levels[sectorLevels[sector][0]];
    const uint32_t g = levels[sectorLevels[sector][1]];
    const uint32_t b = levels[sectorLevels[sector][2]];
    const auto shade = [saturation, value](uint32_t x) {
        return ((255u - (((255u - x) * saturation + 0x8000u) >> 16)) * value + 0x8000u) >> 16;
    };
    red = shade(r);
    green = shade(g);
    blue = shade(b);
}

// Inputs above 1 count as 1. A pure red, or any red whose green equals its blue, comes
// out as a whole turn (1) rather than 0.
inline void rgbToHsvF(float red, float green, float blue, float& hue, float& saturation, float& value)
{
    red = std::min(red, 1.0f);
    green = std::min(green, 1.0f);
    blue = std::min(blue, 1.0f);
    const float largest = std::max({red, green, blue});
    value = largest;
    if (largest == 0.0f) {
        hue = 0.0f;
        saturation = 0.0f;
        return;
    }
    const float distRed = 1.0f - red / largest;
    const float distGreen = 1.0f - green / largest;
    const float distBlue = 1.0f - blue / largest;
    const float span = std::max({distRed, distGreen, distBlue});
    saturation = span;
    if (span == 0.0f) {
        hue = 0.0f;
        return;
    }
    float sector = 0.0f;
    float position = 0.0f;
    colour_conversion_detail::hueSector(
        distRed, distGreen, distBlue, 1.0f, [span](float d) { return d / span; }, sector, position);
    hue = (sector + position) / 6.0f;
}

// Inputs above 255 count as 255. A value of 0x10000 is full; a hue of a whole turn is
// given as 0, so the hue always stays below 0x10000.
inline void rgbToHsv8(uint32_t red, uint32_t green, uint32_t blue, uint32_t& hue, uint32_t& saturation,
                      uint32_t& value)
{
    red = std::min(red, 255u);
    green = std::min(green, 255u);
    blue = std::min(blue, 255u);
    const uint32_t largest = std::max({red, green, blue});
    value = (largest * 65536u + 127u) / 255u;
    if (value == 0) {
        hue = 0;
        saturation = 0;
        return;
    }
    // Each channel rescaled so that the largest reads 255, rounded.
    const auto normalise = [v = value](uint32_t c) { return (c * 65536u + v / 2u) / v; };
    const int32_t distRed = 255 - int32_t(normalise(red));
    const int32_t distGreen = 255 - int32_t(normalise(green));
    const int32_t distBlue = 255 - int32_t(normalise(blue));
    const int32_t span = std::max({distRed, distGreen, distBlue});
    saturation = (uint32_t(span) * 65536u + 127u) / 255u;
    if (span == 0) {
        hue = 0;
        return;
    }
    int32_t sector = 0;
    int32_t position = 0;
    colour_conversion_detail::hueSector<int32_t>(
        distRed, distGreen, distBlue, 65536, [span](int32_t d) { return (d * 65536 + span / 2) / span; }, sector,
        position);
    hue = (uint32_t(sector) * 65536u + uint32_t(position) + 3u) / 6u;
    hue &= 0xFFFFu;
}

// Inputs above 65536 count as 65536. Unlike the 8-bit form, a hue of a whole turn comes
// out as 0x10000.
inline void rgbToHsv16(uint32_t red, uint32_t green, uint32_t blue, uint32_t& hue, uint32_t& saturation,
                       uint32_t& value)
{
    red = std::min(red, 65536u);
    green = std::min(green, 65536u);
    blue = std::min(blue, 65536u);
    const uint32_t largest = std::max({red, green, blue});
    value = largest;
    if (largest == 0) {
        hue = 0;
        saturation = 0;
        return;
    }
    // x × 65536 / of, truncated, for x <= of <= 65536. Only x = of = 65536 would need more
    // than 32 bits, and x = of gives exactly 65536; 32-bit division is the faster kind.
    const auto scaled = [](uint32_t x, uint32_t of) { return x >= of ? 65536u : (x << 16) / of; };
    // Each channel rescaled so that the largest reads 65536.
    const auto normalise = [largest, scaled](uint32_t c) { return scaled(c, largest); };
    const uint32_t distRed = 65536u - normalise(red);
    const uint32_t distGreen = 65536u - normalise(green);
    const uint32_t distBlue = 65536u - normalise(blue);
    const uint32_t span = std::max({distRed, distGreen, distBlue});
    saturation = span;
    if (span == 0) {
        hue = 0;
        return;
    }
    uint32_t sector = 0;
    uint32_t position = 0;
    colour_conversion_detail::hueSector<uint32_t>(
        distRed, distGreen, distBlue, 65536u,
        [span, scaled](uint32_t d) { return scaled(d, span); }, sector, position);
    // (sector × 65536 + fraction) × 65536 / 393216, truncated, is exactly this.
    hue = (sector * 65536u + position) / 6u;
}
