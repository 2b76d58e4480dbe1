#include "views/scheduling_texts.h"

#include <QtCore/QCoreApplication>

namespace Scheduling {

QString schedulingTr(const char* sourceText, const char* disambiguation, int n)
{
    return QCoreApplication::translate("Scheduling", sourceText, disambiguation, n);
}

QString timeTypeName(TimeType type)
{
    switch (int(type)) {
    case 0: return schedulingTr("Time");
    case 1: return schedulingTr("Astronomical");
    default: return QString();
    }
}

} // namespace Scheduling
