/*
 * Computes the timing of a burst that travels along a row of elements and writes it to each
 * element as period, phase and on time. prepare decodes the record into members once, and
 * renderElement combines them with the element's index, so it relies on a prepare that returned
 * true. The BurstTiming functions hold no state and also serve the matrix presets, so a change to
 * them reaches those as well.
 */
#include "programming/presets/burst_preset.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QDebug>

#include "framebuilding/element_target_set.h"
#include "presets/parameter_records.h"
#include "programming/presets/fx_element.h"
#include "programming/timeline_fragment.h"

// Use fxCode only after a true result: a refused transition 2 has already set it to 14, while
// other refused values leave it as it was. ramp is reset in either case.
bool BurstTiming::transition(uint16_t transition, bool twoIsSmooth, int32_t& fxCode, bool& ramp)
{
    ramp = false;
    switch (transition) {
    case 1:
        fxCode = 14;
        return true;
    case 2:
        fxCode = 14;
        return twoIsSmooth;
    case 3:
        fxCode = 1;
        return true;
    case 4:
        fxCode = 13;
        return true;
    case 6:
        fxCode = 15;
        ramp = true;
        return true;
    default:
        return false;
    }
}

// The on time is the share of the period that the burst's width takes up of the whole path. Width
// 25, period 1000, extent 100 and sizeFactor 1 give 25000 / 125 = 200, or 400 for transition 3.
// The result is at least 1, also for an empty path.
int32_t BurstTiming::onTime(uint16_t transition, uint32_t width, int32_t period, double extent, double sizeFactor)
{
    const int32_t k = transition == 3 ? 2 : 1;
    const int32_t product = int32_t(uint32_t(k) * width * uint32_t(period));
    const double distance = extent * sizeFactor + double(width);
    if (distance <= 0)
        return 1;
    return std::max<int32_t>(1, int32_t(std::trunc(double(product) / distance)));
}

// Period 1000 and 90 degrees give 750; 0 degrees gives the period itself, which the callers'
// remainder turns back into 0. The product is taken in 64 bits so that a long period does not
// overflow.
int32_t BurstTiming::phaseOffset(int32_t period, uint32_t phaseDegrees)
{
    return period - int32_t(int64_t(period) * phaseDegrees / 360);
}

bool BurstPreset::prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator&)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const SingleChaseParameters* p = record.value.record<SingleChaseParameters>();
    if (!p || (!isPresetColourSet(p->firstColour) && !isPresetColourSet(p->secondColour)))
        return false;
    if (!BurstTiming::transition(p->style, true, fxCode, ramp)) {
        qWarning("%s: SingleChase element %u, transition %u", FxElement::INVALID_SHAPE, unsigned(fragment.getId()),
                 unsigned(p->style));
        return false;
    }
    lookFlags = uint32_t(record.firstValue);
    // A stored count below 2 falls back to the size of the target set. The count matters only when
    // flag is 1; otherwise the extent is 100.
    const uint32_t count = p->secondU16 >= 2 ? p->secondU16 : set.indexCount();
    width = p->density;
    extent = p->flag == 1 ? count : 100;
    // Stored sizes below 100 count as 100, so the path is never shorter than the extent.
    sizeFactor = std::max(double(p->lastU16) / 100.0, 1.0);
    period = presetPeriod(p->timeFlag ? 1 : 0, p->cycleValue, fragment.getEnd() - fragment.getStart());
    onTime = BurstTiming::onTime(p->style, width, period, double(extent), sizeFactor);
    phaseOffset = BurstTiming::phaseOffset(period, p->thirdU16);
    reverse = p->direction == 1;
    spans = colourPairSpans(p->firstColour, p->secondColour);
    return true;
}

void BurstPreset::renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                                int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                LookAccumulator& accumulator)
{
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    if (spans.intensity().span == ChannelSpan::ONE_COLOUR)
        element.setType(Lkel::LKEL_TRANSPARENCY);
    // The comparison keeps the unsigned subtraction from wrapping; an index outside the count is
    // left unmirrored.
    const uint32_t position = reverse && count > index ? count - index - 1 : index;
    // Positions 0 .. n - 1 spread over E of the distance E x S + W the burst covers.
    const double distance = (double(extent) * sizeFactor + double(width)) * double(count);
    int64_t step = 0;
    // With count 10, extent 100, sizeFactor 1, width 25 and period 1000, distance is 1250, so
    // position 4 gives 4000 / 12.5 = 320.
    if (extent != 0 && distance > 0)
        step = int64_t(std::trunc(double(period) * double(position) / (distance / double(extent))));
    const uint32_t sum = uint32_t(step) + uint32_t(phaseOffset);
    const uint32_t phase = uint32_t(period) - sum % uint32_t(period);
    FxElement::setFx(element, fxCode, ramp);
    element.setValues(uint32_t(period), phase, uint32_t(onTime));
    FxElement::addColourPairChannels(element, spans, entry, duration, accumulator);
}
