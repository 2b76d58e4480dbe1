#include "programming/presets/flicker_preset.h"

#include <algorithm>

#include "framebuilding/renderer_random.h"
#include "presets/parameter_records.h"
#include "programming/colour_gradient.h"
#include "programming/look.h"
#include "framebuilding/entry_channels.h"
#include "programming/presets/fx_element.h"
#include "programming/presets/sequence_element.h"
#include "programming/timeline_fragment.h"

namespace flicker_preset_detail {

constexpr int32_t SEED_DRAW_MAX = 65536;

// A colour byte rescaled by the brightest sample. The gradient interpolates brightness
// apart from the colour, so a dim sample can come out above 255: it stays at full rather
// than wrapping to a dark value.
uint32_t rescaled(uint8_t component, uint32_t maximumBrightness)
{
    return std::min<uint32_t>(uint32_t(component) * 65536u / maximumBrightness, 255u);
}

uint32_t subtractive(uint32_t byte)
{
    return (255u - byte) * 65536u / 255u;
}

} // namespace flicker_preset_detail

uint16_t FlickerPreset::samplePosition(uint32_t j, uint32_t count, bool upperHalf)
{
    double q = count > 1 ? double(j) / double(count - 1) : 0.0;
    if (upperHalf)
        q = q * 0.5 + 0.5;
    return uint16_t(q * 65535.0);
}

LookSequence FlickerPreset::colourSequence(const ColourGradient& gradient, bool upperHalf, uint32_t count,
                                           uint32_t& maximumBrightness)
{
    using namespace flicker_preset_detail;
    uint32_t brightest = 0;
    for (uint32_t j = 0; j < count; ++j) {
        uint32_t brightness = 0;
        gradient.colourAt(samplePosition(j, count, upperHalf), true, &brightness);
        brightest = std::max(brightest, brightness);
    }
    maximumBrightness = brightest < 2 ? 1 : brightest;
    LookSequence sequence;
    for (uint32_t j = 0; j < count; ++j) {
        const RGBData colour = gradient.colourAt(samplePosition(j, count, upperHalf), false);
        sequence.appendValue(FxElement::CYAN, subtractive(rescaled(colour.red, maximumBrightness)));
        sequence.appendValue(FxElement::MAGENTA, subtractive(rescaled(colour.green, maximumBrightness)));
        sequence.appendValue(FxElement::YELLOW, subtractive(rescaled(colour.blue, maximumBrightness)));
        sequence.appendValue(FxElement::COLOUR_TEMPERATURE, uint32_t(colour.level) * 65536u / 255u);
    }
    return sequence;
}

uint16_t FlickerPreset::unpackSeed(const Lkel& element)
{
    return uint16_t(element.nibbleBits() | (element.words[2] & SEED_MIDDLE_MASK) >> 1
                    | uint32_t(element.subIndexLowNibble()) << 12);
}

void FlickerPreset::buildColourSequence(const ColourGradient& gradient, bool upperHalf, LookAccumulator& accumulator)
{
    // Unclosed: the engine wanders through the samples, it does not cycle them.
    const LookSequence sequence = colourSequence(gradient, upperHalf, colourCount, maximumBrightness);
    sequenceIndex = int32_t(accumulator.addSequence(sequence));
}

bool FlickerPreset::prepare(const TimelineFragment& fragment, const ElementTargetSet&, LookAccumulator& accumulator)
{
    using flicker_preset_detail::SEED_DRAW_MAX;
    const TimelineEl& record = fragment.getTimelineEl();
    const FlickerParameters* p = record.value.record<FlickerParameters>();
    if (!p)
        return false;
    lookFlags = uint32_t(record.firstValue);
    // The generator takes a seed of 0 as 1.
    random = MinstdDraws(int32_t(p->firstU16));
    seed = uint32_t(drawRandomInteger(random, 0, SEED_DRAW_MAX));
    // The record's fields: period is the flicker duration, flag the shared seed, the four
    // u16 the profile and the legacy flag the upper half.
    firstFxValue = p->period >> 1;
    sharedSeed = p->flag == 1;
    profile = p->fourU16;
    buildColourSequence(p->gradient, p->legacyFlag, accumulator);
    return true;
}

void FlickerPreset::renderElement(uint32_t index, uint32_t count, uint32_t elementId,
                                  const FixtureModelElement& entry, int32_t slot, int32_t duration, int32_t fade,
                                  int32_t delay, LookAccumulator& accumulator)
{
    renderElement(index, count, elementId, EntryChannels::of(entry), slot, duration, fade, delay, accumulator);
}

void FlickerPreset::renderElement(uint32_t, uint32_t, uint32_t elementId, const EntryChannels& channels,
                                  int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                  LookAccumulator& accumulator)
{
    using flicker_preset_detail::SEED_DRAW_MAX;
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    element.setFuncId(FxElement::INTENSITY);
    element.setValues(uint32_t(firstFxValue), 0, 0);
    element.setWord3(uint32_t(profile[0] & 0xFFu) | uint32_t(profile[1] & 0xFFu) << 8
                     | uint32_t(profile[2] & 0xFFu) << 16 | uint32_t(profile[3] & 0xFFu) << 24);
    element.setType(Lkel::LKEL_FLICKER);
    packSeed(element, uint16_t(seed));
    if (!sharedSeed)
        seed = uint32_t(drawRandomInteger(random, 0, SEED_DRAW_MAX));
    element.setValueOrId(channels.valueAt(FxElement::INTENSITY, maximumBrightness));
    const LookAccumulator::RunSlots run = accumulator.beginRun();
    uint32_t count = 0;
    run[count++] = element;

    // The colour channels refer to the sequence; setting the values again clears the
    // profile bytes after the first and keeps the packed seed.
    element.setType(Lkel::LKEL_FLICKER_COLOUR);
    element.setValueOrId(uint16_t(sequenceIndex));
    element.setValues(uint32_t(firstFxValue), 0, 0);
    SequenceElement::appendColourReferences(element, channels, run, count);
    accumulator.endRun(run, count, duration);
}
