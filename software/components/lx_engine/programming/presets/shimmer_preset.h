#pragma once

#include <cstdint>

#include "framebuilding/preset_timing_colour.h"
#include "programming/seeded_random.h"

class ElementTargetSet;
class FixtureModelElement;
class LookAccumulator;
class TimelineFragment;

// Kind 5 (Shimmer): every element twinkles between two colours with its own period, phase
// and on-time, drawn from a generator seeded by the element and its targets, so that a
// rebuild gives the same result. Elements must be rendered in a fixed order: each takes
// three draws.
class ShimmerPreset
{
public:
    bool prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator);
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    // The seed of a fragment's generator from its element id, the first target element and
    // the index count.
    static uint32_t seedOf(uint16_t fragmentId, uint32_t firstElement, uint32_t indexCount);

    uint32_t lookFlags = 0;
    // In 10 ms ticks.
    int32_t speed = 0;
    // 16.16, at least 1024.
    uint32_t density = 1024;
    // Bases from colour A, spans toward colour B.
    ColourPairSpans spans;
    MinstdDraws random{1};
};
