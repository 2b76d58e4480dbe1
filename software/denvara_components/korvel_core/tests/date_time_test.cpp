#include "core/date_time.h"

#include <gtest/gtest.h>

#include "scoped_time_zone.h"

#include <QtCore/QByteArray>

#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

namespace date_time_test {

using korvel_test::ScopedTimeZone;

// Central Europe with its daylight saving, as a POSIX rule, so no zone database is needed.
constexpr const char* centralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// The month names of strftime come from the C library's locale, which the test run
// otherwise takes from the environment.
class ScopedCTimeLocale
{
public:
    ScopedCTimeLocale()
        : m_previous(std::setlocale(LC_TIME, nullptr))
    {
        std::setlocale(LC_TIME, "C");
    }
    ~ScopedCTimeLocale() { std::setlocale(LC_TIME, m_previous.c_str()); }

private:
    std::string m_previous;
};

std::array<uint8_t, 7> bytesOf(const DateTime& value)
{
    std::array<uint8_t, 7> bytes{};
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

DateTime make(int year, int month, int day, int hour, int minute, int second, int weekday = 0)
{
    DateTime value;
    value.year = uint8_t(year - 2000);
    value.month = uint8_t(month - 1);
    value.day = uint8_t(day - 1);
    value.hour = uint8_t(hour);
    value.minute = uint8_t(minute);
    value.second = uint8_t(second);
    value.weekday = uint8_t(weekday);
    return value;
}

void expectFields(const DateTime& value, const std::array<uint8_t, 7>& expected)
{
    EXPECT_EQ(bytesOf(value), expected);
}

TEST(DateTime, InvalidValueHoldsTheUnsetMarkers)
{
    const std::array<uint8_t, 7> unsetBytes = {255, 255, 255, 7, 255, 255, 255};
    const DateTime fresh;
    expectFields(fresh, unsetBytes);
    EXPECT_FALSE(fresh.isValid());
    EXPECT_EQ(fresh.toDateString(), "");
    EXPECT_EQ(fresh.toTimeString(true), "");
    EXPECT_EQ(fresh.toTimeString(false), "");

    DateTime cleared = make(2024, 3, 5, 9, 5, 3, 2);
    ASSERT_TRUE(cleared.isValid());
    cleared.setInvalid();
    expectFields(cleared, unsetBytes);
}

TEST(DateTime, AnySingleUnsetFieldMakesTheValueInvalid)
{
    const struct
    {
        const char* field;
        uint8_t DateTime::*member;
        uint8_t unsetValue;
    } cases[] = {
        {"second", &DateTime::second, 255}, {"minute", &DateTime::minute, 255}, {"hour", &DateTime::hour, 255},
        {"weekday", &DateTime::weekday, 7}, {"day", &DateTime::day, 255},       {"month", &DateTime::month, 255},
        {"year", &DateTime::year, 255},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.field);
        DateTime value = make(2024, 3, 5, 9, 5, 3, 2);
        value.*row.member = row.unsetValue;
        EXPECT_FALSE(value.isValid());
    }
}

TEST(DateTime, WeekdayTakesNoPartInComparisons)
{
    const DateTime monday = make(2024, 3, 4, 12, 0, 0, 1);
    const DateTime unknownDay = make(2024, 3, 4, 12, 0, 0, 7);
    EXPECT_TRUE(monday == unknownDay);
    EXPECT_FALSE(monday != unknownDay);
    EXPECT_FALSE(monday < unknownDay);
    EXPECT_FALSE(unknownDay < monday);
    EXPECT_FALSE(monday > unknownDay);
}

TEST(DateTime, OrdersByYearThenMonthDayHourMinuteSecond)
{
    // Each earlier value is larger in every less significant field, so a comparison
    // that looks at the wrong field first gets the order wrong.
    const struct
    {
        const char* differs;
        DateTime earlier;
        DateTime later;
    } cases[] = {
        {"year", make(2023, 12, 31, 23, 59, 59), make(2024, 1, 1, 0, 0, 0)},
        {"month", make(2024, 2, 29, 23, 59, 59), make(2024, 3, 1, 0, 0, 0)},
        {"day", make(2024, 3, 4, 23, 59, 59), make(2024, 3, 5, 0, 0, 0)},
        {"hour", make(2024, 3, 5, 8, 59, 59), make(2024, 3, 5, 9, 0, 0)},
        {"minute", make(2024, 3, 5, 9, 4, 59), make(2024, 3, 5, 9, 5, 0)},
        {"second", make(2024, 3, 5, 9, 5, 2, 6), make(2024, 3, 5, 9, 5, 3, 0)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.differs);
        EXPECT_TRUE(row.earlier < row.later);
        EXPECT_FALSE(row.later < row.earlier);
        EXPECT_TRUE(row.later > row.earlier);
        EXPECT_FALSE(row.earlier > row.later);
        EXPECT_FALSE(row.earlier == row.later);
    }
}

TEST(DateTime, FromTmTakesEveryFieldTruncatedToAByte)
{
    std::tm time{};
    time.tm_sec = 7;
    time.tm_min = 8;
    time.tm_hour = 23;
    time.tm_wday = 2;
    time.tm_mday = 31;
    time.tm_mon = 11;
    time.tm_year = 124;
    expectFields(DateTime::fromTm(time), {7, 8, 23, 2, 30, 11, 24});

    time.tm_year = 100 + 300; // year 2300 does not fit: its low byte is kept
    EXPECT_EQ(DateTime::fromTm(time).year, 44);
}

TEST(DateTime, FromTimeGivesLocalTime)
{
    const std::time_t summerNoonUtc = 1'719'835'200; // 2024-07-01 12:00:00 UTC, a Monday
    {
        ScopedTimeZone zone("UTC0");
        expectFields(DateTime::fromTime(summerNoonUtc), {0, 0, 12, 1, 0, 6, 24});
    }
    {
        ScopedTimeZone zone(centralEurope);
        expectFields(DateTime::fromTime(summerNoonUtc), {0, 0, 14, 1, 0, 6, 24});
    }
}

TEST(DateTime, FromTimePointKeepsToTheRepresentableRange)
{
    ScopedTimeZone zone("UTC0");
    using Ticks = DateTime::Ticks;
    using TimePoint = DateTime::TimePoint;
    const auto atSeconds = [](int64_t seconds) { return TimePoint{Ticks{seconds * 10'000'000}}; };

    EXPECT_EQ(DateTime::minTimePoint.time_since_epoch().count(), 9'466'848'000'000'000);
    EXPECT_EQ(DateTime::maxTimePoint.time_since_epoch().count(), 89'622'719'990'000'000);

    EXPECT_FALSE(DateTime::fromTimePoint(atSeconds(946'684'799)).isValid());
    // The ticks are cut to whole seconds, so the last tick before the bound is outside.
    EXPECT_FALSE(DateTime::fromTimePoint(DateTime::minTimePoint - Ticks{1}).isValid());
    EXPECT_FALSE(DateTime::fromTimePoint(TimePoint{Ticks{-10'000'000}}).isValid());
    EXPECT_FALSE(DateTime::fromTimePoint(atSeconds(DateTime::maxTime + 1)).isValid());

    // 2000-01-01 00:00:00 was a Saturday.
    expectFields(DateTime::fromTimePoint(atSeconds(946'684'800)), {0, 0, 0, 6, 0, 0, 0});
    expectFields(DateTime::fromTimePoint(DateTime::minTimePoint + Ticks{9'999'999}), {0, 0, 0, 6, 0, 0, 0});
    // 2254-01-01 23:59:59, a Sunday.
    expectFields(DateTime::fromTimePoint(DateTime::maxTimePoint), {59, 59, 23, 0, 0, 0, 254});
}

TEST(DateTime, FromTimePointIsLocalTime)
{
    ScopedTimeZone zone(centralEurope);
    expectFields(DateTime::fromTimePoint(DateTime::minTimePoint), {0, 0, 1, 6, 0, 0, 0});
}

TEST(DateTime, ToTimeTReadsTheFieldsAsLocalTime)
{
    ScopedTimeZone zone(centralEurope);
    // The weekday is copied but mktime works it out itself, so a wrong one does no harm.
    EXPECT_EQ(toTimeT(make(2024, 7, 1, 14, 0, 0, 5)), 1'719'835'200);  // summer: UTC+2
    EXPECT_EQ(toTimeT(make(2024, 1, 15, 13, 0, 0, 1)), 1'705'320'000); // winter: UTC+1

    // Away from the hours that the clock change repeats, the two conversions undo each other.
    for (const std::time_t time : {std::time_t(946'684'800), std::time_t(1'711'846'800), std::time_t(1'719'835'199),
                                   std::time_t(1'729'994'400), std::time_t(4'102'444'800)}) {
        SCOPED_TRACE(time);
        EXPECT_EQ(toTimeT(DateTime::fromTime(time)), time);
    }
}

TEST(DateTime, NowIsTheCurrentLocalTime)
{
    ScopedTimeZone zone(centralEurope);
    const std::time_t before = std::time(nullptr);
    const DateTime now = DateTime::now();
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(now.isValid());
    EXPECT_GE(toTimeT(now), before);
    EXPECT_LE(toTimeT(now), after);
}

TEST(DateTime, DaylightSavingFollowsTheLocalZone)
{
    const std::time_t summer = 1'719'835'200; // 2024-07-01
    const std::time_t winter = 1'705'320'000; // 2024-01-15
    {
        ScopedTimeZone zone(centralEurope);
        EXPECT_TRUE(isDaylightSavingTime(summer));
        EXPECT_FALSE(isDaylightSavingTime(winter));
        // Clocks went forward at 01:00 UTC on 2024-03-31.
        EXPECT_FALSE(isDaylightSavingTime(1'711'846'799));
        EXPECT_TRUE(isDaylightSavingTime(1'711'846'800));
    }
    {
        ScopedTimeZone zone("UTC0");
        EXPECT_FALSE(isDaylightSavingTime(summer));
        EXPECT_FALSE(isDaylightSavingTimeNow());
    }
}

TEST(DateTime, DateAndTimeTexts)
{
    ScopedCTimeLocale locale;
    const struct
    {
        DateTime value;
        const char* date;
        const char* timeWithSeconds;
        const char* timeWithoutSeconds;
    } cases[] = {
        {make(2024, 3, 5, 9, 5, 3), "05 Mar 2024", "09:05:03", "09:05"},
        {make(2000, 1, 1, 0, 0, 0), "01 Jan 2000", "00:00:00", "00:00"},
        {make(2254, 12, 31, 23, 59, 59), "31 Dec 2254", "23:59:59", "23:59"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.date);
        EXPECT_EQ(row.value.toDateString(), row.date);
        EXPECT_EQ(row.value.toTimeString(true), row.timeWithSeconds);
        EXPECT_EQ(row.value.toTimeString(false), row.timeWithoutSeconds);
    }
}

TEST(DateTime, TextsOfPartlySetValues)
{
    ScopedCTimeLocale locale;
    DateTime timeOnly = make(2024, 3, 5, 9, 5, 3);
    timeOnly.day = DateTime::unset;
    EXPECT_EQ(timeOnly.toDateString(), "");
    EXPECT_EQ(timeOnly.toTimeString(true), "09:05:03");

    DateTime noYear = make(2024, 3, 5, 9, 5, 3);
    noYear.year = DateTime::unset;
    EXPECT_EQ(noYear.toDateString(), "");

    DateTime noMonth = make(2024, 3, 5, 9, 5, 3);
    noMonth.month = DateTime::unset;
    EXPECT_EQ(noMonth.toDateString(), "");

    // Without seconds the time text still needs them to be set.
    DateTime noSecond = make(2024, 3, 5, 9, 5, 3);
    noSecond.second = DateTime::unset;
    EXPECT_EQ(noSecond.toTimeString(false), "");
    EXPECT_EQ(noSecond.toDateString(), "05 Mar 2024");

    DateTime dateOnly = make(2024, 3, 5, 9, 5, 3);
    dateOnly.hour = DateTime::unset;
    EXPECT_EQ(dateOnly.toTimeString(true), "");
    EXPECT_EQ(dateOnly.toDateString(), "05 Mar 2024");
}

} // namespace date_time_test
