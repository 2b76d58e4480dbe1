/*
 * Gives each element of a row a phase in a repeating change between two colours, either staggered
 * by index or the same for the whole row. prepare turns the stored record into timing members, and
 * renderElement reads them, so prepare must have returned true first. The transition table here is
 * also used by the matrix version of the effect.
 */
#include "programming/presets/colour_on_colour_preset.h"

#include <cmath>

#include <QtCore/QDebug>

#include "presets/parameter_records.h"
#include "programming/presets/burst_preset.h"
#include "programming/presets/fx_element.h"
#include "programming/timeline_fragment.h"

// Differs from BurstTiming::transition: 2 is accepted as the same as 1, and 5 is accepted too. 5
// and 6 share code 15 and differ only in ramp. On false, fxCode keeps its former value.
bool ColourOnColourTiming::transition(uint16_t transition, int32_t& fxCode, bool& ramp)
{
    ramp = false;
    switch (transition) {
    case 1:
    case 2:
        fxCode = 14;
        return true;
    case 3:
        fxCode = 1;
        return true;
    case 4:
        fxCode = 13;
        return true;
    case 5:
        fxCode = 15;
        return true;
    case 6:
        fxCode = 15;
        ramp = true;
        return true;
    default:
        return false;
    }
}

bool ColourOnColourPreset::prepare(const TimelineFragment& fragment, const ElementTargetSet&, LookAccumulator&)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const ChaseParameters* p = record.value.record<ChaseParameters>();
    if (!p || (!isPresetColourSet(p->firstColour) && !isPresetColourSet(p->secondColour)))
        return false;
    if (!ColourOnColourTiming::transition(p->style, fxCode, ramp)) {
        qWarning("%s: chase element %u, transition %u", FxElement::INVALID_SHAPE, unsigned(fragment.getId()),
                 unsigned(p->style));
        return false;
    }
    lookFlags = uint32_t(record.firstValue);
    inPhase = p->u32 == 0;
    // A non-zero firstU16 makes one pass span the whole row; otherwise secondU16 is the number of
    // repeats.
    positionDivisor = p->firstU16 != 0 ? 1.0 : double(p->secondU16);
    period = presetPeriod(p->timeFlag ? 1 : 0, p->cycleValue, fragment.getEnd() - fragment.getStart());
    onTime = int32_t(int64_t(period) * p->density / 100);
    phaseOffset = BurstTiming::phaseOffset(period, p->lastU16);
    reverse = p->direction == 1;
    alternate = p->flag == 1;
    spans = colourPairSpans(p->firstColour, p->secondColour);
    return true;
}

void ColourOnColourPreset::renderElement(uint32_t index, uint32_t count, uint32_t elementId,
                                         const FixtureModelElement& entry, int32_t slot, int32_t duration,
                                         int32_t fade, int32_t delay, LookAccumulator& accumulator)
{
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    if (spans.intensity().span == ChannelSpan::ONE_COLOUR)
        element.setType(Lkel::LKEL_TRANSPARENCY);
    int64_t offset = 0;
    if (!inPhase) {
        // A divisor of 0 (no repeats stored) leaves every element at offset 0.
        const double repeatLength = double(count) / positionDivisor;
        // Count 12 with divisor 3 repeats every 4 elements, so index 5 lies 1 into its repeat and
        // gets offset 250 of period 1000. The test also catches an empty row.
        if (std::isfinite(repeatLength) && repeatLength > 0)
            offset = std::llround(std::fmod(double(index), repeatLength) * double(period) / repeatLength);
    }
    // Moves the phase back by half the on time, except for code 15. Adding a whole period first
    // changes nothing after the remainder, but keeps the sum from going negative for on times up
    // to twice the period.
    if (fxCode != 15)
        offset += period - onTime / 2;
    uint32_t phase = (uint32_t(phaseOffset) + uint32_t(offset)) % uint32_t(period);
    // In phase, the direction has no effect, as the phase is not mirrored.
    if (!inPhase && !reverse)
        phase = uint32_t(period) - phase;
    FxElement::setFx(element, fxCode, ramp);
    element.setValues(uint32_t(period), phase, uint32_t(onTime));
    if (alternate)
        element.words[2] |= FxElement::ALTERNATE_BIT;
    FxElement::addColourPairChannels(element, spans, entry, duration, accumulator);
}
