#pragma once

#include <array>
#include <cstdint>

#include "core/rgb_data.h"
#include "programming/lkel.h"

class FixtureModelElement;
struct ParamRange;

// The timing rules of periodic effects and the conversion of preset colours into the
// channels of look elements, shared by the preset builders and renderers.

// The period of a periodic effect in 10 ms units, at least 1. With cycleTimeMode the
// speed is a cycle time in ms, else a number of cycles over the element.
int presetPeriod(uint8_t cycleTimeMode, uint32_t speed, int32_t durationMs);

struct SpreadTiming
{
    int32_t phaseOffset = 0;
    int32_t stepPeriod = 0;
    bool stepped = false;
};
// The spread kinds that presets store: all elements in step, a chase that offsets each
// element's phase, and the chase or the step alone with the step period divided over the
// elements. Any other kind spreads nothing.
enum SpreadKind : int
{
    SPREAD_IN_STEP = 0,
    SPREAD_CHASE = 1,
    SPREAD_CHASE_DIVIDED = 2,
    SPREAD_STEPPED = 3,
    SPREAD_CHASE_DIVIDED_STEPPED = 4,
};
SpreadTiming spreadTiming(int spreadKind, int32_t period, uint32_t index, uint32_t count, uint32_t scale);

// spreadTiming for the indexes of one count: what does not depend on the index is worked
// out once, the offset of each index still takes its division (a product with the
// reciprocal can differ in the last place).
class SpreadTimer
{
public:
    SpreadTimer() = default;
    SpreadTimer(int spreadKind, int32_t period, uint32_t count, uint32_t scale);

    SpreadTiming at(uint32_t index) const
    {
        SpreadTiming timing = m_timing;
        if (m_offsets && m_canDivide)
            timing.phaseOffset = int32_t(double(uint32_t(m_period) * index) / m_x);
        return timing;
    }

private:
    SpreadTiming m_timing;
    int32_t m_period = 0;
    double m_x = 0;
    bool m_canDivide = false;
    bool m_offsets = false;
};

// Cyan, magenta and yellow of the colour at full brightness (16-bit fractions) and its
// brightness (16.16).
struct IntensityCmy
{
    uint32_t cyan = 0;
    uint32_t magenta = 0;
    uint32_t yellow = 0;
    uint32_t brightness = 0;
};
IntensityCmy rgbDataToIntensityCmy(const RGBData& colour);
// The fifth byte scaled to 0..65536. Inline: the gradient renderers take it for every
// element.
inline uint32_t colourTemperatureOf(const RGBData& colour)
{
    return uint32_t(colour.level) * 65536 / 255;
}
// A preset colour counts when its level (the fourth byte) is not 0.
inline bool isPresetColourSet(const RGBData& colour)
{
    return colour.alpha != 0;
}

struct ChannelSpan
{
    static constexpr uint32_t ONE_COLOUR = 0xFFFFFFFF;

    uint32_t base = 0;
    // The distance to the other colour; ONE_COLOUR when only one colour is present.
    uint32_t span = 0;
    bool rising = false;
    bool operator==(const ChannelSpan&) const = default;
};

// Intensity, cyan, magenta, yellow, colour temperature.
struct ColourPairSpans
{
    std::array<ChannelSpan, 5> channels;
    const ChannelSpan& intensity() const { return channels[0]; }
};
ColourPairSpans colourPairSpans(const RGBData& a, const RGBData& b);

// The DMX value of the function's range at fraction f (0..65536); 0 when the element
// entry has no such function.
uint16_t parameterValueAt(const FixtureModelElement& entry, uint8_t function, uint32_t fraction);
// A span as a byte of the function's range; 0 when absent or the range is one value.
uint8_t parameterRangeSpan(const FixtureModelElement& entry, uint8_t function, uint32_t span);

// Writes one fixture function of an effect look element.
void setLkelChannel(Lkel& element, uint8_t function, const ChannelSpan& span, const FixtureModelElement& entry,
                    bool flag);
// The same with the function's range resolved by the caller (null when the type has none).
void setLkelChannel(Lkel& element, uint8_t function, const ChannelSpan& span, const ParamRange* range, bool flag);
