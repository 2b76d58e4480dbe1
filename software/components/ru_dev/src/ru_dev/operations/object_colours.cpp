#include "ru_dev/operations/object_colours.h"

#include <array>

#include "archive/typed_access.h"
#include "groups/space.h"

namespace PellixOperations {

uint32_t nextObjectColour(uint32_t& cursor, int32_t parentSpaceId)
{
    static constexpr std::array<uint32_t, 10> PALETTE{0xFFEE1C25, 0xFFF58225, 0xFFFEF102, 0xFF70BE44, 0xFF03A45E,
                                                      0xFF00ACAC, 0xFF0465B2, 0xFF21409A, 0xFF592F93, 0xFFA3218E};
    uint32_t parentColour = 0;
    if (parentSpaceId >= 0)
        if (const auto parent = Archive::getCurrent<Space>(Archive::ObjectId(parentSpaceId)))
            parentColour = parent->colour;
    cursor %= PALETTE.size();
    const uint32_t start = cursor;
    const auto take = [&] {
        const uint32_t colour = PALETTE[cursor];
        cursor = (cursor + 1) % PALETTE.size();
        return colour;
    };
    uint32_t colour = take();
    while (colour == parentColour && cursor != start)
        colour = take();
    return colour;
}

} // namespace PellixOperations
