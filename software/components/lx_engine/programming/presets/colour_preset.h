#pragma once

#include <cstdint>

#include "framebuilding/preset_timing_colour.h"

class ElementTargetSet;
class FixtureModelElement;
class LookAccumulator;
class TimelineFragment;

// Kinds 8 and 11 (White, SingleColour): one static colour, optionally with an intensity
// effect spread over the elements.
class ColourPreset
{
public:
    bool prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator);
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    // FX code of an effect 1 to 5; false outside the table. Effect 0 has none.
    static bool effectCode(uint16_t effect, int32_t& fxCode);

    uint32_t lookFlags = 0;
    int32_t period = 1;
    int32_t fxCode = 0;
    uint16_t effect = 0;
    bool reverse = false;
    uint16_t spread = 0;
    uint32_t cyan = 0;
    uint32_t magenta = 0;
    uint32_t yellow = 0;
    uint32_t colourTemperature = 0;
    uint32_t intensityBase = 0;
    uint32_t depth = 0;
};

// Kind 13: one fade from a start colour to an end colour over the element's duration.
class ColourFadePreset
{
public:
    bool prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator);
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    uint32_t lookFlags = 0;
    ColourPairSpans spans;
};
