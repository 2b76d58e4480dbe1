#include "views/scheduling_texts.h"

namespace Scheduling {

QString timeTypeName(TimeType type)
{
    switch (int(type)) {
    case 0: return schedulingTr("Time");
    case 1: return schedulingTr("Astronomical");
    default: return QString();
    }
}

} // namespace Scheduling
