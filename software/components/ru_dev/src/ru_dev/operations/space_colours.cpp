#include "ru_dev/operations/space_colours.h"

#include "archive/typed_access.h"
#include "device_types/object_colours.h"
#include "groups/space.h"

namespace PellixOperations {

uint32_t nextSpaceColour(uint32_t& cursor, int32_t spaceId)
{
    // Every palette colour is opaque, so 0 (no space) never matches one.
    uint32_t spaceColour = 0;
    if (spaceId != -1) {
        const auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
        if (space)
            spaceColour = space->colour;
    } // the handle is released before the walk
    return ::nextObjectColour(cursor, spaceColour);
}

} // namespace PellixOperations
