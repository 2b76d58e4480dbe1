#include "event/recurrence_rule.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace Scheduling {

namespace recurrence_detail {

// The first stream version that holds the frequency for every type; older streams
// held it for daily rules only.
constexpr uint16_t kFrequencyForEveryTypeVersion = 685;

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
    return day >= 32 ? 0 : uint8_t(day);
}

} // namespace recurrence_detail

void RecurrenceRule::setType(RecurrenceType type)
{
    if (type == m_type)
        return;
    m_type = type;
    m_frequency = 1;
    m_parameter = {};
}

void RecurrenceRule::setWeeklyDays(DayFlags days)
{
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
        return parameter.months != 0 && parameter.day != 0;
    }
    case RecurrenceType::YearlyByDay: {
        const YearlyByDay parameter = yearlyByDay();
        return parameter.months != 0 && parameter.days != 0 && parameter.weeks != 0;
    }
    }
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
    setType(RecurrenceType(type));
    const bool hasFrequency = in.version() >= recurrence_detail::kFrequencyForEveryTypeVersion;
    if (hasFrequency)
        in >> m_frequency;

    switch (m_type) {
    case RecurrenceType::Daily:
        if (!hasFrequency) {
            quint16 frequency = 0;
            in >> frequency;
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
