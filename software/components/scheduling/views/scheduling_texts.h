#pragma once

#include <QtCore/QString>

#include "event/scheduling_types.h"

namespace Scheduling {

// Translates in the "Scheduling" context, shared by the component's name tables.
QString schedulingTr(const char* sourceText, const char* disambiguation = nullptr, int n = -1);

// "Time" or "Astronomical"; empty for any other value.
QString timeTypeName(TimeType type);

} // namespace Scheduling
