#pragma once

#include <cstdint>

// The colours that new spaces and groups take in turn (the cycle of
// device_types/object_colours.h), so that neighbours on the plan differ. The engine holds
// the cursor for the session.
namespace PellixOperations {

// The colour at the cursor (0xAARRGGBB, opaque), advancing the cursor past the colour
// returned; a colour equal to that of the space spaceId (read from the stored database)
// is passed over. -1: no space to differ from. Writes nothing to the database.
uint32_t nextSpaceColour(uint32_t& cursor, int32_t spaceId);

} // namespace PellixOperations
