#include "programming/presets/colour_sample_preset.h"

#include <algorithm>
#include <utility>

#include "core/colour_conversion.h"
#include "framebuilding/preset_timing_colour.h"
#include "presets/parameter_records.h"
#include "programming/presets/fx_element.h"
#include "programming/presets/sequence_element.h"
#include "programming/timeline_fragment.h"

LookSequence ColourSamplePreset::buildSequence(const std::vector<RGBData>& colours, uint32_t steps)
{
    LookSequence sequence;
    for (uint32_t step = 0; step < steps && step < colours.size(); ++step) {
        const RGBData& colour = colours[step];
        uint32_t hue = 0, saturation = 0, value = 0;
        rgbToHsv8(colour.red, colour.green, colour.blue, hue, saturation, value);
        uint32_t r = 0, g = 0, b = 0;
        hueToRgb8(hue, saturation, 0x10000, r, g, b);
        sequence.appendValue(FxElement::CYAN, SequenceElement::subtractive(r));
        sequence.appendValue(FxElement::MAGENTA, SequenceElement::subtractive(g));
        sequence.appendValue(FxElement::YELLOW, SequenceElement::subtractive(b));
        sequence.appendValue(FxElement::COLOUR_TEMPERATURE, colourTemperatureOf(colour));
    }
    return sequence;
}

bool ColourSamplePreset::prepare(const TimelineFragment& fragment, const ElementTargetSet&,
                                 LookAccumulator& accumulator)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const ColourSampleParameters* p = record.value.record<ColourSampleParameters>();
    if (!p)
        return false;
    // The palette is kept at its step count; a shorter list steps through what it holds,
    // and without colours there is nothing to show.
    const uint32_t steps = std::min<uint32_t>(p->sampleCount, uint32_t(p->colours.size()));
    if (steps == 0)
        return false;
    lookFlags = uint32_t(record.firstValue);
    period = presetPeriod(p->timeFlag ? 1 : 0, p->cycleValue, fragment.getEnd() - fragment.getStart());
    // The record's first i32 holds the fade (ms), the first of its three u16 the chase.
    const SequenceElement::StepTiming timing = SequenceElement::stepTiming(period, steps, p->firstI32);
    hold = timing.hold;
    chase = p->threeU16[0] == 1;
    direct = p->lastFlag == 1;
    intensity = rgbDataToIntensityCmy(p->colours.front()).brightness;
    LookSequence sequence = buildSequence(p->colours, timing.steps);
    sequenceIndex = SequenceElement::closeAndRegister(std::move(sequence), accumulator);
    return true;
}

void ColourSamplePreset::renderElement(uint32_t index, uint32_t count, uint32_t elementId,
                                       const FixtureModelElement& entry, int32_t slot, int32_t duration, int32_t fade,
                                       int32_t delay, LookAccumulator& accumulator)
{
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    // The brightness stays; it is a plain value.
    element.setFuncId(FxElement::INTENSITY);
    element.setValueOrId(parameterValueAt(entry, FxElement::INTENSITY, intensity));
    accumulator.addElement(element, duration);
    const int32_t offset =
        spreadTiming(chase ? SPREAD_CHASE : SPREAD_IN_STEP, period, index, count, 0x10000).phaseOffset;
    SequenceElement::setReference(element, sequenceIndex, period, direct ? offset : period - offset, hold);
    SequenceElement::addColourReferences(element, entry, duration, accumulator);
}
