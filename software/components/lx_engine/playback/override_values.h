#pragma once

#include <cstdint>

// The values of a fixture, group or space override: each a signed 32-bit value (levels
// and colours 16.16, the fade in engine time units, the crossfade path an index). An
// override carries no delay.
struct OverrideValues
{
    int32_t intensity = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t colourTemperature = 0;
    int32_t fadeTime = 0;
    int32_t crossfadePath = 0;

    bool operator==(const OverrideValues&) const = default;
};

// The packed target of a space or group override: bit 31 set for a group, bits 29-30 its
// kind, bits 0-28 the group or space id.
using OverrideTarget = uint32_t;

// The kinds of override target: which elements of the group or space the override reaches,
// those with an intensity, a colour or a colour temperature; kind 0 reaches them all.
namespace OverrideTargetKind {
constexpr uint32_t ALL_ELEMENTS = 0;
constexpr uint32_t INTENSITY = 1;
constexpr uint32_t COLOUR = 2;
constexpr uint32_t COLOUR_TEMPERATURE = 3;
} // namespace OverrideTargetKind
