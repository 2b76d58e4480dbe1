#include "programming/presets/colour_sequence_preset.h"

#include <utility>

#include "framebuilding/preset_timing_colour.h"
#include "presets/parameter_records.h"
#include "programming/presets/fx_element.h"
#include "programming/presets/sequence_element.h"
#include "programming/timeline_fragment.h"

uint32_t ColourSequencePreset::stepCount(uint32_t colourCount, uint8_t order)
{
    return order == ThereAndBack && colourCount >= 2 ? 2 * colourCount - 2 : colourCount;
}

uint32_t ColourSequencePreset::colourIndexAt(uint32_t step, uint32_t colourCount)
{
    return step < colourCount ? step : 2 * colourCount - step - 2;
}

LookSequence ColourSequencePreset::buildSequence(const std::vector<RGBData>& colours, uint32_t steps)
{
    LookSequence sequence;
    const uint32_t n = uint32_t(colours.size());
    for (uint32_t step = 0; step < steps; ++step) {
        const RGBData& colour = colours[colourIndexAt(step, n)];
        const IntensityCmy c = rgbDataToIntensityCmy(colour);
        sequence.appendValue(FxElement::INTENSITY, c.brightness);
        sequence.appendValue(FxElement::CYAN, c.cyan);
        sequence.appendValue(FxElement::MAGENTA, c.magenta);
        sequence.appendValue(FxElement::YELLOW, c.yellow);
        sequence.appendValue(FxElement::COLOUR_TEMPERATURE, colourTemperatureOf(colour));
    }
    return sequence;
}

bool ColourSequencePreset::prepare(const TimelineFragment& fragment, const ElementTargetSet&,
                                   LookAccumulator& accumulator)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const ColourSequenceParameters* p = record.value.record<ColourSequenceParameters>();
    // Without colours there is nothing to step through.
    if (!p || p->colours.empty())
        return false;
    lookFlags = uint32_t(record.firstValue);
    period = presetPeriod(p->timeFlag ? 1 : 0, p->cycleValue, fragment.getEnd() - fragment.getStart());
    // The record's i32 holds the fade (ms); its u32 the spread kind with an unused half above.
    const SequenceElement::StepTiming timing =
        SequenceElement::stepTiming(period, stepCount(uint32_t(p->colours.size()), p->mode), p->i32);
    hold = timing.hold;
    spread = uint16_t(p->u32 & 0xFFFFu);
    direct = p->direction == 1;
    backwards = p->mode == Backwards;
    LookSequence sequence = buildSequence(p->colours, timing.steps);
    sequenceIndex = SequenceElement::closeAndRegister(std::move(sequence), accumulator);
    return true;
}

void ColourSequencePreset::renderElement(uint32_t index, uint32_t count, uint32_t elementId,
                                         const FixtureModelElement& entry, int32_t slot, int32_t duration,
                                         int32_t fade, int32_t delay, LookAccumulator& accumulator)
{
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    if (backwards)
        element.words[2] |= SequenceElement::BACKWARDS_BIT;
    const int32_t offset = spreadTiming(spread, period, index, count, 0x10000).phaseOffset;
    SequenceElement::setReference(element, sequenceIndex, period, direct ? offset : period - offset, hold);
    SequenceElement::addReferences(element, entry, duration, accumulator);
}
