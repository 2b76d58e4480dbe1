#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QSize>

#include "framebuilding/effect_shape.h"
#include "framebuilding/entry_channels.h"
#include "framebuilding/preset_timing_colour.h"

class ElementTargetSet;
class FixtureModelElement;
class LookAccumulator;
class TimelineFragment;
struct Lkel;
struct RGBData;

// The hue wheel of the rainbow renderers: the start colour's hue, saturation and value
// and its colour temperature, and the channels every rainbow element writes.
struct RainbowColour
{
    // Hue-wheel FX codes of cyan, magenta and yellow.
    static constexpr int32_t CYAN_FX_CODE = 7;
    static constexpr int32_t MAGENTA_FX_CODE = 8;
    static constexpr int32_t YELLOW_FX_CODE = 9;

    static RainbowColour of(const RGBData& colour);

    // The static intensity element into intensity and, when the type has colour
    // temperature, its element into temperature; true when the type mixes colour, so that
    // the wheel follows.
    bool staticChannels(Lkel& element, const EntryChannels& channels, Lkel& intensity, Lkel& temperature) const;
    // (P x hue >> 16): where on the wheel the start colour lies, in ticks of a period P.
    int64_t hueOffset(int32_t period) const;

    // 16.16 fraction of a turn.
    uint32_t hue = 0;
    // 16.16.
    uint32_t saturation = 0;
    uint32_t value = 0;
    // 16-bit fraction.
    uint32_t colourTemperature = 0;
};

// Kind 3 (Rainbow, RainbowChase): every element's colour turns around the hue wheel once
// per period, spread along the element order.
class RainbowPreset
{
public:
    bool prepare(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator);
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const FixtureModelElement& entry,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);
    // The same with the fixture type's element resolved once for all its fixture elements.
    void renderElement(uint32_t index, uint32_t count, uint32_t elementId, const EntryChannels& channels,
                       int32_t slot, int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    uint32_t lookFlags = 0;
    int32_t period = 1;
    uint16_t spread = 0;
    // 16.16 element counts per period.
    uint32_t spreadScale = 0x10000;
    RainbowColour colour;
    bool ramp = false;
    bool direct = false;

private:
    // The wheel's span bytes depend only on the colour and the ends and direction of the
    // cyan, magenta and yellow ranges: they are worked out for the first element and kept
    // while the next ones' ranges are the same (compared by value, as the resolved channels
    // keep them: another fixture type's entry can lie where the last one did; a missing
    // range reads as one of a single value, whose span is 0 as well).
    std::array<EntryChannels::Level, 3> m_spanLevels{};
    std::array<uint8_t, 3> m_spans{};
    bool m_spansKnown = false;
    // The spread's timing for the element count met last.
    SpreadTimer m_spread;
    uint32_t m_spreadCount = 0;
    bool m_spreadKnown = false;
};

// Kind 201 (RainbowHalo, RainbowWipe): the hue wheel through a pixel matrix along a shape.
class Rainbow2dPreset
{
public:
    bool prepare(const TimelineFragment& fragment, const QSize& matrixSize, LookAccumulator& accumulator);
    void renderElement(int32_t x, int32_t y, uint32_t elementId, const FixtureModelElement& entry, int32_t slot,
                       int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);
    // The same with the fixture type's element resolved once for all its fixture elements.
    void renderElement(int32_t x, int32_t y, uint32_t elementId, const EntryChannels& channels, int32_t slot,
                       int32_t duration, int32_t fade, int32_t delay, LookAccumulator& accumulator);

    uint32_t lookFlags = 0;
    int32_t period = 1;
    bool direct = false;
    RainbowColour colour;
    ShapeField field;
};
