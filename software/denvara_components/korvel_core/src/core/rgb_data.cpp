/*
 * Streams the colour's six bytes in one fixed order and scales its channels in integer arithmetic.
 */
#include "core/rgb_data.h"

#include <algorithm>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void RGBData::read(InStream& in)
{
    in >> red >> green >> blue >> alpha >> level >> componentMask;
    if (in.version() < 103)
        componentMask = componentMask == 1 ? COMPLETE : 0;
}

void RGBData::write(OutStream& out) const
{
    out << red << green << blue << alpha << level << componentMask;
}

uint32_t RGBData::brightnessLevel() const
{
    const uint32_t m = std::max({red, green, blue});
    return (m * 65536u + 128u) / 255u;
}

void RGBData::maximise()
{
    const uint32_t e = brightnessLevel();
    if (e == 0)
        return;
    // Adding half of e before dividing keeps the largest channel at 255: for 51, e is 13107 and
    // 3348890 / 13107 gives 255.
    const auto full = [e](uint8_t c) { return uint8_t((uint32_t(c) * 65536u + (e + 1) / 2) / e); };
    red = full(red);
    green = full(green);
    blue = full(blue);
}
