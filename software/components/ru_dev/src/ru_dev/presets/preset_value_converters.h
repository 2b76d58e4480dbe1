#pragma once

#include <chrono>
#include <vector>

#include <QtCore/QMetaType>
#include <QtCore/Qt>

#include "core/rgb_data.h"

namespace PresetTemplates {

// The value types that preset properties exchange as QVariants, with converters to and
// from the plain forms the editors hold: milliseconds and integers, RGBData and QColor, a
// colour list and a QVariantList of colours, Qt::Orientation and integers. Called once at
// start-up, before any template sees an edit; later calls do nothing.
void registerPresetValueConverters();

} // namespace PresetTemplates
