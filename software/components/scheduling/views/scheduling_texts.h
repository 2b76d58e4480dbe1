#pragma once

#include <QtCore/QString>

#include "event/scheduling_types.h"

namespace Scheduling {

// "Time" or "Astronomical"; empty for any other value.
QString timeTypeName(TimeType type);

} // namespace Scheduling
