#pragma once

#include <cstdint>

class ElementTargetSet;
class FixtureModelElement;
class LookAccumulator;
class TimelineFragment;

// Kind 4 (Strobe): every element flashes one colour with a fixed period and flash length,
// all in phase; either only the intensity flashes or every channel does.
class StrobePreset
{
public:
    bool prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator);
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    uint32_t lookFlags = 0;
    uint32_t cyan = 0;
    uint32_t magenta = 0;
    uint32_t yellow = 0;
    uint32_t intensity = 0;
    uint32_t colourTemperature = 0;
    bool colourFlash = false;
    // In 10 ms ticks.
    int32_t period = 0;
    // Twice the flash length in ticks.
    int32_t flash = 0;
};
