/*
 * Turns one timeline element into periodic FX elements whose phase depends on where a pixel lies
 * in a shape field. prepare checks the stored record and works out timing, colours and field once;
 * renderElement then reads these members for each pixel, so it needs a prepare that returned true.
 * The timing formulas come from BurstTiming and are shared with BurstPreset, but the position here
 * is a fraction from the field rather than an element index.
 */
#include "programming/presets/burst_2d_preset.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QDebug>

#include "presets/structured_parameter_records.h"
#include "programming/presets/burst_preset.h"
#include "programming/presets/fx_element.h"
#include "programming/timeline_fragment.h"

bool Burst2dPreset::prepare(const TimelineFragment& fragment, const QSize& matrixSize, LookAccumulator&)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const SingleContourParameters* p = record.value.record<SingleContourParameters>();
    if (!p || (!isPresetColourSet(p->firstColour) && !isPresetColourSet(p->secondColour)))
        return false;
    // Passing false refuses transition 2, which BurstPreset accepts.
    if (!BurstTiming::transition(p->sevenValued, false, fxCode, ramp)) {
        qWarning("%s: burst element %u, transition %u", FxElement::INVALID_SHAPE, unsigned(fragment.getId()),
                 unsigned(p->sevenValued));
        return false;
    }
    lookFlags = uint32_t(record.firstValue);
    EffectShape shape = EffectShape::fromContour(p->contour);
    // A radial burst always runs out to the half diagonal.
    if (shape.kind == EffectShape::Radial)
        shape.cornerFlag = 1;
    field.init(shape, uint32_t(std::max(matrixSize.width(), 0)), uint32_t(std::max(matrixSize.height(), 0)));
    extent = p->flag == 1 ? field.extent() : 100.0;
    width = p->twoU16[0];
    sizeFactor = std::max(double(p->twoU16[1]) / 100.0, 1.0);
    period = presetPeriod(p->timeFlag ? 1 : 0, p->cycleValue, fragment.getEnd() - fragment.getStart());
    onTime = BurstTiming::onTime(p->sevenValued, width, period, extent, sizeFactor);
    phaseOffset = BurstTiming::phaseOffset(period, p->u16);
    reverse = p->threeValued == 1;
    spans = colourPairSpans(p->firstColour, p->secondColour);
    return true;
}

void Burst2dPreset::renderElement(int32_t x, int32_t y, uint32_t elementId, const FixtureModelElement& entry,
                                  int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                                  LookAccumulator& accumulator)
{
    Lkel element;
    FxElement::begin(element, elementId, slot, lookFlags, fade, delay);
    if (spans.intensity().span == ChannelSpan::ONE_COLOUR)
        element.setType(Lkel::LKEL_TRANSPARENCY);
    double position = field.valueAt(x, y);
    if (reverse)
        position = 1.0 - position;
    // Path length as a multiple of the extent, since the burst also travels its own width. Extent
    // 100, sizeFactor 1 and width 25 give 1.25, so position 0.5 with period 1000 becomes step 400.
    // The test below keeps an extent of 0 away from the integer conversion.
    const double distance = (extent * sizeFactor + double(width)) / extent;
    int64_t step = 0;
    if (extent > 0 && distance > 0)
        step = int64_t(std::trunc(position / distance * double(period)));
    // With phaseOffset 1000 that step gives 1400 % 1000 = 400 and phase 600. The phase runs from 1
    // to period, and period must not be 0.
    const uint32_t sum = uint32_t(step) + uint32_t(phaseOffset);
    const uint32_t phase = uint32_t(period) - sum % uint32_t(period);
    FxElement::setFx(element, fxCode, ramp);
    element.setValues(uint32_t(period), phase, uint32_t(onTime));
    FxElement::addColourPairChannels(element, spans, entry, duration, accumulator);
}
