#pragma once

#include <cstdint>

#include <QtCore/QSize>

#include "framebuilding/effect_shape.h"
#include "programming/colour_gradient.h"
#include "programming/colour_gradient_spans.h"

class ElementTargetSet;
class FixtureModelElement;
struct EntryChannels;
class LookAccumulator;
class TimelineFragment;
struct Lkel;

// Kind 1: a colour gradient laid over the element indexes as static values, the first
// index taking the gradient's start and the last its end.
class ColourGradientPreset
{
public:
    bool prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator);
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);
    // The same with the fixture type's element resolved once for all its fixture elements.
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const EntryChannels& channels,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    // trunc(index / (count - 1) x 65535); 0 for a single index.
    static uint16_t positionOf(uint32_t index, uint32_t count);
    // The static channels of the gradient's colour at a position: the intensity at its
    // brightness, the colour at full brightness on cyan, magenta and yellow when the type
    // mixes colour, its colour temperature when the type has one.
    static void addGradientChannels(Lkel& element, const ColourGradient& gradient, uint16_t position,
                                    const FixtureModelElement& entry, int32_t duration, LookAccumulator& accumulator);
    static void addGradientChannels(Lkel& element, const ColourGradient& gradient, uint16_t position,
                                    const EntryChannels& channels, int32_t duration, LookAccumulator& accumulator);
    // The same with the gradient's points laid out once for the frame.
    static void addGradientChannels(Lkel& element, const GradientSpans& gradient, uint16_t position,
                                    const EntryChannels& channels, int32_t duration, LookAccumulator& accumulator);

    uint32_t lookFlags = 0;
    // A copy, so that the renderer does not lean on the element while the builder runs.
    ColourGradient gradient;
    // Its points laid out for the lookups of the frame.
    GradientSpans spans;
};

// Kind 202 (ColourBlur, Gradient, Vignette): every pixel element takes the gradient's colour
// at its shape position.
class Gradient2dPreset
{
public:
    bool prepare(const TimelineFragment& fragment, const QSize& matrixSize, LookAccumulator& accumulator);
    void renderElement(int32_t x, int32_t y, uint32_t elementId, const FixtureModelElement& entry, int32_t slot,
                       int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);
    // The same with the fixture type's element resolved once for all its fixture elements.
    void renderElement(int32_t x, int32_t y, uint32_t elementId, const EntryChannels& channels, int32_t slot,
                       int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    uint32_t lookFlags = 0;
    ShapeField field;
    ColourGradient gradient;
    GradientSpans spans;
};
