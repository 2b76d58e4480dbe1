/*
 * Translates schedule values between the engine's types and the ones QML handles, in pairs of
 * functions, one for each direction. Sets are built from the single flag conversions, so the
 * numbering of days and weeks is decided in one place. Input from QML is checked for range or
 * shape before use, and what does not fit becomes a default, an empty optional or an unknown
 * value, depending on the function. Nothing here keeps state.
 */
#include "v1/schedule_values.h"


#include "v1/object_set_value.h"

namespace Touch::V1 {

namespace {

constexpr int minutesPerDay = 24 * 60;
// One bit more than there are days, since the QML indexes start at 1 and are used as bit positions
// directly. The week set does the same with 6 bits for 5 weeks.
constexpr int daySetBits = 8;
constexpr int weekSetBits = 6;
constexpr int lastDayIndex = 7;
constexpr int lastWeekIndex = 5;

} // namespace

QDateTime dateToQml(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

QDate dateFromQml(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {};
    // Converting to UTC first undoes dateToQml() whatever time zone the date-time carries. A local
    // time of 00:30 at UTC+2 therefore gives the day before.
    return dateTime.toUTC().date();
}

QList<int> durationToQml(std::chrono::minutes duration)
{
    const auto total = duration.count();
    // 1505 minutes give [1, 1, 5]: 1505 / 1440 is 1 day, the remaining 65 minutes hold 1 hour, and
    // 1505 mod 60 is 5.
    return {int(total / minutesPerDay), int(total % minutesPerDay / 60), int(total % 60)};
}

std::chrono::minutes durationFromQml(const QList<int>& parts)
{
    if (parts.size() != 3)
        return std::chrono::minutes(0);
    // Widening the days first makes the whole sum 64-bit, so a large day count does not overflow
    // an int. [1, 1, 5] gives (24 + 1) * 60 + 5 = 1505. The parts need not be in clock range: [0,
    // 0, 90] is 90 minutes.
    return std::chrono::minutes((int64_t(parts[0]) * 24 + parts[1]) * 60 + parts[2]);
}

Scheduling::DayFlags dayFlagFromQml(int index)
{
    if (index < 1 || index > lastDayIndex)
        return 0;
    // Index 1 is the lowest bit, so Wed (3) becomes 4 and Sun (7) becomes 64.
    return Scheduling::DayFlags(1u << (index - 1));
}

int dayIndexToQml(Scheduling::DayFlags flag)
{
    for (int index = 1; index <= lastDayIndex; ++index) {
        // Compares the whole value, so 4 gives 3 (Wed), while 5, which is Mon and Wed together,
        // matches no day.
        if (dayFlagFromQml(index) == flag)
            return index;
    }
    return 0;
}

Scheduling::WeekFlags weekFlagFromQml(int index)
{
    if (index < 1 || index > lastWeekIndex)
        return 0;
    return Scheduling::WeekFlags(1u << (index - 1));
}

int weekIndexToQml(Scheduling::WeekFlags flag)
{
    for (int index = 1; index <= lastWeekIndex; ++index) {
        if (weekFlagFromQml(index) == flag)
            return index;
    }
    return 0;
}

bitvector daySetToQml(Scheduling::DayFlags days)
{
    bitvector set(daySetBits);
    // Flags sit one bit lower than set positions: days 5 (Mon and Wed) sets bits 1 and 3.
    for (int index = 1; index <= lastDayIndex; ++index)
        set[index] = (days & dayFlagFromQml(index)) != 0;
    return set;
}

Scheduling::DayFlags daySetFromQml(const QVariant& value)
{
    const std::optional<bitvector> set = objectSetOf(value);
    Scheduling::DayFlags days = 0;
    if (!set)
        return days;
    for (int index = 1; index <= lastDayIndex; ++index) {
        if (objectSetContains(*set, index))
            days |= dayFlagFromQml(index);
    }
    return days;
}

bitvector weekSetToQml(Scheduling::WeekFlags weeks)
{
    bitvector set(weekSetBits);
    for (int index = 1; index <= lastWeekIndex; ++index)
        set[index] = (weeks & weekFlagFromQml(index)) != 0;
    return set;
}

std::optional<Scheduling::WeekFlags> weekSetFromQml(const QVariant& value)
{
    const std::optional<bitvector> set = objectSetOf(value);
    // Unlike daySetFromQml(), this keeps a value that is no set apart from an empty set, which
    // gives 0.
    if (!set)
        return std::nullopt;
    Scheduling::WeekFlags weeks = 0;
    for (int index = 1; index <= lastWeekIndex; ++index) {
        if (objectSetContains(*set, index))
            weeks |= weekFlagFromQml(index);
    }
    return weeks;
}

Scheduling::TimeType timeTypeFromQml(TimeType type)
{
    switch (type) {
    case TimeType::Time: return Scheduling::TimeType::TimeOfDay;
    case TimeType::Astronomical: return Scheduling::TimeType::Astronomical;
    }
    // Reached when QML passes a number that is neither enumerator.
    return Scheduling::TimeType(255);
}

TimeType timeTypeToQml(Scheduling::TimeType type)
{
    return type == Scheduling::TimeType::Astronomical ? TimeType::Astronomical : TimeType::Time;
}

std::optional<Scheduling::AstroType> astroTypeFromQml(AstroType type)
{
    const int value = int(type);
    if (value < int(AstroType::NauticalDawn) || value > int(AstroType::NauticalDusk))
        return std::nullopt;
    // The number is passed on unchanged, so both enumerations must number the six events alike.
    return Scheduling::AstroType(value);
}

AstroType astroTypeToQml(Scheduling::AstroType type)
{
    const int value = int(type);
    if (value > int(AstroType::NauticalDusk))
        return AstroType::Sunrise;
    return AstroType(value);
}

Scheduling::EventEndType eventEndTypeFromQml(EventEndType type)
{
    switch (type) {
    // Invalid counts as a duration. Since eventEndTypeToQml() shows Auto as Invalid, an Auto that
    // goes to QML and back arrives as Duration.
    case EventEndType::Invalid:
    case EventEndType::Duration: return Scheduling::EventEndType::Duration;
    case EventEndType::DateTime: return Scheduling::EventEndType::DateAndTime;
    case EventEndType::AstronomicalEvent: break;
    }
    // Also the result for numbers outside the enumeration.
    return Scheduling::EventEndType::AstronomicalEvent;
}

EventEndType eventEndTypeToQml(Scheduling::EventEndType type)
{
    switch (type) {
    case Scheduling::EventEndType::Duration: return EventEndType::Duration;
    case Scheduling::EventEndType::DateAndTime: return EventEndType::DateTime;
    case Scheduling::EventEndType::AstronomicalEvent: return EventEndType::AstronomicalEvent;
    case Scheduling::EventEndType::Auto: break;
    }
    return EventEndType::Invalid;
}

Scheduling::RecurrenceType recurrenceTypeFromQml(RecurrenceType type)
{
    const int value = int(type);
    // Values 0 to 7 cross by number, which needs the same order on both sides; anything else, such
    // as 8, becomes a single occurrence.
    if (value < int(RecurrenceType::None) || value > int(RecurrenceType::YearlyOnWeekDaysOfMonths))
        return Scheduling::RecurrenceType::Once;
    return Scheduling::RecurrenceType(value);
}

RecurrenceType recurrenceTypeToQml(Scheduling::RecurrenceType type)
{
    const int value = int(type);
    if (value > int(RecurrenceType::YearlyOnWeekDaysOfMonths))
        return RecurrenceType::None;
    return RecurrenceType(value);
}

Scheduling::RecurrenceEndType recurrenceEndTypeFromQml(RecurrenceEndType type)
{
    switch (type) {
    case RecurrenceEndType::Date: return Scheduling::RecurrenceEndType::Date;
    case RecurrenceEndType::Count: return Scheduling::RecurrenceEndType::NumberOfTimes;
    // Takes in Forever as well as any unknown number.
    default: break;
    }
    return Scheduling::RecurrenceEndType::RecurForever;
}

RecurrenceEndType recurrenceEndTypeToQml(Scheduling::RecurrenceEndType type)
{
    switch (type) {
    case Scheduling::RecurrenceEndType::Date: return RecurrenceEndType::Date;
    case Scheduling::RecurrenceEndType::NumberOfTimes: return RecurrenceEndType::Count;
    case Scheduling::RecurrenceEndType::RecurForever: break;
    }
    return RecurrenceEndType::Forever;
}

} // namespace Touch::V1
