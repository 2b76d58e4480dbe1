#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QDate>
#include <QtCore/QMetaType>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

namespace Scheduling {

// Stored in 8 bits; a stream may carry a value above YearlyByDay, which is kept but
// never valid.
enum class RecurrenceType : uint8_t
{
    Once = 0,
    Daily = 1,
    Weekly = 2,
    MonthlyByDay = 3,
    MonthlyByDate = 4,
    Yearly = 5,
    YearlyByDate = 6,
    YearlyByDay = 7,
};

// Bit (QDate::dayOfWeek() - 1); bit 7 is never used.
enum DayFlag : uint8_t
{
    Monday = 0x01,
    Tuesday = 0x02,
    Wednesday = 0x04,
    Thursday = 0x08,
    Friday = 0x10,
    Saturday = 0x20,
    Sunday = 0x40,
};
using DayFlags = uint8_t;

// The ordinal of a weekday within its month.
enum WeekFlag : uint8_t
{
    FirstWeek = 0x01,
    SecondWeek = 0x02,
    ThirdWeek = 0x04,
    FourthWeek = 0x08,
    LastWeek = 0x10,
};
using WeekFlags = uint8_t;

// Bit (month - 1), January bit 0 to December bit 11.
using MonthFlags = uint16_t;

// On which days a series recurs: a type, every how many units of it (days, weeks,
// months or years), and a parameter whose meaning depends on the type.
class RecurrenceRule : public Archive::PersistentValue<652, "Scheduling">
{
public:
    struct MonthlyByDay
    {
        DayFlags days = 0;
        WeekFlags weeks = 0;
        bool operator==(const MonthlyByDay&) const = default;
    };

    struct YearlyByDate
    {
        MonthFlags months = 0;
        uint8_t day = 0;
        bool operator==(const YearlyByDate&) const = default;
    };

    struct YearlyByDay
    {
        MonthFlags months = 0;
        DayFlags days = 0;
        WeekFlags weeks = 0;
        bool operator==(const YearlyByDay&) const = default;
    };

    RecurrenceRule() = default;

    RecurrenceType type() const { return m_type; }
    // A different type starts afresh: frequency 1 and no parameter. The same type again
    // changes nothing.
    void setType(RecurrenceType type);

    uint16_t frequency() const { return m_frequency; }
    void setFrequency(uint16_t frequency) { m_frequency = frequency; }

    // These three store the type and its parameter and keep the frequency.
    void setWeeklyDays(DayFlags days);
    void setMonthlyByDay(DayFlags days, WeekFlags weeks);
    // A day of 32 or more is stored as 0, which leaves the rule invalid.
    void setDayOfMonth(unsigned day);
    // These two go through setType first, so a change of type resets the frequency.
    void setYearlyByDate(MonthFlags months, unsigned day);
    void setYearlyByDay(MonthFlags months, DayFlags days, WeekFlags weeks);

    // The parameter when the rule has the matching type, else zeros.
    DayFlags weeklyDays() const;
    MonthlyByDay monthlyByDay() const;
    uint8_t dayOfMonth() const;
    YearlyByDate yearlyByDate() const;
    YearlyByDay yearlyByDay() const;

    bool isRecurring() const { return m_type != RecurrenceType::Once; }
    bool isValid() const;

    // Whether the rule places an occurrence on the date, for a series that starts on
    // first. The frequency cycle is anchored at first: days, weeks from first's weekday,
    // months counted across years, or years.
    bool occursOn(const QDate& date, const QDate& first) const;
    // The n-th occurrence after from (n > 0) or before it (n < 0), from itself not
    // counted; n = 0 tests from itself. The yearly rules by date and by day answer only
    // n = 1. An invalid date when there is no answer.
    QDate step(const QDate& from, const QDate& first, int n) const;

    // Type, frequency and the parameter bytes that the type uses.
    bool operator==(const RecurrenceRule& other) const;

    // The fields without a frame: objects that embed a rule in their own data use this
    // sequence as it is, others frame it by the rule's type number.
    void read(InStream& in);
    void write(OutStream& out) const;

private:
    // How many leading bytes of the parameter a type gives a meaning.
    static int parameterBytesUsed(RecurrenceType type);
    void setParameter(std::array<uint8_t, 4> parameter) { m_parameter = parameter; }

    RecurrenceType m_type = RecurrenceType::Once;
    uint16_t m_frequency = 1;
    // Bytes beyond what the type uses stay zero.
    std::array<uint8_t, 4> m_parameter{};
};

} // namespace Scheduling

Q_DECLARE_METATYPE(Scheduling::RecurrenceRule)
