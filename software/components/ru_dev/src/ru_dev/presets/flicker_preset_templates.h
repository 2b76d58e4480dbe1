#pragma once

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// The noise effects on the kind-9 record: a noise field through a fixed fire gradient in one
// of three styles, which set the period and the four noise values. The period alone tells
// the style.
STATELESS_PRESET_TEMPLATE(BrimstonePresetTemplate, 9)
STATELESS_PRESET_TEMPLATE(FlickerPresetTemplate, 9)

// A space cloud on the same record: one colour and its half-bright shade in the gradient,
// in one of three styles ("Nebula", "Cosmos", "SolarSystem").
STATELESS_PRESET_TEMPLATE(NebulaPresetTemplate, 9)

} // namespace PresetTemplates
