#pragma once

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// One colour over a fixed black background, with a speed and a count of points (kind 203).
STATELESS_PRESET_TEMPLATE(EscapeVelocityPresetTemplate, 203)

} // namespace PresetTemplates
