#pragma once

#include <cstdint>

#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
#include <QtCore/QTime>

// A weekly span of opening: weekdays count 0 (Sunday) to 6 (Saturday), 7 for none. An end
// on the start day at or before the start time closes a week later.
struct TimeRangeInWeek
{
    int startDay = 7;
    QTime startTime;
    int endDay = 7;
    QTime endTime;

    bool operator==(const TimeRangeInWeek& other) const = default;

    // The range that starts at the date-time and lasts the seconds, wrapping at midnight
    // and at the end of the week.
    static TimeRangeInWeek fromStartAndLength(const QDateTime& start, int64_t seconds);
};

Q_DECLARE_METATYPE(TimeRangeInWeek)
