#pragma once

// Sample colours and gradients for the preset record tests: each seed gives values that
// differ from every other seed's and from the records' unset markers.

#include <cstdint>

#include "core/rgb_data.h"
#include "programming/colour_gradient.h"

namespace preset_test_support {

inline RGBData colourOf(uint32_t s)
{
    return RGBData(uint8_t(s), uint8_t(s * 3), uint8_t(s * 7), uint8_t(200 + s), uint8_t(s * 11), RGBData::COMPLETE);
}

inline ColourGradient gradientOf(uint32_t s)
{
    ColourGradient g;
    g.pointIndex(uint16_t(s), colourOf(s));
    g.pointIndex(uint16_t(1000 + s), colourOf(s + 1));
    return g;
}

} // namespace preset_test_support
