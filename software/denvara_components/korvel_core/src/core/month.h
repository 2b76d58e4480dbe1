#pragma once

#include <cstdint>

#include <QMetaType>

namespace Korvel {

// Months as the calendar helpers count them (January 0 ... December 11); 12 stands for
// no month. Unscoped, so that the helpers taking a month number accept it as it stands.
enum Month : uint8_t
{
    January = 0,
    February,
    March,
    April,
    May,
    June,
    July,
    August,
    September,
    October,
    November,
    December,
    NoMonth = 12,
};

} // namespace Korvel

Q_DECLARE_METATYPE(Korvel::Month)
