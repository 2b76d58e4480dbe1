#pragma once

#include <compare>
#include <cstdint>

#include <QtCore/QMetaType>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The six-byte colour of looks, presets, palettes, gradients and editors. Each of the
// first five bytes counts only when its bit in componentMask is set (bit 0 red ... bit 4
// level); 31 marks a complete colour.
struct RGBData : Archive::PersistentValue<186, "RGBData">
{
    static constexpr uint8_t RED_BIT = 0x01;
    static constexpr uint8_t GREEN_BIT = 0x02;
    static constexpr uint8_t BLUE_BIT = 0x04;
    static constexpr uint8_t ALPHA_BIT = 0x08;
    static constexpr uint8_t LEVEL_BIT = 0x10;
    static constexpr uint8_t COMPLETE = 0x1F;
    // Alpha and level hold their neutral values but no colour is chosen.
    static constexpr uint8_t UNSET_MASK = ALPHA_BIT | LEVEL_BIT;
    static constexpr uint8_t NEUTRAL_LEVEL = 128;

    constexpr RGBData() = default;
    constexpr RGBData(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t l, uint8_t mask)
        : red(r), green(g), blue(b), alpha(a), level(l), componentMask(mask)
    {
    }

    // The colour of one image pixel, given as a 32-bit ARGB word (alpha in the top
    // byte); no pixel gives black with no alpha. Either way the colour is complete.
    static constexpr RGBData fromPixel(const uint32_t* argbPixel)
    {
        if (!argbPixel)
            return RGBData(0, 0, 0, 0, NEUTRAL_LEVEL, COMPLETE);
        const uint32_t p = *argbPixel;
        return RGBData(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24), NEUTRAL_LEVEL, COMPLETE);
    }

    constexpr bool isComplete() const { return componentMask == COMPLETE; }

    // Scales red, green and blue so that the largest becomes 255, keeping hue and
    // saturation; black stays black.
    void maximise();
    // (max(red, green, blue) × 65536 + 128) / 255: how bright the colour is, 0x10000
    // being full.
    uint32_t brightnessLevel() const;

    // The six bytes, unframed. Streams before version 103 held a flag in the last byte:
    // 1 for a complete colour, anything else for none.
    void read(InStream& in);
    void write(OutStream& out) const;

    // All six bytes; ordered byte by byte in field order.
    constexpr bool operator==(const RGBData&) const = default;
    constexpr auto operator<=>(const RGBData&) const = default;

    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    uint8_t level = NEUTRAL_LEVEL;
    uint8_t componentMask = UNSET_MASK;
};

Q_DECLARE_METATYPE(RGBData)
