#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include "output/param_range.h"

class FixtureModelElement;

// The DMX value of fraction f (0..65536, more counts as 65536) across a function's range;
// 0 without a range.
inline uint16_t rangeValueAt(const ParamRange* range, uint32_t fraction)
{
    return range ? range->valueAt(fraction < 65536u ? fraction : 65536u) : 0;
}

// A span as a byte of the range, measured from its starting end; 0 without a range or
// when the range is one value.
inline uint8_t rangeSpanOf(const ParamRange* range, uint32_t span)
{
    if (!range || range->low == range->high)
        return 0;
    const int32_t value = rangeValueAt(range, span);
    const int32_t from = range->isInverted() ? range->high : range->low;
    return uint8_t(std::abs(value - from) * 255 / (int32_t(range->high) - int32_t(range->low)));
}

// What the effect renderers read of one fixture type's element, resolved once: the
// ranges of intensity, cyan, magenta, yellow and colour temperature and the element's
// colour capabilities. Renderers write several channels for every fixture element, and
// finding a range means a search of the type's parameter table; the elements of one
// fixture type share all of it.
struct EntryChannels
{
    static constexpr uint8_t FUNCTIONS = 5;

    // A function's range as valueAt reads it: its low end, its width (high - low, taken as
    // an unsigned number as ParamRange::valueIn takes it) and whether it is inverted; all 0
    // without a range, which gives the value 0 as rangeValueAt does. Kept by value: the
    // renderers write several channels of every element, and each would otherwise reach
    // through its range pointer for them.
    struct Level
    {
        uint32_t low = 0;
        uint32_t width = 0;
        bool inverted = false;
        bool operator==(const Level&) const = default;
    };

    std::array<const ParamRange*, FUNCTIONS> ranges{};
    std::array<Level, FUNCTIONS> levels{};
    bool mixesColour = false;
    bool hasColourTemperature = false;
    bool cyanInverted = false;

    // Refers into the entry: valid while the entry is.
    static EntryChannels of(const FixtureModelElement& entry);
    // The channels point into the entry: a temporary would leave them dangling.
    static EntryChannels of(FixtureModelElement&&) = delete;

    // rangeValueAt(ranges[function], fraction), by the same steps.
    uint16_t valueAt(uint8_t function, uint32_t fraction) const
    {
        const Level& level = levels[function];
        const uint32_t f = fraction < ParamRange::FULL_FRACTION ? fraction : ParamRange::FULL_FRACTION;
        const uint32_t g = level.inverted ? ParamRange::FULL_FRACTION - f : f;
        return uint16_t(level.low + ((g * level.width + 0x8000u) >> 16));
    }
    uint8_t rangeSpan(uint8_t function, uint32_t span) const { return rangeSpanOf(ranges[function], span); }
};
