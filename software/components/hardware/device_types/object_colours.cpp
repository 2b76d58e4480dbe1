#include "device_types/object_colours.h"

#include <array>

namespace {

constexpr std::array<uint32_t, ObjectColours::COUNT> PALETTE = {
    0xFFEE1C25u, 0xFFF58225u, 0xFFFEF102u, 0xFF70BE44u, 0xFF03A45Eu,
    0xFF00ACACu, 0xFF0465B2u, 0xFF21409Au, 0xFF592F93u, 0xFFA3218Eu,
};

} // namespace

uint32_t ObjectColours::colourAt(uint32_t index)
{
    return PALETTE[index % COUNT];
}

uint32_t nextObjectColour(uint32_t& cursor, uint32_t parentColour)
{
    cursor %= ObjectColours::COUNT;
    const uint32_t start = cursor;
    uint32_t colour = 0;
    do {
        colour = PALETTE[cursor];
        cursor = (cursor + 1) % ObjectColours::COUNT;
    } while (colour == parentColour && cursor != start);
    return colour;
}
