#include "programming/presets/colour_sequence_2d_preset.h"

#include <algorithm>
#include <utility>
#include <cmath>

#include "framebuilding/entry_channels.h"
#include "framebuilding/preset_timing_colour.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/burst_preset.h"
#include "programming/presets/colour_sequence_preset.h"
#include "programming/presets/fx_element.h"
#include "programming/presets/sequence_element.h"
#include "programming/timeline_fragment.h"

bool ColourSequence2dPreset::prepare(const TimelineFragment& fragment, const QSize& matrixSize,
                                     LookAccumulator& accumulator)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const ColourSequenceContourParameters* p = record.value.record<ColourSequenceContourParameters>();
    if (!p || p->colours.empty())
        return false;
    lookFlags = uint32_t(record.firstValue);
    period = presetPeriod(p->timeFlag ? 1 : 0, p->cycleValue, fragment.getEnd() - fragment.getStart());
    // The record's u16 holds the phase (degrees), its i32 the fade (ms).
    const SequenceElement::StepTiming timing = SequenceElement::stepTiming(
        period, ColourSequencePreset::stepCount(uint32_t(p->colours.size()), p->mode), p->i32);
    hold = timing.hold;
    m_period = FixedDivisor(uint32_t(period));
    phaseOffset = BurstTiming::phaseOffset(period, p->u16);
    direct = p->lastFlag != 0;
    backwards = p->mode == ColourSequencePreset::Backwards;
    field.init(EffectShape::fromContour(p->contour), uint32_t(std::max(matrixSize.width(), 0)),
               uint32_t(std::max(matrixSize.height(), 0)));
    LookSequence sequence = ColourSequencePreset::buildSequence(p->colours, timing.steps);
    sequenceIndex = SequenceElement::closeAndRegister(std::move(sequence), accumulator);
    return true;
}

void ColourSequence2dPreset::renderElement(int32_t x, int32_t y, uint32_t elementId, const FixtureModelElement& entry,
                                           int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                           LookAccumulator& accumulator)
{
    renderElement(x, y, elementId, EntryChannels::of(entry), slot, duration, fade, delay, accumulator);
}

// Called for every element: what it calls is inlined, so that the element stays in
// registers while it is built.
[[gnu::flatten]]
void ColourSequence2dPreset::renderElement(int32_t x, int32_t y, uint32_t elementId, const EntryChannels& channels,
                                           int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                           LookAccumulator& accumulator)
{
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    if (backwards)
        element.words[2] |= SequenceElement::BACKWARDS_BIT;
    double position = field.valueAt(x, y);
    // A degenerate shape can give no number at all; such a pixel starts with the first.
    if (!std::isfinite(position))
        position = 0;
    const uint32_t step = uint32_t(int64_t(std::trunc(double(period) * position)));
    const int32_t r = int32_t(m_period.remainder(step + uint32_t(phaseOffset)));
    SequenceElement::setReference(element, sequenceIndex, period, direct ? r : period - r, hold);
    SequenceElement::addReferences(element, channels, duration, accumulator);
}
