#pragma once

#include <cstdint>

#include "framebuilding/look_accumulator.h"
#include "framebuilding/preset_timing_colour.h"
#include "output/fixture_model_element.h"
#include "output/param_range.h"
#include "programming/lkel.h"

// The look-element rules every effect renderer shares: word 0, the capability tests of a
// fixture type's element and the five channels of a colour pair.
namespace FxElement {

constexpr uint8_t INTENSITY = 0;
constexpr uint8_t CYAN = 1;
constexpr uint8_t MAGENTA = 2;
constexpr uint8_t YELLOW = 3;
constexpr uint8_t COLOUR_TEMPERATURE = 4;

constexpr uint32_t DIRECTION_BIT = 1u << 0;
constexpr uint32_t RAMP_BIT = 1u << 1;
constexpr uint32_t ALTERNATE_BIT = 1u << 3;
constexpr uint32_t COLOUR_FADE_BIT = 1u << 4;

// The transitions and effects outside the tables come only from damaged parameter sets.
inline constexpr const char* INVALID_SHAPE = "Effect shape is not valid";

// Clears the element and writes word 0, the fade (time A) and the delay (time B).
inline void begin(Lkel& element, uint32_t elementId, int32_t slot, uint32_t lookFlags, int32_t fade, int32_t delay)
{
    element.clear();
    element.words[0] = (elementId & 0xFFFFu) | (uint32_t(slot) & 0xFFFu) << 16 | (lookFlags & 0xFu) << 28;
    element.setTimeA(uint32_t(std::max(fade, 0)));
    element.setTimeB(uint32_t(std::max(delay, 0)));
}

inline void setFx(Lkel& element, int32_t fxCode, bool ramp)
{
    element.setEffectType(uint8_t(fxCode & 0x1F));
    if (ramp)
        element.words[2] |= RAMP_BIT;
}

// Colour through cyan, magenta and yellow (either colour-mixing kind).
inline bool mixesColour(const FixtureModelElement& entry)
{
    return (entry.flags & (FixtureModelElement::CmyMixing | FixtureModelElement::VirtualColour)) != 0;
}

inline bool hasColourTemperature(const FixtureModelElement& entry)
{
    return (entry.flags & FixtureModelElement::WarmCoolMixing) != 0 || entry.hasParameter(COLOUR_TEMPERATURE);
}

// The inverted-range flag of the type's Cyan function; false without one.
inline bool cyanInverted(const FixtureModelElement& entry)
{
    const ParamRange* range = entry.proportionalRange(CYAN);
    return range && range->isInverted();
}

// Intensity, then cyan, magenta and yellow when the type mixes colour, then colour
// temperature when it has one; each added with the element's duration (ms). The
// element's effect fields stay from channel to channel. colourBit sets word 2 bit 4 on the
// colour channels.
inline void addColourPairChannels(Lkel& element, const ColourPairSpans& spans, const FixtureModelElement& entry,
                                  int32_t duration, LookAccumulator& accumulator, bool colourBit = false)
{
    setLkelChannel(element, INTENSITY, spans.channels[0], entry, false);
    accumulator.addElement(element, duration);
    if (colourBit)
        element.words[2] |= COLOUR_FADE_BIT;
    if (mixesColour(entry)) {
        const bool inverted = cyanInverted(entry);
        for (uint8_t function = CYAN; function <= YELLOW; ++function) {
            setLkelChannel(element, function, spans.channels[function], entry, inverted);
            accumulator.addElement(element, duration);
        }
    }
    if (hasColourTemperature(entry)) {
        setLkelChannel(element, COLOUR_TEMPERATURE, spans.channels[4], entry, false);
        accumulator.addElement(element, duration);
    }
}

} // namespace FxElement
