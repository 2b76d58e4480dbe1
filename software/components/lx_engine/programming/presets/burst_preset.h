#pragma once

#include <cstdint>

#include "framebuilding/preset_timing_colour.h"

class ElementTargetSet;
class FixtureModelElement;
class LookAccumulator;
class TimelineFragment;

// Kind 12 (SingleChase): one burst of colour A runs once per period along the element
// order over a background of colour B.
class BurstPreset
{
public:
    bool prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator);
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    uint32_t lookFlags = 0;
    uint32_t width = 0;
    uint32_t extent = 0;
    double sizeFactor = 1.0;
    int32_t period = 1;
    int32_t onTime = 1;
    int32_t phaseOffset = 0;
    int32_t fxCode = 0;
    bool ramp = false;
    bool reverse = false;
    ColourPairSpans spans;
};

namespace BurstTiming {

// FX code and ramp flag of a burst transition; false for transitions outside the table
// (transition 2 only where twoIsSmooth).
bool transition(uint16_t transition, bool twoIsSmooth, int32_t& fxCode, bool& ramp);
// max(1, trunc(k x W x P / (E x S + W))), k = 2 for Snap.
int32_t onTime(uint16_t transition, uint32_t width, int32_t period, double extent, double sizeFactor);
// P - trunc(P x phase / 360).
int32_t phaseOffset(int32_t period, uint32_t phaseDegrees);

} // namespace BurstTiming
