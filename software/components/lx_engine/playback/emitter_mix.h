#pragma once

#include <cstdint>

struct HueTable;

// The level of an emitter channel for a colour given as hue, saturation and value: the
// emitter's hue table interpolated at the hue, mixed toward the emitter's contribution
// to white as the saturation falls, and scaled by the value.
class EmitterMix
{
public:
    // hue 0..0xFFFF, saturation and value 0..0x10000; the level 0..255.
    static uint8_t level(const HueTable& table, uint32_t hue, uint32_t saturation, uint32_t value);
};
