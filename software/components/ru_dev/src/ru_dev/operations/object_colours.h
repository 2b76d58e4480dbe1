#pragma once

#include <cstdint>

// The colours that new spaces and groups take in turn (the cycle of
// device_types/object_colours.h), so that neighbours on the plan differ. The engine holds
// the cursor for the session.
namespace PellixOperations {

// The colour at the cursor (0xAARRGGBB, opaque), advancing the cursor; a colour equal to
// the parent space's is passed over unless every colour is. -1: no parent space.
uint32_t nextObjectColour(uint32_t& cursor, int32_t parentSpaceId);

} // namespace PellixOperations
