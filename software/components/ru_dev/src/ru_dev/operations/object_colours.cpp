/*
 * Looks up the parent space's colour and passes it to the global colour cycle, or 0 when there is
 * no such space.
 */
#include "ru_dev/operations/object_colours.h"

#include "archive/typed_access.h"
#include "device_types/object_colours.h"
#include "groups/space.h"

namespace PellixOperations {

uint32_t nextObjectColour(uint32_t& cursor, int32_t parentSpaceId)
{
    uint32_t parentColour = 0;
    if (parentSpaceId >= 0)
        if (const auto parent = Archive::getCurrent<Space>(Archive::ObjectId(parentSpaceId)))
            parentColour = parent->colour;
    // The leading :: is needed: without it the call would find this function again and recurse.
    return ::nextObjectColour(cursor, parentColour);
}

} // namespace PellixOperations
