#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "event/recurrence_rule.h"

class InStream;
class OutStream;

// The small value types from which a scheduled event is built, with the date and bit-set
// helpers that the recurrence and the editors share. All are plain copyable values.
namespace Scheduling {

// Stored in 8 bits. None marks "no astronomical time".
enum class AstroType : uint8_t
{
    NauticalDawn = 0,
    CivilDawn = 1,
    Sunrise = 2,
    Sunset = 3,
    CivilDusk = 4,
    NauticalDusk = 5,
    None = 6,
};

// How the start of an occurrence is given.
enum class TimeType : uint8_t
{
    TimeOfDay = 0,
    Astronomical = 1,
};

// A stream may carry a value above Auto; it is kept, and such an end never compares equal.
enum class EventEndType : uint8_t
{
    Duration = 0,
    DateAndTime = 1,
    AstronomicalEvent = 2,
    Auto = 3,
};

enum class RecurrenceEndType : uint8_t
{
    Date = 0,
    NumberOfTimes = 1,
    RecurForever = 2,
};

// An astronomical time of day: the event and an offset in seconds added to its time
// (negative: before the event).
struct AstroTime
{
    AstroType type = AstroType::None;
    int64_t offset = 0;

    static AstroTime none() { return {}; }
    bool isNone() const { return type == AstroType::None; }
    bool operator==(const AstroTime&) const = default;
};

// How a recurring series ends: on a date, after a number of occurrences, or never.
class RecurrenceEnd
{
public:
    RecurrenceEndType type() const { return m_type; }
    // Only a different type changes anything: Number of times clears the count to -1,
    // Date the end date to invalid.
    void setType(RecurrenceEndType type);

    // The count for Number of times, else -1.
    int32_t count() const { return m_type == RecurrenceEndType::NumberOfTimes ? m_count : -1; }
    // The last date of the series for Date, else an invalid date.
    QDate date() const { return m_type == RecurrenceEndType::Date ? m_date : QDate(); }

    void setCount(int32_t count);
    void setDate(const QDate& date);
    void setForever() { m_type = RecurrenceEndType::RecurForever; }

    bool operator==(const RecurrenceEnd& other) const;

private:
    RecurrenceEndType m_type = RecurrenceEndType::RecurForever;
    // Only the one the type uses has a meaning.
    int32_t m_count = -1;
    QDate m_date;
};

// A span of dates, both ends included, in which a series is suspended.
struct DateRange : Archive::PersistentValue<518, "Scheduling">
{
    DateRange() = default;
    DateRange(const QDate& from, const QDate& to) : from(from), to(to) {}

    QDate from;
    QDate to;

    // False for a range with an invalid end or whose ends are in the wrong order.
    bool contains(const QDate& date) const;

    bool operator==(const DateRange& other) const { return from == other.from && to == other.to; }
    bool operator<(const DateRange& other) const
    {
        return from != other.from ? from < other.from : to < other.to;
    }

    void read(InStream& in);
    void write(OutStream& out) const;
};

// Date helpers on the bit sets.
DayFlags dayFlagOfDate(const QDate& date);
MonthFlags monthFlagOfDate(const QDate& date);
// The ordinal bit of the date in its month, plus Last when fewer than seven days follow
// it. Days 29 to 31 have the ordinal bit 16, which is Last itself.
WeekFlags weekFlagsOfDate(const QDate& date);
bool dayMatches(const QDate& date, DayFlags days);
bool monthlyByDayMatches(const QDate& date, DayFlags days, WeekFlags weeks);
bool isEveryNthDay(const QDate& date, const QDate& first, int n);
// The next set weekday bit above current, wrapping round; 0 for an empty set.
DayFlags nextDayFlag(DayFlags days, DayFlags current);
// The next set month bit above current, without wrapping; 0 when there is none.
MonthFlags nextMonthFlag(MonthFlags months, MonthFlags current);

// Weekday indexes with Sunday as 0, as the script and panel interfaces number them.
int dayOfWeekFromFlag(DayFlags flag);
std::vector<int> dayIndexesOfFlags(DayFlags days);
DayFlags dayFlagsFromIndex(int index);

// Display names, translated in the context "Scheduling".
// Translates in the "Scheduling" context, shared by the component's name tables.
QString schedulingTr(const char* sourceText, const char* disambiguation = nullptr, int n = -1);

QString eventEndTypeName(EventEndType type);
QString recurrenceTypeName(RecurrenceType type);
QString recurrenceEndTypeName(RecurrenceEndType type);
QString astroTypeName(AstroType type);
QString weekFlagName(WeekFlags flag);
QString dayNameOfFlag(DayFlags flag);

// The astronomical tag kinds (0 Sunrise, 1 Sunset, 2 Fixed time, 3 Civil dawn, 4 Civil
// dusk, 5 Nautical dawn, 6 Nautical dusk) and the astronomical types, both ways.
AstroType astroTypeFromAstronomicalEvent(int astronomicalEvent);
AstroTime astroTimeFromAstronomicalEvent(int astronomicalEvent, int64_t offsetSeconds);
int astronomicalEventFromAstroType(AstroType type);

// The days from start's date to end's date, one less when end is exactly midnight (an
// extent ending at 00:00 does not reach into that day).
int daysSpanned(const QDateTime& start, const QDateTime& end);

// Registers the Qt meta types of the value types under their scheduling names.
void registerSchedulingMetaTypes();

} // namespace Scheduling

Q_DECLARE_METATYPE(Scheduling::AstroTime)
Q_DECLARE_METATYPE(Scheduling::DateRange)
Q_DECLARE_METATYPE(Scheduling::AstroType)
Q_DECLARE_METATYPE(Scheduling::TimeType)
Q_DECLARE_METATYPE(Scheduling::EventEndType)
Q_DECLARE_METATYPE(Scheduling::RecurrenceEndType)
Q_DECLARE_METATYPE(Scheduling::RecurrenceType)
