#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "stream/bitvector.h"

namespace korvel::test {

// The set bits of a bit set in ascending order, comma-separated ("3,7,9"), for state lines
// that tests compare.
inline QString bitSetText(const bitvector& set)
{
    QStringList ids;
    for (size_t id = set.find_first(); id != bitvector::npos; id = set.find_next(id))
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

} // namespace korvel::test
