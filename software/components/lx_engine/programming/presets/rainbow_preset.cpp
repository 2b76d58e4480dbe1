#include "programming/presets/rainbow_preset.h"

#include <algorithm>
#include <cmath>

#include "core/colour_conversion.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "framebuilding/entry_channels.h"
#include "framebuilding/look_accumulator.h"
#include "programming/presets/fx_element.h"
#include "programming/timeline_fragment.h"

namespace rainbow_preset_detail {

constexpr int32_t WHEEL_FX_CODES[] = {RainbowColour::CYAN_FX_CODE, RainbowColour::MAGENTA_FX_CODE,
                                      RainbowColour::YELLOW_FX_CODE};

// The per-element steps are inline functions, so that the renderers take them in without a
// call: an exported function could be replaced at load time, so the compiler keeps calling
// it.

// A phase within 0..P - 1 whatever the sign of v.
inline uint32_t wrappedPhase(int64_t v, int32_t period)
{
    const int64_t p = std::max(period, 1);
    // An offset and a hue offset within the period fall within two periods: no division.
    if (v >= 0 && v < p)
        return uint32_t(v);
    if (v >= p && v < 2 * p)
        return uint32_t(v - p);
    return uint32_t(((v % p) + p) % p);
}

int32_t durationOf(const TimelineFragment& fragment)
{
    return fragment.getEnd() - fragment.getStart();
}

// Cyan, magenta and yellow from their range starts with the wheel's FX codes; spanOf gives
// each function's range span byte.
// The wheel's elements are appended to run (count its length so far).
template <class Run, class SpanOf>
[[gnu::always_inline]] inline void appendWheel(Lkel& element, const EntryChannels& channels, const Run& run,
                                               uint32_t& count, SpanOf spanOf)
{
    for (uint8_t function = FxElement::CYAN; function <= FxElement::YELLOW; ++function) {
        element.setFuncId(function);
        element.setValueOrId(channels.valueAt(function, 0));
        element.setEffectType(uint8_t(WHEEL_FX_CODES[function - FxElement::CYAN]));
        element.setSubIndex(spanOf(function));
        run[count++] = element;
    }
}

// Intensity, the wheel (when there is one) and colour temperature (when the type has it)
// go to the accumulator as one run, in ascending function order.
// Built in the accumulator's storage.
struct RainbowRun
{
    explicit RainbowRun(LookAccumulator& accumulator) : elements(accumulator.beginRun()) {}

    LookAccumulator::RunSlots elements;
    uint32_t count = 1;
    Lkel temperature;

    void add(const EntryChannels& channels, int32_t duration, LookAccumulator& accumulator)
    {
        if (channels.hasColourTemperature)
            elements[count++] = temperature;
        accumulator.endFixtureRun(elements, count, duration);
    }
};

[[gnu::always_inline]] inline void setBit(Lkel& element, uint32_t bit, bool on)
{
    if (on)
        element.words[2] |= bit;
    else
        element.words[2] &= ~bit;
}

inline bool staticChannelsOf(const RainbowColour& colour, Lkel& element, const EntryChannels& channels,
                             Lkel& intensity, Lkel& temperature)
{
    element.setFuncId(FxElement::INTENSITY);
    element.setValueOrId(channels.valueAt(FxElement::INTENSITY, colour.value));
    intensity = element;
    if (channels.hasColourTemperature) {
        element.setFuncId(FxElement::COLOUR_TEMPERATURE);
        element.setValueOrId(channels.valueAt(FxElement::COLOUR_TEMPERATURE, colour.colourTemperature));
        temperature = element;
    }
    return channels.mixesColour;
}

inline int64_t hueOffsetOf(const RainbowColour& colour, int32_t period)
{
    return (int64_t(period) * int64_t(colour.hue)) >> 16;
}

} // namespace rainbow_preset_detail

RainbowColour RainbowColour::of(const RGBData& colour)
{
    RainbowColour c;
    rgbToHsv8(colour.red, colour.green, colour.blue, c.hue, c.saturation, c.value);
    c.colourTemperature = colourTemperatureOf(colour);
    return c;
}

bool RainbowColour::staticChannels(Lkel& element, const EntryChannels& channels, Lkel& intensity,
                                   Lkel& temperature) const
{
    return rainbow_preset_detail::staticChannelsOf(*this, element, channels, intensity, temperature);
}

int64_t RainbowColour::hueOffset(int32_t period) const
{
    return rainbow_preset_detail::hueOffsetOf(*this, period);
}

bool RainbowPreset::prepare(const TimelineFragment& fragment, const ElementTargetSet&, LookAccumulator&)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const RainbowParameters* p = record.value.record<RainbowParameters>();
    if (!p)
        return false;
    lookFlags = uint32_t(record.firstValue);
    period = presetPeriod(p->timeFlag ? 1 : 0, p->cycleValue, rainbow_preset_detail::durationOf(fragment));
    // The record's u32 holds the spread kind in its low half, its i32 the spread scale;
    // direction is the direct flag and the three-valued byte the anticlockwise flag.
    spread = uint16_t(p->u32 & 0xFFFFu);
    spreadScale = uint32_t(p->i32);
    colour = RainbowColour::of(p->colour);
    const bool anticlockwise = p->threeValued != 0;
    if (p->threeValued == 1)
        colour.hue = 0x10000 - colour.hue;
    direct = p->direction == 1;
    ramp = direct != anticlockwise;
    m_spansKnown = false;
    m_spreadKnown = false;
    return true;
}

