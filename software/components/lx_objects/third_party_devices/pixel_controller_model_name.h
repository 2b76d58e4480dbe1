#pragma once

#include <cstdint>

#include <QtCore/QString>

// The name of another maker's device model by its 16-bit id: the short name when asked
// for, else the long one; "???" for an id the table does not know.
QString pixelControllerModelName(uint16_t deviceId, bool shortName);
