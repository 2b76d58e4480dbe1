#pragma once

#include <cstdint>

#include <QtCore/QSize>

#include "framebuilding/effect_shape.h"
#include "framebuilding/fixed_divisor.h"

class FixtureModelElement;
struct EntryChannels;
class LookAccumulator;
class TimelineFragment;

// Kind 209 (AcidSymmetry, ColourSequenceHalo, ColourSequenceWipe, DreamingCity,
// Revolution, ShowTheWay): the pixels of a matrix step through a list of colours, phased
// along a shape. One value sequence per preset, as for kind 6.
class ColourSequence2dPreset
{
public:
    // Registers the sequence, so the accumulator must exist before.
    bool prepare(const TimelineFragment& fragment, const QSize& matrixSize, LookAccumulator& accumulator);
    void renderElement(int32_t x, int32_t y, uint32_t elementId, const FixtureModelElement& entry, int32_t slot,
                       int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);
    // The same with the fixture type's element resolved once for all its fixture elements.
    void renderElement(int32_t x, int32_t y, uint32_t elementId, const EntryChannels& channels, int32_t slot,
                       int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    uint32_t lookFlags = 0;
    // In 10 ms ticks.
    int32_t period = 1;
    int32_t hold = 4095;
    int32_t phaseOffset = 0;
    bool direct = false;
    bool backwards = false;
    uint32_t sequenceIndex = 0;
    ShapeField field;

private:
    // The period, for the phase of every pixel.
    FixedDivisor m_period;
};
