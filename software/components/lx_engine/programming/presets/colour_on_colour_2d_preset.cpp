/*
 * Lays a repeating two-colour effect over a pixel matrix by giving each pixel a phase taken from
 * its place in a shape field. prepare reads the record, fixes period, on time and colours, and
 * sets up the field for the matrix size; renderElement depends on these members and on prepare
 * having returned true. Transitions are looked up in the table of the one-dimensional
 * colour-on-colour preset, and the phase offset comes from BurstTiming.
 */
#include "programming/presets/colour_on_colour_2d_preset.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QDebug>

#include "presets/structured_parameter_records.h"
#include "programming/presets/burst_preset.h"
#include "programming/presets/colour_on_colour_preset.h"
#include "programming/presets/fx_element.h"
#include "programming/timeline_fragment.h"

bool ColourOnColour2dPreset::prepare(const TimelineFragment& fragment, const QSize& matrixSize, LookAccumulator&)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const TwoColourContourParameters* p = record.value.record<TwoColourContourParameters>();
    if (!p || (!isPresetColourSet(p->firstColour) && !isPresetColourSet(p->secondColour)))
        return false;
    if (!ColourOnColourTiming::transition(p->style, fxCode, ramp)) {
        qWarning("%s: colour-on-colour element %u, transition %u", FxElement::INVALID_SHAPE,
                 unsigned(fragment.getId()), unsigned(p->style));
        return false;
    }
    lookFlags = uint32_t(record.firstValue);
    period = presetPeriod(p->timeFlag ? 1 : 0, p->cycleValue, fragment.getEnd() - fragment.getStart());
    // density is a percentage of the period: 25 with period 1000 gives 250. The 64-bit product
    // keeps long periods from overflowing.
    onTime = int32_t(int64_t(period) * p->density / 100);
    phaseOffset = BurstTiming::phaseOffset(period, p->u16);
    reverse = p->rotation == 1;
    alternate = p->flag == 1;
    spans = colourPairSpans(p->firstColour, p->secondColour);
    field.init(EffectShape::fromContour(p->contour), uint32_t(std::max(matrixSize.width(), 0)),
               uint32_t(std::max(matrixSize.height(), 0)));
    return true;
}

void ColourOnColour2dPreset::renderElement(int32_t x, int32_t y, uint32_t elementId, const FixtureModelElement& entry,
                                           int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                           LookAccumulator& accumulator)
{
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    if (spans.intensity().span == ChannelSpan::ONE_COLOUR)
        element.setType(Lkel::LKEL_TRANSPARENCY);
    const double position = field.valueAt(x, y);
    // Converted through int64_t because casting a negative double straight to an unsigned type is
    // undefined.
    const uint32_t step = uint32_t(int64_t(std::trunc(position * double(period))));
    uint32_t phase = (uint32_t(phaseOffset) + step) % uint32_t(period);
    // With period 1000, phaseOffset 1000 and position 0.25 the phase is 250 in reverse and 750
    // forwards. Forwards it runs from 1 to period, in reverse from 0 to period - 1.
    if (!reverse)
        phase = uint32_t(period) - phase;
    FxElement::setFx(element, fxCode, ramp);
    element.setValues(uint32_t(period), phase, uint32_t(onTime));
    // Or-ed in, so that the bits already in words[2] stay.
    if (alternate)
        element.words[2] |= FxElement::ALTERNATE_BIT;
    FxElement::addColourPairChannels(element, spans, entry, duration, accumulator);
}
