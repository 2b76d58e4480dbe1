/*
 * Holds a repeat pattern as a type, a frequency and four parameter bytes whose meaning depends on
 * the type, and finds the dates it falls on. Setters pack the bytes, and the typed accessors
 * unpack them only when the type matches. Validity, comparison, stream code and date matching
 * build on those accessors. occursOn tests a single date against the cycle anchored at the first
 * date, while step looks for the n-th occurrence before or after a date, by scanning with occursOn
 * for some types and by calendar arithmetic for the others.
 */
#include "event/recurrence_rule.h"

#include <algorithm>
#include <cstdlib>

#include "event/scheduling_types.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace Scheduling {

namespace recurrence_detail {

// The first stream version that holds the frequency for every type; older streams
// held it for daily rules only.
constexpr uint16_t kFrequencyForEveryTypeVersion = 685;

// Month m is bit m - 1, so twelve months need two bytes. March and December give 0x0804, split
// into 0x04 here and 0x08 in highByte.
constexpr uint8_t lowByte(MonthFlags months)
{
    return uint8_t(months & 0xFF);
}

constexpr uint8_t highByte(MonthFlags months)
{
    return uint8_t(months >> 8);
}

constexpr uint8_t dayOrZero(unsigned day)
{
    // A plain cast would wrap 257 to day 1; 0 instead makes isValid reject the rule.
    return day >= 32 ? 0 : uint8_t(day);
}

} // namespace recurrence_detail

void RecurrenceRule::setType(RecurrenceType type)
{
    // Setting the current type again keeps frequency and parameters; a real change resets both,
    // since the bytes mean something else under the new type.
    if (type == m_type)
        return;
    m_type = type;
    m_frequency = 1;
    m_parameter = {};
}

void RecurrenceRule::setWeeklyDays(DayFlags days)
{
    // The type is assigned directly, without setType, so a switch from another type leaves
    // m_frequency as it was. The two monthly setters do the same.
    m_type = RecurrenceType::Weekly;
    setParameter({days, 0, 0, 0});
}

void RecurrenceRule::setMonthlyByDay(DayFlags days, WeekFlags weeks)
{
    m_type = RecurrenceType::MonthlyByDay;
    setParameter({days, weeks, 0, 0});
}

void RecurrenceRule::setDayOfMonth(unsigned day)
{
    m_type = RecurrenceType::MonthlyByDate;
    setParameter({recurrence_detail::dayOrZero(day), 0, 0, 0});
}

void RecurrenceRule::setYearlyByDate(MonthFlags months, unsigned day)
{
    // Going through setType puts the frequency back to 1 when the type changes, so a caller that
    // wants another frequency sets it afterwards.
    setType(RecurrenceType::YearlyByDate);
    setParameter({recurrence_detail::lowByte(months), recurrence_detail::highByte(months),
                  recurrence_detail::dayOrZero(day), 0});
}

void RecurrenceRule::setYearlyByDay(MonthFlags months, DayFlags days, WeekFlags weeks)
{
    setType(RecurrenceType::YearlyByDay);
    setParameter({recurrence_detail::lowByte(months), recurrence_detail::highByte(months), days, weeks});
}

DayFlags RecurrenceRule::weeklyDays() const
{
    // The first byte holds days, a day number or half of the months depending on the type, hence
    // the type check in each accessor.
    return m_type == RecurrenceType::Weekly ? m_parameter[0] : 0;
}

RecurrenceRule::MonthlyByDay RecurrenceRule::monthlyByDay() const
{
    if (m_type != RecurrenceType::MonthlyByDay)
        return {};
    return {m_parameter[0], m_parameter[1]};
}

uint8_t RecurrenceRule::dayOfMonth() const
{
    return m_type == RecurrenceType::MonthlyByDate ? m_parameter[0] : 0;
}

RecurrenceRule::YearlyByDate RecurrenceRule::yearlyByDate() const
{
    if (m_type != RecurrenceType::YearlyByDate)
        return {};
    // Reverses the split made by the setter: 0x04 and 0x08 combine to 0x0804 again.
    return {MonthFlags(m_parameter[0] | (m_parameter[1] << 8)), m_parameter[2]};
}

RecurrenceRule::YearlyByDay RecurrenceRule::yearlyByDay() const
{
    if (m_type != RecurrenceType::YearlyByDay)
        return {};
    return {MonthFlags(m_parameter[0] | (m_parameter[1] << 8)), m_parameter[2], m_parameter[3]};
}

