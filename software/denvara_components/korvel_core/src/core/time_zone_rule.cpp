#include "core/time_zone_rule.h"

#include <QtCore/QDate>
#include <QtCore/QTime>

namespace time_zone_rule_detail {

QDateTime midnightPlusMinutes(const QDate& date, int64_t minutes)
{
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(minutes * 60);
}

}  // namespace time_zone_rule_detail

TimeZoneRule::TimeZoneRule(int32_t utcOffsetMinutes, const DstRule& daylightStart, const DstRule& daylightEnd)
    : utcOffsetMinutes(utcOffsetMinutes)
    , daylightStart(daylightStart)
    , daylightEnd(daylightEnd)
{
}

QDateTime TimeZoneRule::daylightStartTime(int32_t year) const
{
    // Before the change the wall clock shows standard time, so only a UTC time needs moving.
    int64_t minutes = daylightStart.timeOfDay;
    if (daylightStart.timeReference == DstRule::UniversalTime)
        minutes += utcOffsetMinutes;
    return time_zone_rule_detail::midnightPlusMinutes(DstRule::dateInYear(daylightStart, year), minutes);
}

QDateTime TimeZoneRule::daylightEndTime(int32_t year) const
{
    // Until the change the wall clock shows daylight time, one hour ahead of standard time.
    // A reference the tables do not define reads as wall-clock time, as its text does.
    int64_t minutes = daylightEnd.timeOfDay;
    switch (daylightEnd.timeReference) {
    case DstRule::LocalStandardTime:
        break;
    case DstRule::UniversalTime:
        minutes += utcOffsetMinutes;
        break;
    default:
        minutes -= DaylightShiftMinutes;
        break;
    }
    return time_zone_rule_detail::midnightPlusMinutes(DstRule::dateInYear(daylightEnd, year), minutes);
}

QDateTime TimeZoneRule::toLocalTime(const QDateTime& utc) const
{
    const QDateTime universal = utc.toUTC();
    if (utcOffsetMinutes == NoRule)
        return universal;

    QDateTime local = universal.addSecs(int64_t(utcOffsetMinutes) * 60);
    if (daylightStart.month == 0 || daylightEnd.month == 0)
        return local;

    // The rules of the UTC year decide, also when the local date is already in the next one.
    const int year = universal.date().year();
    const QDateTime start = daylightStartTime(year);
    const QDateTime end = daylightEndTime(year);
    if (!start.isValid() || !end.isValid())
        return local;

    // Daylight time covers [start, end): at the start instant the clock already shows the
    // later hour, at the end instant it already shows standard time again, so the hour
    // repeated at the end is told apart.
    const bool daylight = start < end ? (start <= local && local < end)
                                      : (local < end || local >= start);
    if (daylight)
        local = local.addSecs(int64_t(DaylightShiftMinutes) * 60);
    return local;
}
