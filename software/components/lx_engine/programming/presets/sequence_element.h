#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "framebuilding/entry_channels.h"
#include "framebuilding/look_accumulator.h"
#include "output/fixture_model_element.h"
#include "programming/lkel.h"
#include "programming/look.h"
#include "programming/presets/fx_element.h"

// What the renderers that step through a list of colours share: the hold share of a step,
// the value lists they register with the accumulator and the sequence references they
// give every element.
namespace SequenceElement {

// The most a step can be held: the whole step, without a change.
constexpr int32_t FULL_HOLD = 4095;
// Word 2 bit 1 of a sequence reference: the engine walks the sequence backwards.
constexpr uint32_t BACKWARDS_BIT = 1u << 1;

// The step length and hold of a period of `steps` steps, each spending fadeMs of its length
// changing to the next value. A period shorter than its steps collapses to one step held
// whole (steps becomes 1). The hold is the part of a step spent on its value, 0..4095; a
// fade longer than the step leaves no hold at all, a negative fade holds the whole step.
struct StepTiming
{
    uint32_t steps = 1;
    int32_t hold = FULL_HOLD;
};

inline StepTiming stepTiming(int32_t period, uint32_t steps, int32_t fadeMs)
{
    StepTiming timing;
    const uint32_t stepLength = steps == 0 ? 0 : uint32_t(std::max(period, 0)) / steps;
    if (stepLength == 0)
        return timing;
    timing.steps = steps;
    const int64_t fade = fadeMs / 10;
    const int64_t hold = (int64_t(stepLength) - fade) * FULL_HOLD / int64_t(stepLength);
    timing.hold = int32_t(std::clamp<int64_t>(hold, 0, FULL_HOLD));
    return timing;
}

// A colour byte (0..255) turned into the subtractive fraction of its channel, 0..65536.
inline uint32_t subtractive(uint32_t colourByte)
{
    return (255u - std::min(colourByte, 255u)) * 65536u / 255u;
}

// Every list ends again with its first value, so that the last step fades back to the
// first; the index is the one the accumulator gives the sequence, which it takes over.
inline uint32_t closeAndRegister(LookSequence&& sequence, LookAccumulator& accumulator)
{
    sequence.closeLoop();
    return accumulator.addSequence(std::move(sequence));
}

// Makes the element a reference to a sequence: the engine steps through the sequence's
// values with the period, starting at the phase and holding each value for `hold` of 4095.
// Always inline: a call would keep the element in memory while it is built.
[[gnu::always_inline]] inline void setReference(Lkel& element, uint32_t sequenceIndex, int32_t period, int32_t phase, int32_t hold)
{
    element.setType(Lkel::LKEL_SEQUENCE_REF);
    element.setValueOrId(uint16_t(sequenceIndex));
    element.setValues(uint32_t(std::max(period, 0)), uint32_t(std::max(phase, 0)), uint32_t(hold));
}

// The reference added for the colour functions the element's type has: cyan, magenta and
// yellow when it mixes colour, then colour temperature when present. Only the function id
// changes between them: the sequence holds values, not DMX levels.
inline void addColourReferences(Lkel& element, bool mixesColour, bool hasColourTemperature, int32_t duration,
                                LookAccumulator& accumulator)
{
    if (mixesColour)
        for (uint8_t function = FxElement::CYAN; function <= FxElement::YELLOW; ++function) {
            element.setFuncId(function);
            accumulator.addElement(element, duration);
        }
    if (hasColourTemperature) {
        element.setFuncId(FxElement::COLOUR_TEMPERATURE);
        accumulator.addElement(element, duration);
    }
}

inline void addColourReferences(Lkel& element, const FixtureModelElement& entry, int32_t duration,
                                LookAccumulator& accumulator)
{
    addColourReferences(element, FxElement::mixesColour(entry), FxElement::hasColourTemperature(entry), duration,
                        accumulator);
}

// The colour references of the element's type appended to run (count its length so far):
// an array or the places of an accumulator run. Always inline, as setReference.
template <class Run>
[[gnu::always_inline]] inline void appendColourReferences(Lkel& element, const EntryChannels& channels, const Run& run, uint32_t& count)
{
    if (channels.mixesColour)
        for (uint8_t function = FxElement::CYAN; function <= FxElement::YELLOW; ++function) {
            element.setFuncId(function);
            run[count++] = element;
        }
    if (channels.hasColourTemperature) {
        element.setFuncId(FxElement::COLOUR_TEMPERATURE);
        run[count++] = element;
    }
}

[[gnu::always_inline]] inline void addColourReferences(Lkel& element, const EntryChannels& channels,
                                                      int32_t duration, LookAccumulator& accumulator)
{
    const LookAccumulator::RunSlots run = accumulator.beginRun();
    uint32_t count = 0;
    appendColourReferences(element, channels, run, count);
    accumulator.endFixtureRun(run, count, duration);
}

// Intensity first, then the colour functions.
[[gnu::always_inline]] inline void addReferences(Lkel& element, const EntryChannels& channels, int32_t duration,
                                                LookAccumulator& accumulator)
{
    const LookAccumulator::RunSlots run = accumulator.beginRun();
    uint32_t count = 0;
    element.setFuncId(FxElement::INTENSITY);
    run[count++] = element;
    appendColourReferences(element, channels, run, count);
    accumulator.endFixtureRun(run, count, duration);
}

template <class Entry>
void addReferences(Lkel& element, const Entry& entry, int32_t duration, LookAccumulator& accumulator)
{
    element.setFuncId(FxElement::INTENSITY);
    accumulator.addElement(element, duration);
    addColourReferences(element, entry, duration, accumulator);
}

} // namespace SequenceElement
