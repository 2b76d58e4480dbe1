#pragma once

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// Two-colour movements with a loop time: a chase with a density and a direction (kind 12),
// a halo and a wipe at an angle (kind 218).
STATELESS_PRESET_TEMPLATE(SingleChasePresetTemplate, 12)
STATELESS_PRESET_TEMPLATE(SingleHaloPresetTemplate, 218)
STATELESS_PRESET_TEMPLATE(SingleWipePresetTemplate, 218)

} // namespace PresetTemplates
