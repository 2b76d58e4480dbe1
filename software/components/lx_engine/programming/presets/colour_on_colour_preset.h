#pragma once

#include <cstdint>

#include "framebuilding/preset_timing_colour.h"

class ElementTargetSet;
class FixtureModelElement;
class LookAccumulator;
class TimelineFragment;

// Kind 7 (Chase, Follow, Oscillate): colour A chases over colour B along the element
// order, or every element oscillates between them in phase.
class ColourOnColourPreset
{
public:
    bool prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator);
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    uint32_t lookFlags = 0;
    bool inPhase = false;
    double positionDivisor = 1.0;
    int32_t period = 1;
    int32_t onTime = 0;
    int32_t phaseOffset = 0;
    int32_t fxCode = 0;
    bool ramp = false;
    bool reverse = false;
    bool alternate = false;
    ColourPairSpans spans;
};

namespace ColourOnColourTiming {
// FX code and ramp flag of a colour-on-colour transition; false outside the table.
bool transition(uint16_t transition, int32_t& fxCode, bool& ramp);
} // namespace ColourOnColourTiming
