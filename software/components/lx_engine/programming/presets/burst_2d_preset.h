#pragma once

#include <cstdint>

#include <QtCore/QSize>

#include "framebuilding/effect_shape.h"
#include "framebuilding/preset_timing_colour.h"

class FixtureModelElement;
class LookAccumulator;
class TimelineFragment;

// Kind 218 (SingleHalo, SingleWipe): one burst of colour A runs once per period through a
// pixel matrix along a shape over a background of colour B.
class Burst2dPreset
{
public:
    bool prepare(const TimelineFragment& fragment, const QSize& matrixSize, LookAccumulator& accumulator);
    void renderElement(int32_t x, int32_t y, uint32_t elementId, const FixtureModelElement& entry, int32_t slot,
                       int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    uint32_t lookFlags = 0;
    uint32_t width = 0;
    double extent = 100.0;
    double sizeFactor = 1.0;
    int32_t period = 1;
    int32_t onTime = 1;
    int32_t phaseOffset = 0;
    int32_t fxCode = 0;
    bool ramp = false;
    bool reverse = false;
    ColourPairSpans spans;
    ShapeField field;
};