void RainbowPreset::renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                                  int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                  LookAccumulator& accumulator)
{
    renderElement(index, count, elementId, EntryChannels::of(entry), slot, duration, fade, delay, accumulator);
}

// Called for every element: what it calls is inlined, so that the element stays in
// registers while it is built.
[[gnu::flatten]]
void RainbowPreset::renderElement(uint32_t index, uint32_t count, uint32_t elementId, const EntryChannels& channels,
                                  int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                  LookAccumulator& accumulator)
{
    using namespace rainbow_preset_detail;
    Lkel start;
    FxElement::begin(start, elementId, slot, lookFlags, fade, delay);
    RainbowRun run(accumulator);
    if (!staticChannelsOf(colour, start, channels, run.elements[0], run.temperature)) {
        run.add(channels, duration, accumulator);
        return;
    }
    // The wheel is built in a copy that can stay in registers.
    Lkel element = start;
    if (!m_spreadKnown || count != m_spreadCount) {
        m_spread = SpreadTimer(spread, period, count, spreadScale);
        m_spreadCount = count;
        m_spreadKnown = true;
    }
    const SpreadTiming timing = m_spread.at(index);
    const int64_t offset = direct ? timing.phaseOffset : int64_t(period) - timing.phaseOffset;
    element.setValues(uint32_t(period), wrappedPhase(offset + hueOffsetOf(colour, period), period),
                      uint32_t(timing.stepPeriod));
    element.setSmallBits(timing.stepped ? 1 : 0);
    setBit(element, FxElement::RAMP_BIT, ramp);
    setBit(element, FxElement::DIRECTION_BIT, channels.cyanInverted);
    const EntryChannels::Level* wheelLevels = &channels.levels[FxElement::CYAN];
    if (!m_spansKnown || wheelLevels[0] != m_spanLevels[0] || wheelLevels[1] != m_spanLevels[1]
        || wheelLevels[2] != m_spanLevels[2]) {
        const uint32_t span = colour.saturation / 2;
        for (uint8_t function = FxElement::CYAN; function <= FxElement::YELLOW; ++function)
            m_spans[function - FxElement::CYAN] = channels.rangeSpan(function, span);
        std::copy(wheelLevels, wheelLevels + 3, m_spanLevels.begin());
        m_spansKnown = true;
    }
    appendWheel(element, channels, run.elements, run.count,
                [&](uint8_t function) { return m_spans[function - FxElement::CYAN]; });
    run.add(channels, duration, accumulator);
}

bool Rainbow2dPreset::prepare(const TimelineFragment& fragment, const QSize& matrixSize, LookAccumulator&)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const RainbowContourParameters* p = record.value.record<RainbowContourParameters>();
    if (!p)
        return false;
    lookFlags = uint32_t(record.firstValue);
    period = presetPeriod(p->timeFlag ? 1 : 0, p->cycleValue, rainbow_preset_detail::durationOf(fragment));
    direct = p->direction == 1;
    colour = RainbowColour::of(p->colour);
    field.init(EffectShape::fromContour(p->contour), uint32_t(std::max(matrixSize.width(), 0)),
               uint32_t(std::max(matrixSize.height(), 0)));
    return true;
}

void Rainbow2dPreset::renderElement(int32_t x, int32_t y, uint32_t elementId, const FixtureModelElement& entry,
                                    int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                    LookAccumulator& accumulator)
{
    renderElement(x, y, elementId, EntryChannels::of(entry), slot, duration, fade, delay, accumulator);
}

// Called for every element: what it calls is inlined, so that the element stays in
// registers while it is built.
[[gnu::flatten]]
void Rainbow2dPreset::renderElement(int32_t x, int32_t y, uint32_t elementId, const EntryChannels& channels,
                                    int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                    LookAccumulator& accumulator)
{
    using namespace rainbow_preset_detail;
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    RainbowRun run(accumulator);
    if (!staticChannelsOf(colour, element, channels, run.elements[0], run.temperature)) {
        run.add(channels, duration, accumulator);
        return;
    }
    const int64_t a = int64_t(std::trunc(double(period) * field.valueAt(x, y)));
    const int64_t position = direct ? a : int64_t(period) - a;
    element.setValues(uint32_t(period), wrappedPhase(position + hueOffsetOf(colour, period), period),
                      uint32_t(period));
    setBit(element, FxElement::DIRECTION_BIT, channels.cyanInverted);
    // One span for the three channels, taken from the cyan range.
    const uint8_t span = channels.rangeSpan(FxElement::CYAN, colour.saturation / 2);
    appendWheel(element, channels, run.elements, run.count, [span](uint8_t) { return span; });
    run.add(channels, duration, accumulator);
}
