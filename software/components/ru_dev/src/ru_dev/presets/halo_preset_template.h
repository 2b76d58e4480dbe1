#pragma once

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// The two-colour halo on the kind-204 record: rings of the two colours with a loop time,
// a count of rings and a movement style.
STATELESS_PRESET_TEMPLATE(HaloPresetTemplate, 204)

} // namespace PresetTemplates
