#pragma once

#include <cstdint>

#include "ru_dev/operations/space_operations.h"

// Frame arrays that an edit makes stale, renewed and queued for building again.
namespace PellixOperations {

// The frame arrays built from the group and from "All Fixtures" (group 1).
void invalidateGroupFrameArrays(int32_t groupId, TimelineBuildMap& builds);

} // namespace PellixOperations
