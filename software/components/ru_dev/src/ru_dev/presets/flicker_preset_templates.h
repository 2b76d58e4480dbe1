#pragma once

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// The fire effects on the kind-9 record: a noise field through a fixed fire gradient in one
// of three styles, which set the period and the four noise values. The period alone tells
// the style.
STATELESS_PRESET_TEMPLATE(BrimstonePresetTemplate, 9)
STATELESS_PRESET_TEMPLATE(FlickerPresetTemplate, 9)

} // namespace PresetTemplates
