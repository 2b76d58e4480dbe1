#pragma once

#include <array>

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QTime>

// Fixed time values and text patterns shared by the time entry, the event editor, the
// schedule engine, the trigger runtime and the script interfaces. Built once, read-only.
namespace TimeConstants {

// The time entry's validator: a colon form or a unit form (h, m, s with decimals).
const QRegularExpression& timeInputPattern();
// A colon-form entry: captures 1 and 2 the leading fields, 3 the seconds, 4 hundredths.
const QRegularExpression& colonTimePattern();
// A unit-form entry: captures 1 hours, 2 minutes, 3 whole seconds, 4 fraction, 5 "s".
const QRegularExpression& unitTimePattern();
// A 12-hour clock entry: captures 1 hours, 2 minutes, 3 seconds, 4 fraction, 5 am/pm.
const QRegularExpression& clockTimePattern();

// Timecode frame-rate names by rate number; any number above 4 is "Unknown".
QString timecodeRateName(int rate);

// The schedule engine's log lines format date-times this way.
inline constexpr const char* scheduleLogDateTimeFormat = "yyyy/MM/dd HH:mm:ss";

inline const QTime defaultEventStartTime{12, 0, 0};
inline const QTime defaultEventEndTime{13, 0, 0};
inline const QTime midnight{0, 0, 0, 0};
// The reference from which a weekday entry is turned into a date.
inline const QDate earliestDate{1, 1, 1};
inline const QDate scheduleBuilderBaseDate{2000, 1, 1};
// The starting state of date-time caches (the astronomical clock, the script clock).
inline const QDateTime invalidDateTime{};

} // namespace TimeConstants
