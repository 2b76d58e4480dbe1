#pragma once

#include <cstdint>

#include <QtCore/QSize>

#include "framebuilding/effect_shape.h"
#include "framebuilding/preset_timing_colour.h"

class FixtureModelElement;
class LookAccumulator;
class TimelineFragment;

// Kind 204 (Halo, Radar, RadioactiveDecay, Stripes, Wipe, YinYang): colour A over colour
// B through a pixel matrix along a shape.
class ColourOnColour2dPreset
{
public:
    bool prepare(const TimelineFragment& fragment, const QSize& matrixSize, LookAccumulator& accumulator);
    void renderElement(int32_t x, int32_t y, uint32_t elementId, const FixtureModelElement& entry, int32_t slot,
                       int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    uint32_t lookFlags = 0;
    int32_t period = 1;
    int32_t onTime = 0;
    int32_t phaseOffset = 0;
    int32_t fxCode = 0;
    bool ramp = false;
    bool reverse = false;
    bool alternate = false;
    ColourPairSpans spans;
    ShapeField field;
};
