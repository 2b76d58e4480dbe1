#pragma once

#include <chrono>
#include <optional>

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QVariant>

#include "event/recurrence_rule.h"
#include "event/scheduling_types.h"
#include "stream/bitvector.h"
#include "v1/touch_v1_types.h"

// How schedule values cross between the engine's schedule models and a theme's QML:
// dates as date-times at midnight UTC, durations as [days, hours, minutes], day and week
// sets as bitvectors numbered by the QML enumerations, and the enumerations themselves.
namespace Touch::V1 {

// An invalid date gives an invalid date-time.
QDateTime dateToQml(const QDate& date);
// The UTC date of the date-time; an invalid date-time gives an invalid date.
QDate dateFromQml(const QDateTime& dateTime);

// [t / 1440, (t mod 1440) / 60, t mod 60], truncating.
QList<int> durationToQml(std::chrono::minutes duration);
// Anything but exactly three numbers is 0 minutes.
std::chrono::minutes durationFromQml(const QList<int>& parts);

// Bit i of the set is the QML day (Mon 1 .. Sun 7); 8 bits, bit 0 never set.
bitvector daySetToQml(Scheduling::DayFlags days);
// Bits 0 and 8 and above add nothing; a value that is no set is the empty set.
Scheduling::DayFlags daySetFromQml(const QVariant& value);
// Bit i of the set is the QML week (First 1 .. Last 5); 6 bits, bit 0 never set.
bitvector weekSetToQml(Scheduling::WeekFlags weeks);
// None when the value is no set; bits beyond the set's length count as clear.
std::optional<Scheduling::WeekFlags> weekSetFromQml(const QVariant& value);

// A QML day or week index to its flag and back; 0 outside 1 .. 7 (1 .. 5), and for a
// value that is not exactly one flag.
Scheduling::DayFlags dayFlagFromQml(int index);
int dayIndexToQml(Scheduling::DayFlags flag);
Scheduling::WeekFlags weekFlagFromQml(int index);
int weekIndexToQml(Scheduling::WeekFlags flag);

// Any other time type becomes 255, which the edit model does not know.
Scheduling::TimeType timeTypeFromQml(TimeType type);
TimeType timeTypeToQml(Scheduling::TimeType type);
// None if outside the six events a theme can pick.
std::optional<Scheduling::AstroType> astroTypeFromQml(AstroType type);
// None (6) reads as Sunrise, the event an editor offers first.
AstroType astroTypeToQml(Scheduling::AstroType type);
Scheduling::EventEndType eventEndTypeFromQml(EventEndType type);
EventEndType eventEndTypeToQml(Scheduling::EventEndType type);
Scheduling::RecurrenceType recurrenceTypeFromQml(RecurrenceType type);
RecurrenceType recurrenceTypeToQml(Scheduling::RecurrenceType type);
Scheduling::RecurrenceEndType recurrenceEndTypeFromQml(RecurrenceEndType type);
RecurrenceEndType recurrenceEndTypeToQml(Scheduling::RecurrenceEndType type);

} // namespace Touch::V1
