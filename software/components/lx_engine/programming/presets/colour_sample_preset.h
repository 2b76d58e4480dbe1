#pragma once

#include <cstdint>
#include <vector>

#include "core/rgb_data.h"
#include "programming/look.h"

class ElementTargetSet;
class FixtureModelElement;
class LookAccumulator;
class TimelineFragment;

// Kind 2 (ColourSample): every element steps through a sampled palette. The brightness is
// fixed at that of the palette's first colour; only the tint steps, through one value
// sequence per preset.
class ColourSamplePreset
{
public:
    // Registers the sequence, so the accumulator must exist before.
    bool prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator);
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    // The closed sequence of the first `steps` colours, each at full value with its own hue
    // and saturation: cyan, magenta and yellow (functions 1 to 3) and the colour temperature
    // (function 4). Intensity has no list.
    static LookSequence buildSequence(const std::vector<RGBData>& colours, uint32_t steps);

    uint32_t lookFlags = 0;
    bool chase = false;
    bool direct = false;
    // The brightness of the first colour (16.16).
    uint32_t intensity = 0;
    uint32_t sequenceIndex = 0;
    // In 10 ms ticks.
    int32_t period = 1;
    int32_t hold = 4095;
};
