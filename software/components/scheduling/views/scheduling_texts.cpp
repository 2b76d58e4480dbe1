/*
 * Turns the two known time types into translated display names, with a null string otherwise.
 */
#include "views/scheduling_texts.h"

namespace Scheduling {

QString timeTypeName(TimeType type)
{
    switch (type) {
    case TimeType::TimeOfDay: return schedulingTr("Time");
    case TimeType::Astronomical: return schedulingTr("Astronomical");
    default: return QString();
    }
}

} // namespace Scheduling
