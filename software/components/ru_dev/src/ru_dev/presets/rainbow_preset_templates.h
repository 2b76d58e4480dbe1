#pragma once

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// Rainbows over a loop time: a chase and a uniform rainbow (kind 3), a halo and a wipe at
// an angle (kind 201).
STATELESS_PRESET_TEMPLATE(RainbowChasePresetTemplate, 3)
STATELESS_PRESET_TEMPLATE(RainbowPresetTemplate, 3)
STATELESS_PRESET_TEMPLATE(RainbowHaloPresetTemplate, 201)
STATELESS_PRESET_TEMPLATE(RainbowWipePresetTemplate, 201)

} // namespace PresetTemplates
