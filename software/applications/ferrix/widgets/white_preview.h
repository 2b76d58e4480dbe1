#pragma once

#include <QPixmap>

#include "core/rgb_data.h"

// The swatch of a white preset: the colour of its colour temperature (orange through
// white to blue) at the colour's brightness, framed in black.
QPixmap renderWhitePreview(const RGBData& colour, int width, int height);
