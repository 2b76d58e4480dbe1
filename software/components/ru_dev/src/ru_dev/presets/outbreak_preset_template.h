#pragma once

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// Three colours spreading as particles, with a loop time and a density, on the kind-211
// record. Colour 0 lies last in the record.
STATELESS_PRESET_TEMPLATE(OutbreakPresetTemplate, 211)

} // namespace PresetTemplates