bool RecurrenceRule::isValid() const
{
    // A frequency of 0 would be a division by zero in the remainders of occursOn and step, which
    // both check validity before dividing.
    if (m_frequency == 0)
        return false;
    switch (m_type) {
    case RecurrenceType::Once:
    case RecurrenceType::Daily:
    case RecurrenceType::Yearly:
        return true;
    case RecurrenceType::Weekly:
        return weeklyDays() != 0;
    case RecurrenceType::MonthlyByDay: {
        const MonthlyByDay parameter = monthlyByDay();
        return parameter.days != 0 && parameter.weeks != 0;
    }
    case RecurrenceType::MonthlyByDate:
        return dayOfMonth() >= 1 && dayOfMonth() <= 31;
    case RecurrenceType::YearlyByDate: {
        const YearlyByDate parameter = yearlyByDate();
        // The day is not checked against the months, so 30 February passes as valid; step then
        // finds no date and returns null.
        return parameter.months != 0 && parameter.day != 0;
    }
    case RecurrenceType::YearlyByDay: {
        const YearlyByDay parameter = yearlyByDay();
        return parameter.months != 0 && parameter.days != 0 && parameter.weeks != 0;
    }
    }
    // Reached for a type value outside the enumeration, such as one read from a stream.
    return false;
}

int RecurrenceRule::parameterBytesUsed(RecurrenceType type)
{
    switch (type) {
    case RecurrenceType::Weekly:
    case RecurrenceType::MonthlyByDate:
        return 1;
    case RecurrenceType::MonthlyByDay:
        return 2;
    case RecurrenceType::YearlyByDate:
        return 3;
    case RecurrenceType::YearlyByDay:
        return 4;
    case RecurrenceType::Once:
    case RecurrenceType::Daily:
    case RecurrenceType::Yearly:
        break;
    }
    return 0;
}

bool RecurrenceRule::operator==(const RecurrenceRule& other) const
{
    if (m_type != other.m_type || m_frequency != other.m_frequency)
        return false;
    // Bytes the type does not use are left out, so they cannot make equal rules differ. Once,
    // Daily and Yearly compare by type and frequency alone.
    const int used = parameterBytesUsed(m_type);
    for (int i = 0; i < used; ++i) {
        if (m_parameter[i] != other.m_parameter[i])
            return false;
    }
    return true;
}

void RecurrenceRule::read(InStream& in)
{
    // Whatever the rule held before, the stream alone decides what it holds after.
    *this = RecurrenceRule();
    quint8 type = 0;
    in >> type;
    // This must come before the frequency is read, as a change of type resets it to 1. It also
    // means the yearly setters below find their type already in place and keep the frequency just
    // read.
    setType(RecurrenceType(type));
    const bool hasFrequency = in.version() >= recurrence_detail::kFrequencyForEveryTypeVersion;
    if (hasFrequency)
        in >> m_frequency;

    switch (m_type) {
    case RecurrenceType::Daily:
        if (!hasFrequency) {
            quint16 frequency = 0;
            in >> frequency;
            // A zero in an older daily rule is read as every day. In newer streams a zero is kept,
            // and isValid then rejects the rule.
            m_frequency = frequency == 0 ? 1 : frequency;
        }
        break;
    case RecurrenceType::Weekly: {
        quint8 days = 0;
        in >> days;
        setWeeklyDays(days);
        break;
    }
    case RecurrenceType::MonthlyByDay: {
        quint8 days = 0;
        quint8 weeks = 0;
        in >> days >> weeks;
        setMonthlyByDay(days, weeks);
        break;
    }
    case RecurrenceType::MonthlyByDate: {
        quint8 day = 0;
        in >> day;
        setDayOfMonth(day);
        break;
    }
    case RecurrenceType::YearlyByDate: {
        quint16 months = 0;
        quint8 day = 0;
        in >> months >> day;
        setYearlyByDate(months, day);
        break;
    }
    case RecurrenceType::YearlyByDay: {
        quint16 months = 0;
        quint8 days = 0;
        quint8 weeks = 0;
        in >> months >> days >> weeks;
        setYearlyByDay(months, days, weeks);
        break;
    }
    case RecurrenceType::Once:
    case RecurrenceType::Yearly:
        break;
    }
}

