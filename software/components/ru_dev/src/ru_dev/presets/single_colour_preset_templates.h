#pragma once

#include <QtGui/QPixmap>

#include "ru_dev/presets/preset_template.h"

namespace PresetTemplates {

// One colour over the whole target (kind 11).
STATELESS_PRESET_TEMPLATE(SingleColourPresetTemplate, 11)

// One white as an intensity and a colour temperature (kind 8): red, green and blue all hold
// the intensity and the colour's temperature byte holds the temperature.
STATELESS_PRESET_TEMPLATE(WhitePresetTemplate, 8)

// The White template's preview: filled with the white that its colour stands for (amber at
// temperature 0, white at 128, cold blue at 255, scaled by the intensity) and outlined in
// black.
QColor whitePreviewColour(const RGBData& colour);
QPixmap drawTintedPixmap(const RGBData& colour, int width, int height);

} // namespace PresetTemplates
