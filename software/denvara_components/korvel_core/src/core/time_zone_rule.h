#pragma once

#include <cstdint>

#include <QtCore/QDateTime>

#include "core/dst_rule.h"

// A site's own time zone: its standard offset from UTC and, optionally, the pair of
// daylight-saving transitions. It lets times for a remote site be shown in that site's
// local time whatever the zone of the computer running the program.
//
// All instants below are QDateTimes in the UTC zone; the local ones are "floating":
// their fields read as the site's local time.
struct TimeZoneRule
{
    // The offset that marks the value without a custom rule.
    static constexpr int32_t NoRule = 0x7FFFFFFF;
    // Daylight saving always moves the clock by one hour.
    static constexpr int32_t DaylightShiftMinutes = 60;

    int32_t utcOffsetMinutes = NoRule;  // local standard time minus UTC
    DstRule daylightStart;
    DstRule daylightEnd;

    TimeZoneRule() = default;
    TimeZoneRule(int32_t utcOffsetMinutes, const DstRule& daylightStart, const DstRule& daylightEnd);

    // The instants at which daylight saving begins and ends in the year, in local standard
    // time; an invalid QDateTime when the rule has no date that year.
    QDateTime daylightStartTime(int32_t year) const;
    QDateTime daylightEndTime(int32_t year) const;

    // The site's wall-clock time at the UTC instant. The value without a rule shifts
    // nothing, as there is no offset to apply.
    QDateTime toLocalTime(const QDateTime& utc) const;
};
