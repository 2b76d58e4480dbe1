/*
 * Works out the timing and the channel values of colour presets. A speed becomes a period, which
 * is spread over the positions as phase offsets and step periods. Separately, a pair of colours
 * becomes one span per channel in 16-bit fractions, which setLkelChannel scales into a fixture
 * type's range and writes into an Lkel.
 */
#include "framebuilding/preset_timing_colour.h"

#include <algorithm>
#include <cstdlib>

#include "core/colour_conversion.h"
#include "framebuilding/entry_channels.h"
#include "output/fixture_model_element.h"

// The result is in 10 ms units. With cycleTimeMode set, speed is the cycle time in ms; otherwise
// it is the number of cycles in the element: 10000 ms at speed 4 gives 1000 / 4 = 250. The clamp
// keeps the period at 1 or more, even for an empty element.
int presetPeriod(uint8_t cycleTimeMode, uint32_t speed, int32_t durationMs)
{
    int64_t period = 0;
    if (cycleTimeMode)
        period = speed / 10;
    else
        // No cycles at all is taken as one over the whole element.
        period = (durationMs / 10) / int64_t(std::max<uint32_t>(speed, 1));
    return int(std::clamp<int64_t>(period, 1, INT32_MAX));
}

SpreadTiming spreadTiming(int spreadKind, int32_t period, uint32_t index, uint32_t count, uint32_t scale)
{
    // The scale is a fraction of 65536, so x is the number of positions one period is spread over.
    // Period 100, count 4 and scale 65536 give x = 4: index 1 is offset by 25 and the divided step
    // period is 25. Twice the scale halves both, cut to 12.
    const double x = double(count * scale) / 65536.0;
    SpreadTiming timing{0, period, false};
    // Without positions to spread over there is nothing to offset.
    const bool canDivide = x > 0;
    const auto offset = [&] { return canDivide ? int32_t(double(uint32_t(period) * index) / x) : 0; };
    const auto stepPeriod = [&] { return canDivide ? int32_t(period / x) : period; };
    switch (spreadKind) {
    case SPREAD_CHASE:
        timing.phaseOffset = offset();
        break;
    case SPREAD_CHASE_DIVIDED:
        timing.phaseOffset = offset();
        timing.stepPeriod = stepPeriod();
        break;
    case SPREAD_STEPPED:
        timing.stepped = true;
        break;
    case SPREAD_CHASE_DIVIDED_STEPPED:
        timing.phaseOffset = offset();
        timing.stepPeriod = stepPeriod();
        timing.stepped = true;
        break;
    default:
        break;
    }
    return timing;
}

SpreadTimer::SpreadTimer(int spreadKind, int32_t period, uint32_t count, uint32_t scale)
{
    // As spreadTiming: the timing of index 0 carries all that does not change with the
    // index.
    m_timing = spreadTiming(spreadKind, period, 0, count, scale);
    m_period = period;
    m_x = double(count * scale) / 65536.0;
    m_canDivide = m_x > 0;
    // Only these kinds shift with the index; the stepped kind and unknown kinds keep offset 0
    // throughout.
    m_offsets =
        spreadKind == SPREAD_CHASE || spreadKind == SPREAD_CHASE_DIVIDED || spreadKind == SPREAD_CHASE_DIVIDED_STEPPED;
}

IntensityCmy rgbDataToIntensityCmy(const RGBData& colour)
{
    uint32_t h = 0, s = 0, v = 0;
    rgbToHsv8(colour.red, colour.green, colour.blue, h, s, v);
    uint32_t r = 0, g = 0, b = 0;
    // The hue is turned back into RGB at full value, so the brightness goes into v alone and does
    // not darken the mix a second time. The complements then run from 0 (level 255) to 65536
    // (level 0).
    hueToRgb8(h, s, 65536, r, g, b);
    return {((255 - r) << 16) / 255, ((255 - g) << 16) / 255, ((255 - b) << 16) / 255, v};
}

namespace PresetColourDetail {

// Intensity must stay first: colourPairSpans tests entry 0 for black and copies the entries after
// it.
std::array<uint32_t, 5> channelValues(const RGBData& colour)
{
    const IntensityCmy c = rgbDataToIntensityCmy(colour);
    return {c.brightness, c.cyan, c.magenta, c.yellow, colourTemperatureOf(colour)};
}

} // namespace PresetColourDetail

ColourPairSpans colourPairSpans(const RGBData& a, const RGBData& b)
{
    ColourPairSpans spans;
    const bool hasA = isPresetColourSet(a);
    const bool hasB = isPresetColourSet(b);
    if (hasA && hasB) {
        auto va = PresetColourDetail::channelValues(a);
        auto vb = PresetColourDetail::channelValues(b);
        // A black end takes the other end's colour, so only the intensity moves.
        if (va[0] == 0)
            std::copy(vb.begin() + 1, vb.end(), va.begin() + 1);
        else if (vb[0] == 0)
            std::copy(va.begin() + 1, va.end(), vb.begin() + 1);
        // The base is the second colour's value and the span the unsigned distance to the first.
        // From 0 to 65536 gives base 65536, span 65536, rising.
        for (size_t c = 0; c < spans.channels.size(); ++c)
            spans.channels[c] = {vb[c], vb[c] > va[c] ? vb[c] - va[c] : va[c] - vb[c], va[c] < vb[c]};
    } else if (hasA || hasB) {
        const auto v = PresetColourDetail::channelValues(hasA ? a : b);
        // With one colour there is no distance, so ONE_COLOUR marks the span and rising tells
        // which end was set: false for a, true for b. With neither set the spans keep their
        // defaults.
        for (size_t c = 0; c < spans.channels.size(); ++c)
            spans.channels[c] = {v[c], ChannelSpan::ONE_COLOUR, !hasA};
    }
    return spans;
}

namespace PresetColourDetail {

const ParamRange* rangeOf(const FixtureModelElement& entry, uint8_t function)
{
    const Parameter* parameter = entry.parameter(function);
    return parameter ? parameter->proportionalRange() : nullptr;
}

} // namespace PresetColourDetail

uint16_t parameterValueAt(const FixtureModelElement& entry, uint8_t function, uint32_t fraction)
{
    return rangeValueAt(PresetColourDetail::rangeOf(entry, function), fraction);
}

uint8_t parameterRangeSpan(const FixtureModelElement& entry, uint8_t function, uint32_t span)
{
    return rangeSpanOf(PresetColourDetail::rangeOf(entry, function), span);
}

void setLkelChannel(Lkel& element, uint8_t function, const ChannelSpan& span, const FixtureModelElement& entry,
                    bool flag)
{
    setLkelChannel(element, function, span, PresetColourDetail::rangeOf(entry, function), flag);
}

// Bit 0 of words[2] holds the direction, cleared for up; its other bits are kept. With one colour
// the flag plays no part: up means the first colour was the one set. With two, up means that flag
// and rising agree, so the opposite flag turns the direction round.
void setLkelChannel(Lkel& element, uint8_t function, const ChannelSpan& span, const ParamRange* range, bool flag)
{
    element.setFuncId(function);
    element.setValueOrId(rangeValueAt(range, span.base));
    bool up = false;
    if (span.span == ChannelSpan::ONE_COLOUR) {
        element.setSubIndex(1);
        up = !span.rising;
    } else {
        element.setSubIndex(rangeSpanOf(range, span.span));
        up = flag == span.rising;
    }
    if (up)
        element.words[2] &= ~1u;
    else
        element.words[2] |= 1u;
}
