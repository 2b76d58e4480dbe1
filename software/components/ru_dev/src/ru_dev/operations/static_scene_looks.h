#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "programming/look.h"
#include "ru_dev/operations/timeline_operations.h"

namespace PellixOperations {

// Static scene id to the whole look it had before.
using FormerLooks = std::map<uint32_t, Look>;

// After fixtures changed type inside the open edit: every static scene's look is loaded
// into the look editor's table of the fixtures as they now are, converting each value from
// the fixture's stored type to its current one, and written back, so that parameters the
// new types lack leave the looks and the rest are encoded for the new types. Everything
// else of a look (fade, spread, DALI values, whole-look references) stays. Every scene is
// rewritten and its timelines queued; the former looks are answered.
FormerLooks refreshStaticSceneLooks(TimelineBuildMap& builds);

} // namespace PellixOperations
