#include "core/time_zone_rule.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QTime>
#include <QtCore/QTimeZone>

#include <ostream>

namespace time_zone_rule_test {

// month, weekday (0 Sunday), day of month (0 = last), time reference, minutes after midnight
constexpr DstRule euStart{3, 0, 0, DstRule::UniversalTime, 60};
constexpr DstRule euEnd{10, 0, 0, DstRule::UniversalTime, 60};
constexpr DstRule usStart{3, 0, 8, DstRule::WallClockTime, 120};
constexpr DstRule usEnd{11, 0, 1, DstRule::WallClockTime, 120};
// Southern hemisphere: the period spans the turn of the year.
constexpr DstRule auStart{10, 0, 1, DstRule::LocalStandardTime, 120};
constexpr DstRule auEnd{4, 0, 1, DstRule::WallClockTime, 180};

const TimeZoneRule europe(60, euStart, euEnd);
const TimeZoneRule usEastern(-300, usStart, usEnd);
const TimeZoneRule sydney(600, auStart, auEnd);

QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

TEST(TimeZoneRuleDates, FindsTheTransitionDayOrNoneWithinOneWeek)
{
    const struct
    {
        const char* what;
        DstRule rule;
        int year;
        QDate expected;
    } cases[] = {
        {"last Sunday of March", euStart, 2024, QDate(2024, 3, 31)},
        {"last Sunday of October", euEnd, 2023, QDate(2023, 10, 29)},
        {"second Sunday of March: first on or after the 8th", usStart, 2024, QDate(2024, 3, 10)},
        {"the day itself when it is the weekday", usStart, 2026, QDate(2026, 3, 8)},
        {"first Sunday of November", usEnd, 2024, QDate(2024, 11, 3)},
        {"last Thursday of a leap February", {2, 4, 0, 0, 0}, 2024, QDate(2024, 2, 29)},
        {"last Saturday of December", {12, 6, 0, 0, 0}, 2022, QDate(2022, 12, 31)},
        {"on or after a late day runs into the next month", {4, 0, 29, 0, 0}, 2024, QDate(2024, 5, 5)},
        {"no month", {0, 0, 0, 0, 0}, 2024, QDate()},
        {"month above 12", {13, 0, 0, 0, 0}, 2024, QDate()},
        {"weekday above Saturday", {3, 7, 0, 0, 0}, 2024, QDate()},
        {"weekday far out of range", {3, 200, 8, 0, 0}, 2024, QDate()},
        {"30 February", {2, 0, 30, 0, 0}, 2024, QDate()},
        {"29 February in a common year", {2, 0, 29, 0, 0}, 2023, QDate()},
        {"31 April", {4, 1, 31, 0, 0}, 2024, QDate()},
        {"day 255", {1, 1, 255, 0, 0}, 2024, QDate()},
        {"year 0, which the calendar lacks", euStart, 0, QDate()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(DstRule::dateInYear(row.rule, row.year), row.expected);
    }
}

TEST(TimeZoneRuleTransitions, GivesBothInstantsInLocalStandardTime)
{
    const struct
    {
        const char* what;
        TimeZoneRule rule;
        QDateTime start;
        QDateTime end;
    } cases[] = {
        {"UTC times move by the offset", europe, utc(2024, 3, 31, 2, 0), utc(2024, 10, 27, 2, 0)},
        {"wall-clock end is daylight time, an hour ahead", usEastern, utc(2024, 3, 10, 2, 0),
         utc(2024, 11, 3, 1, 0)},
        {"standard-time start, wall-clock end", sydney, utc(2024, 10, 6, 2, 0), utc(2024, 4, 7, 2, 0)},
        {"standard-time end stays", TimeZoneRule(-300, usStart, {11, 0, 1, DstRule::LocalStandardTime, 120}),
         utc(2024, 3, 10, 2, 0), utc(2024, 11, 3, 2, 0)},
        {"an undefined reference reads as wall clock",
         TimeZoneRule(-300, {3, 0, 8, 9, 120}, {11, 0, 1, 9, 120}), utc(2024, 3, 10, 2, 0),
         utc(2024, 11, 3, 1, 0)},
        {"negative offset on a UTC end crosses midnight backwards",
         TimeZoneRule(-300, usStart, {11, 0, 1, DstRule::UniversalTime, 60}), utc(2024, 3, 10, 2, 0),
         utc(2024, 11, 2, 20, 0)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.rule.daylightStartTime(2024), row.start);
        EXPECT_EQ(row.rule.daylightEndTime(2024), row.end);
        EXPECT_EQ(row.rule.daylightStartTime(2024).timeSpec(), Qt::UTC);
    }

    const TimeZoneRule noDate(60, {2, 0, 30, 0, 0}, euEnd);
    EXPECT_FALSE(noDate.daylightStartTime(2024).isValid());
    EXPECT_TRUE(noDate.daylightEndTime(2024).isValid());
}

TEST(TimeZoneRuleLocalTime, SwitchesExactlyAtBothTransitionInstants)
{
    const struct
    {
        const char* what;
        TimeZoneRule rule;
        QDateTime utc;
        QDateTime local;
    } cases[] = {
        {"Europe: winter", europe, utc(2024, 1, 15, 12, 0), utc(2024, 1, 15, 13, 0)},
        {"Europe: a second before the start", europe, utc(2024, 3, 31, 0, 59, 59), utc(2024, 3, 31, 1, 59, 59)},
        {"Europe: at the start the clock already shows 03:00", europe, utc(2024, 3, 31, 1, 0),
         utc(2024, 3, 31, 3, 0)},
        {"Europe: summer", europe, utc(2024, 7, 1, 12, 0), utc(2024, 7, 1, 14, 0)},
        {"Europe: first pass of the repeated hour", europe, utc(2024, 10, 27, 0, 30), utc(2024, 10, 27, 2, 30)},
        {"Europe: a second before the end", europe, utc(2024, 10, 27, 0, 59, 59), utc(2024, 10, 27, 2, 59, 59)},
        {"Europe: at the end the clock is back at 02:00", europe, utc(2024, 10, 27, 1, 0),
         utc(2024, 10, 27, 2, 0)},
        {"Europe: second pass of the repeated hour", europe, utc(2024, 10, 27, 1, 30), utc(2024, 10, 27, 2, 30)},
        {"US: at the start 02:00 becomes 03:00", usEastern, utc(2024, 3, 10, 7, 0), utc(2024, 3, 10, 3, 0)},
        {"US: a second before the start", usEastern, utc(2024, 3, 10, 6, 59, 59), utc(2024, 3, 10, 1, 59, 59)},
        {"US: first 01:00 of the end day is daylight", usEastern, utc(2024, 11, 3, 5, 0), utc(2024, 11, 3, 1, 0)},
        {"US: second 01:00 is standard", usEastern, utc(2024, 11, 3, 6, 0), utc(2024, 11, 3, 1, 0)},
        {"Sydney: January is daylight", sydney, utc(2024, 1, 10, 0, 0), utc(2024, 1, 10, 11, 0)},
        {"Sydney: a second before the end", sydney, utc(2024, 4, 6, 15, 59, 59), utc(2024, 4, 7, 2, 59, 59)},
        {"Sydney: at the end the clock is back at 02:00", sydney, utc(2024, 4, 6, 16, 0), utc(2024, 4, 7, 2, 0)},
        {"Sydney: winter", sydney, utc(2024, 7, 1, 0, 0), utc(2024, 7, 1, 10, 0)},
        {"Sydney: at the start 02:00 becomes 03:00", sydney, utc(2024, 10, 5, 16, 0), utc(2024, 10, 6, 3, 0)},
        {"Sydney: local New Year under the old UTC year", sydney, utc(2024, 12, 31, 14, 30),
         utc(2025, 1, 1, 1, 30)},
        {"a start with no date that year leaves standard time", TimeZoneRule(60, {2, 0, 30, 0, 0}, euEnd),
         utc(2024, 7, 1, 12, 0), utc(2024, 7, 1, 13, 0)},
        {"an end weekday out of range leaves standard time", TimeZoneRule(60, euStart, {10, 9, 0, 0, 0}),
         utc(2024, 7, 1, 12, 0), utc(2024, 7, 1, 13, 0)},
        {"start month 0 means no daylight saving", TimeZoneRule(60, {0, 0, 0, 2, 60}, euEnd),
         utc(2024, 7, 1, 12, 0), utc(2024, 7, 1, 13, 0)},
        {"end month 0 means no daylight saving", TimeZoneRule(-300, usStart, {0, 0, 1, 0, 120}),
         utc(2024, 7, 1, 12, 0), utc(2024, 7, 1, 7, 0)},
        {"the value without a rule shifts nothing", TimeZoneRule(), utc(2024, 7, 1, 12, 0),
         utc(2024, 7, 1, 12, 0)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const QDateTime local = row.rule.toLocalTime(row.utc);
        EXPECT_EQ(local, row.local) << local.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(local.timeSpec(), Qt::UTC);
    }
}

TEST(TimeZoneRuleLocalTime, UsesTheRulesOfTheUtcYear)
{
    // Daylight time from the first Monday of January to the last Sunday of December. On
    // 31 December 2023 at 23:30 UTC the local date is already 1 January 2024, a Monday, on
    // which the 2024 period would have begun; the 2023 period has ended.
    const TimeZoneRule rule(60, {1, 1, 1, DstRule::LocalStandardTime, 0},
                            {12, 0, 0, DstRule::LocalStandardTime, 0});
    EXPECT_EQ(rule.toLocalTime(utc(2023, 12, 31, 23, 30)), utc(2024, 1, 1, 0, 30));
    EXPECT_EQ(rule.toLocalTime(utc(2024, 1, 1, 0, 30)), utc(2024, 1, 1, 2, 30));
}

TEST(TimeZoneRuleLocalTime, TakesAnInstantInAnyZone)
{
    const QDateTime instant(QDate(2024, 7, 1), QTime(14, 0), Qt::OffsetFromUTC, 2 * 3600);
    EXPECT_EQ(europe.toLocalTime(instant), utc(2024, 7, 1, 14, 0));
    EXPECT_FALSE(europe.toLocalTime(QDateTime()).isValid());
}

struct SystemZoneCase
{
    const char* name;
    const char* zoneId;
    TimeZoneRule rule;
    int firstYear;  // the rule holds from this year on
};

void PrintTo(const SystemZoneCase& param, std::ostream* out)
{
    *out << param.zoneId;
}

class TimeZoneRuleMatchesSystemZone : public testing::TestWithParam<SystemZoneCase>
{
};

// Hour by hour, so every transition instant and both passes of each repeated hour are met.
TEST_P(TimeZoneRuleMatchesSystemZone, HourByHourThrough2037)
{
    const SystemZoneCase& param = GetParam();
    const QTimeZone zone(param.zoneId);
    if (!zone.isValid())
        GTEST_SKIP() << "the time-zone database lacks " << param.zoneId;

    int mismatches = 0;
    const QDateTime stop = utc(2038, 1, 1, 0, 0);
    for (QDateTime u = utc(param.firstYear, 1, 1, 0, 0); u < stop; u = u.addSecs(3600)) {
        const QDateTime expected = u.addSecs(zone.offsetFromUtc(u));
        const QDateTime actual = param.rule.toLocalTime(u);
        if (actual != expected && ++mismatches <= 5) {
            ADD_FAILURE() << u.toString(Qt::ISODate).toStdString() << ": got "
                          << actual.toString(Qt::ISODate).toStdString() << ", zone says "
                          << expected.toString(Qt::ISODate).toStdString();
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    TimeZoneRuleZones, TimeZoneRuleMatchesSystemZone,
    testing::Values(SystemZoneCase{"Paris", "Europe/Paris", europe, 2000},
                    // The US rules took their present form in 2007.
                    SystemZoneCase{"NewYork", "America/New_York", usEastern, 2007},
                    // So did Australia's in 2008.
                    SystemZoneCase{"Sydney", "Australia/Sydney", sydney, 2008}),
    [](const testing::TestParamInfo<SystemZoneCase>& info) { return std::string(info.param.name); });

}  // namespace time_zone_rule_test