void RecurrenceRule::write(OutStream& out) const
{
    // The frequency is written for every type, which is the layout read expects from version 685
    // on.
    out << quint8(m_type) << quint16(m_frequency);
    switch (m_type) {
    case RecurrenceType::Weekly:
        out << quint8(weeklyDays());
        break;
    case RecurrenceType::MonthlyByDay: {
        const MonthlyByDay parameter = monthlyByDay();
        out << quint8(parameter.days) << quint8(parameter.weeks);
        break;
    }
    case RecurrenceType::MonthlyByDate:
        out << quint8(dayOfMonth());
        break;
    case RecurrenceType::YearlyByDate: {
        const YearlyByDate parameter = yearlyByDate();
        out << quint16(parameter.months) << quint8(parameter.day);
        break;
    }
    case RecurrenceType::YearlyByDay: {
        const YearlyByDay parameter = yearlyByDay();
        out << quint16(parameter.months) << quint8(parameter.days) << quint8(parameter.weeks);
        break;
    }
    case RecurrenceType::Once:
    case RecurrenceType::Daily:
    case RecurrenceType::Yearly:
        break;
    }
}

} // namespace Scheduling

// Matching and stepping. The cycle of every type is anchored at the series' first date.
namespace Scheduling {

namespace recurrence_step_detail {

// Months counted across years, so that a cycle of several months carries over the year
// end ("every 5 months from November" is November, April, September).
int monthIndex(const QDate& date)
{
    // November 2023 is 24287 and April 2024 is 24292, so they lie 5 months apart.
    return date.year() * 12 + date.month();
}

// The non-negative remainder, whatever the sign of the value.
int64_t positiveRemainder(int64_t value, int64_t divisor)
{
    // C++ remainders take the sign of the value: -3 % 7 is -3, which becomes 4 here.
    return ((value % divisor) + divisor) % divisor;
}

QDate dayOfMonthOrNull(int year, int month, int day)
{
    const QDate firstOfMonth(year, month, 1);
    // Day 31 in April gives a null date instead of rolling over into May.
    if (!firstOfMonth.isValid() || day < 1 || day > firstOfMonth.daysInMonth())
        return {};
    return QDate(year, month, day);
}

// The lowest selected month at or above month (1-12), 0 when there is none.
int selectedMonthFrom(MonthFlags months, int month)
{
    // Callers pass month + 1 even for December; 13 skips the loop and gives 0, which tells them to
    // move on to a later year.
    for (int m = std::max(month, 1); m <= 12; ++m) {
        if (months & (1u << (m - 1)))
            return m;
    }
    return 0;
}

} // namespace recurrence_step_detail

bool RecurrenceRule::occursOn(const QDate& date, const QDate& first) const
{
    using namespace recurrence_step_detail;
    // A single event has no cycle to test, so the answer is false even for its own date; step
    // handles that type itself.
    if (m_type == RecurrenceType::Once || !date.isValid())
        return false;
    // Handled ahead of the validity check, so the frequency plays no part. A first date of 29
    // February matches in leap years only.
    if (m_type == RecurrenceType::Yearly)
        return first.isValid() && date.month() == first.month() && date.day() == first.day();
    if (!isValid() || !first.isValid())
        return false;

    const int64_t frequency = m_frequency;
    switch (m_type) {
    case RecurrenceType::Daily:
        // Dates before first match as well, since only a remainder of zero counts and its sign
        // does not matter; callers that want a lower limit must apply it.
        return first.daysTo(date) % frequency == 0;
    case RecurrenceType::Weekly: {
        if (!dayMatches(date, weeklyDays()))
            return false;
        if (frequency == 1)
            return true;
        // Weeks begin on the weekday of first, not on a fixed day. With first on a Wednesday, the
        // Monday 5 days later has remainder 5 and goes back to that same Wednesday, so it still
        // belongs to week 0. The division by 7 below is therefore exact.
        const QDate weekStart = date.addDays(-positiveRemainder(date.dayOfWeek() - first.dayOfWeek(), 7));
        const int64_t weeks = std::abs(first.daysTo(weekStart)) / 7;
        return weeks % frequency == 0;
    }
    case RecurrenceType::MonthlyByDay: {
        const MonthlyByDay parameter = monthlyByDay();
        // Months are counted across years, so a cycle of 5 months does not restart in January.
        return dayMatches(date, parameter.days) && (weekFlagsOfDate(date) & parameter.weeks) != 0
            && (monthIndex(date) - monthIndex(first)) % frequency == 0;
    }
    case RecurrenceType::MonthlyByDate:
        return date.day() == dayOfMonth()
            && (frequency == 1 || (monthIndex(date) - monthIndex(first)) % frequency == 0);
    case RecurrenceType::YearlyByDate: {
        const YearlyByDate parameter = yearlyByDate();
        return (monthFlagOfDate(date) & parameter.months) != 0 && date.day() == parameter.day
            && (first.year() - date.year()) % frequency == 0;
    }
    case RecurrenceType::YearlyByDay: {
        const YearlyByDay parameter = yearlyByDay();
        return (monthFlagOfDate(date) & parameter.months) != 0 && dayMatches(date, parameter.days)
            && (weekFlagsOfDate(date) & parameter.weeks) != 0 && (first.year() - date.year()) % frequency == 0;
    }
    case RecurrenceType::Once:
    case RecurrenceType::Yearly:
        break;
    }
    return false;
}

QDate RecurrenceRule::step(const QDate& from, const QDate& first, int n) const
{
    using namespace recurrence_step_detail;
    if (from.isNull() || !isValid())
        return {};
    // Zero steps asks whether from is itself an occurrence; a null date means it is not.
    if (n == 0)
        return m_type == RecurrenceType::Once || occursOn(from, first) ? from : QDate();

    const int s = n > 0 ? 1 : -1;
    const int64_t frequency = m_frequency;
    switch (m_type) {
    case RecurrenceType::Once:
        return from;

    case RecurrenceType::Daily: {
        // Days past the last occurrence at or before from.
        const int64_t past = first.isNull() ? 0 : positiveRemainder(first.daysTo(from), frequency);
        // With frequency 3 and first on 1 May, 6 May lies 2 days past 4 May. One step forward adds
        // 3 - 2 = 1 day and gives 7 May; one step back takes off 2 and gives 4 May.
        if (past == 0)
            return from.addDays(int64_t(n) * frequency);
        if (n > 0)
            return from.addDays(frequency - past + int64_t(n - 1) * frequency);
        return from.addDays(-past + int64_t(n + 1) * frequency);
    }

    case RecurrenceType::Weekly:
    case RecurrenceType::MonthlyByDay: {
        // A cycle of several weeks or months needs its anchor.
        if (frequency > 1 && !first.isValid())
            return {};
        // At frequency 1 every week or month belongs to the cycle, so from can stand in for a
        // missing first date.
        const QDate anchor = first.isValid() ? first : from;
        // Every cycle week or month holds a matching day, so this bound is never reached
        // by a valid rule.
        const int64_t limit = (int64_t(std::abs(n)) + 1) * (frequency * 31 + 62);
        QDate date = from;
        int found = 0;
        for (int64_t i = 0; i < limit; ++i) {
            // Moving before testing keeps from itself from being counted, even when it is an
            // occurrence.
            date = date.addDays(s);
            if (!date.isValid())
                return {};
            if (occursOn(date, anchor) && ++found == std::abs(n))
                return date;
        }
        return {};
    }

    case RecurrenceType::MonthlyByDate: {
        const int day = dayOfMonth();
        if (frequency > 1 && !first.isValid())
            return {};
        // A long month's day needs from's month to hold it.
        if (!dayOfMonthOrNull(from.year(), from.month(), day).isValid())
            return {};
        const QDate anchor = first.isValid() ? first : from;
        // With a cycle of 3 months anchored in January, May is 1 month past April. The offset is
        // then 2 months forward to July or 1 month back to April.
        const int64_t past = positiveRemainder(monthIndex(from) - monthIndex(anchor), frequency);
        // The nearest cycle month in the direction of n from from's month.
        int64_t offset = past == 0 ? 0 : (s > 0 ? frequency - past : -past);
        // Whether that month's day already lies beyond from in the direction of n.
        const bool beyond = offset != 0 || (s > 0 ? from.day() < day : from.day() > day);
        // Here from lies in a cycle month and its day has been reached or passed in the direction
        // of travel, so the search starts a whole cycle further. Day 15 stepped forward from 15
        // May starts in June, at frequency 1.
        if (!beyond)
            offset += s * frequency;
        // Hop from cycle month to cycle month, counting the months that have the day. The
        // cycle months run through at most twelve months of the year before repeating.
        const QDate base(from.year(), from.month(), 1);
        int found = 0;
        for (int hop = 0; hop < (std::abs(n) + 1) * 12; ++hop) {
            // Months are added to the first of the month, so that a late day is not clipped to a
            // shorter month along the way.
            const QDate month = base.addMonths(int(offset + int64_t(s) * hop * frequency));
            if (!month.isValid())
                return {};
            const QDate date = dayOfMonthOrNull(month.year(), month.month(), day);
            // A month without the day is skipped and not counted: day 31 stepped once from 31 May
            // passes over June and gives 31 July.
            if (date.isValid() && ++found == std::abs(n))
                return date;
        }
        return {};
    }

    case RecurrenceType::Yearly: {
        if (!first.isValid())
            return {};
        const bool leapDay = first.month() == 2 && first.day() == 29;
        // Month and day compared within a year that has 29 February.
        const QDate anniversaryInReference(2004, first.month(), first.day());
        // Any date fits into 2004, 29 February included, so the two dates compare by month and day
        // alone.
        const QDate fromInReference(2004, from.month(), from.day());
        int year = from.year();
        // One step is used up by reaching the nearest anniversary in the direction of travel. For
        // 10 May, one step from 1 March 2023 stays in 2023 with 0 units left, and from 1 June 2023
        // it moves to 2024, also with 0 left. If from is the anniversary, the full n remains. The
        // frequency is not used.
        int units = n - s;
        if (anniversaryInReference == fromInReference)
            units = n;
        else if (s > 0 ? anniversaryInReference < fromInReference : anniversaryInReference > fromInReference)
            year += s;
        if (leapDay) {
            // Moves on in the direction of travel to a year that has the day: 2023 becomes 2024
            // forward and 2020 backward.
            while (!QDate::isLeapYear(year))
                year += s;
        }
        year += units * (leapDay ? 4 : 1);
        return QDate(year, first.month(), first.day());
    }

    case RecurrenceType::YearlyByDate: {
        // Only a single step forward is supported for this type; other nonzero counts give a null
        // date.
        if (n != 1 || (frequency > 1 && !first.isValid()))
            return {};
        const YearlyByDate parameter = yearlyByDate();
        const int anchorYear = first.isValid() ? first.year() : from.year();
        // Finds the first cycle year at or after from's year. Anchor 2020, frequency 3 and from in
        // 2024 give a remainder of 2, so 2026.
        int year = from.year() + int(positiveRemainder(anchorYear - from.year(), frequency));
        int month = selectedMonthFrom(parameter.months, 1);
        if (year == from.year()) {
            const bool fromMonthSelected = (monthFlagOfDate(from) & parameter.months) != 0;
            // The strict comparison keeps the result after from: on the selected day itself, the
            // search goes on to the next selected month.
            month = fromMonthSelected && from.day() < parameter.day
                ? from.month()
                : selectedMonthFrom(parameter.months, from.month() + 1);
            if (month == 0) {
                year += int(frequency);
                month = selectedMonthFrom(parameter.months, 1);
            }
        }
        // The chosen month or a later selected one of the year that has the day; failing
        // that, the cycle years that follow (29 February waits for a leap year).
        for (int cycle = 0; cycle < 400; ++cycle) {
            for (int m = selectedMonthFrom(parameter.months, month); m != 0;
                 m = selectedMonthFrom(parameter.months, m + 1)) {
                const QDate date = dayOfMonthOrNull(year, m, parameter.day);
                if (date.isValid())
                    return date;
            }
            year += int(frequency);
            // Later cycle years start again from their earliest selected month.
            month = 1;
        }
        return {};
    }

    case RecurrenceType::YearlyByDay: {
        if (n != 1 || (frequency > 1 && !first.isValid()))
            return {};
        const YearlyByDay parameter = yearlyByDay();
        const auto firstMatchIn = [&](int year, int month, int fromDay) -> QDate {
            const QDate start(year, month, 1);
            // When fromDay is beyond the month's end the loop does not run, so the last day of a
            // month needs no special case in the caller.
            for (int day = fromDay; day <= start.daysInMonth(); ++day) {
                const QDate date(year, month, day);
                if (monthlyByDayMatches(date, parameter.days, parameter.weeks))
                    return date;
            }
            return {};
        };
        const int anchorYear = first.isValid() ? first.year() : from.year();
        const int64_t past = positiveRemainder(from.year() - anchorYear, frequency);
        if (past != 0) {
            // Anchor 2021, frequency 2 and from in 2024 give a remainder of 1, so the search moves
            // to 2025 and starts at its first selected month.
            const int year = from.year() + int(frequency - past);
            return firstMatchIn(year, selectedMonthFrom(parameter.months, 1), 1);
        }
        if (monthFlagOfDate(from) & parameter.months) {
            // Starting the day after from excludes from itself; with no match left in this month,
            // control falls through to the next selected one.
            const QDate date = firstMatchIn(from.year(), from.month(), from.day() + 1);
            if (date.isValid())
                return date;
        }
        const int next = selectedMonthFrom(parameter.months, from.month() + 1);
        if (next != 0)
            return firstMatchIn(from.year(), next, 1);
        return firstMatchIn(from.year() + int(frequency), selectedMonthFrom(parameter.months, 1), 1);
    }
    }
    return {};
}

} // namespace Scheduling
