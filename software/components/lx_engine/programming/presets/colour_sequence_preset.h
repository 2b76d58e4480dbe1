#pragma once

#include <cstdint>
#include <vector>

#include "core/rgb_data.h"
#include "programming/look.h"

class ElementTargetSet;
class FixtureModelElement;
class LookAccumulator;
class TimelineFragment;

// Kind 6 (ColourSequence, ColourSequenceChase): every element steps through a list of
// colours. The colours become one value sequence registered with the accumulator; every
// element refers to it with the stepping period and its own phase.
class ColourSequencePreset
{
public:
    // The orders of the colour list.
    enum Order : uint8_t
    {
        Forwards = 0,
        Backwards = 1,
        ThereAndBack = 2,
    };

    // The sequence's prepare registers it, so the accumulator must exist before.
    bool prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator);
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    // The number of steps through n colours: 2n - 2 there and back (the ends are not
    // repeated) when there are at least two, else n.
    static uint32_t stepCount(uint32_t colourCount, uint8_t order);
    // The colour shown at a step: the returning half of a there-and-back order walks the
    // list backwards.
    static uint32_t colourIndexAt(uint32_t step, uint32_t colourCount);
    // The closed sequence of the first `steps` steps: per step the colour's brightness
    // (function 0), the cyan, magenta and yellow of the colour at full brightness
    // (functions 1 to 3) and its colour temperature (function 4).
    static LookSequence buildSequence(const std::vector<RGBData>& colours, uint32_t steps);

    uint32_t lookFlags = 0;
    uint16_t spread = 0;
    bool direct = false;
    bool backwards = false;
    uint32_t sequenceIndex = 0;
    // In 10 ms ticks.
    int32_t period = 1;
    // 0..4095 of a step spent on its colour.
    int32_t hold = 4095;
};
