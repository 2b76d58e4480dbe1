#pragma once

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// Drops sending out rings of colour, on the kind-217 record: colour 0 is the background
// field and the further colours are points of the ring gradient.

// Three blues; the density sets the period.
STATELESS_PRESET_TEMPLATE(RaindropsPresetTemplate, 217)

// A dark ground with two pale blues; the density sets the drop count.
STATELESS_PRESET_TEMPLATE(SteamCloudPresetTemplate, 217)

// Rays from a yellow to a red, with a loop time and a ray count.
STATELESS_PRESET_TEMPLATE(SunshotPresetTemplate, 217)

} // namespace PresetTemplates
