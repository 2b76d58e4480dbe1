#pragma once

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// Two-colour patterns on the halo's kind-204 record. Beyond the halo's fields they use the
// density word (in hundredths), the low 16 bits of the shape's first long (an angle in
// mirror form) and the low byte of the spare word (the rotation direction).

// A sweeping beam that turns either way, with a density.
STATELESS_PRESET_TEMPLATE(RadarPresetTemplate, 204)

// One colour decaying over a fixed dark one, with a density; the dark colour takes the
// temperature of the colour the user picks.
STATELESS_PRESET_TEMPLATE(RadioactiveDecayPresetTemplate, 204)

// A count of stripes at an angle, moving in one of the four movement styles.
STATELESS_PRESET_TEMPLATE(StripesPresetTemplate, 204)

// One colour wiping over the other at an angle, with a density.
STATELESS_PRESET_TEMPLATE(WipePresetTemplate, 204)

// Two halves turning either way.
STATELESS_PRESET_TEMPLATE(YinYangPresetTemplate, 204)

} // namespace PresetTemplates
