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

// The packed target of a space or group override.
using OverrideTarget = uint32_t;
