/*
 * Checks sunrise, sunset and twilight times at chosen sites, from the lookup tables up to the
 * local times a caller receives. Each test that asks for local times first fixes the process time
 * zone, then sets the site, then queries, because the answers depend on both. The raw results are
 * seconds relative to midnight UTC of the table's day and may be negative; the DateTime queries
 * turn them into local time. The last test holds a second calculator to the same numbers.
 */
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "playback/astro_clock.h"
#include "scoped_time_zone.h"
#include "util/astronomical_event_calculator.h"

namespace {

// The first field of an angle is the hemisphere: 0 for north or east, 1 for south or west. The
// last one, seconds, stays 0 throughout.
AstroClock::Angle north(uint8_t degrees, uint8_t minutes = 0) { return {0, degrees, minutes, 0}; }
AstroClock::Angle south(uint8_t degrees, uint8_t minutes = 0) { return {1, degrees, minutes, 0}; }
AstroClock::Angle east(uint8_t degrees, uint8_t minutes = 0) { return {0, degrees, minutes, 0}; }

// Takes a calendar date as people write it and stores it as DateTime does: years from 2000, month
// and day from 0. 21 June 2024 becomes year 24, month 5, day 20, which is why the expectations
// below compare with a day one lower than the date in the query.
DateTime localDate(int year, int month, int day, int hour = 12, int minute = 0)
{
    DateTime value;
    value.year = static_cast<uint8_t>(year - 2000);
    value.month = static_cast<uint8_t>(month - 1);
    value.day = static_cast<uint8_t>(day - 1);
    value.hour = static_cast<uint8_t>(hour);
    value.minute = static_cast<uint8_t>(minute);
    value.second = 0;
    return value;
}

using korvel_test::ScopedTimeZone;

// The value solarTimes gives for an event that does not happen on that day.
constexpr int32_t none = INT_MAX;

struct SolarCase
{
    const char* what;
    AstroClock::Angle latitude;
    AstroClock::Angle longitude;
    // Month and day both count from 0, as solarTimes takes them.
    int month;
    int dayIndex;
    AstroClock::SolarTimes expected;
};

TEST(AstroClock, SolarTimesOfTheTellingDays)
{
    // The expected values run sunrise, sunset, civil dawn, civil dusk, nautical dawn, nautical
    // dusk, in seconds after midnight UTC. In the first row 10020 is 02:47 and 73200 is 20:20. In
    // the polar night row the sun never rises, yet both twilights still occur, so only the first
    // two values are missing.
    const SolarCase cases[] = {
        {"52N 13E, 21 June", north(52), east(13), 5, 20, {10020, 70260, 7080, 73200, 2400, 77940}},
        {"52N 13E, 21 December", north(52), east(13), 11, 20, {25980, 53880, 23580, 56340, 20940, 58980}},
        {"equator, 21 March", north(0), east(0), 2, 20, {21900, 65460, 20640, 66720, 19200, 68160}},
        {"70N 20E, midnight sun", north(70), east(20), 5, 20, {none, none, none, none, none, none}},
        {"70N 20E, polar night", north(70), east(20), 11, 20, {none, none, 30840, 45720, 24300, 52200}},
    };
    ScopedTimeZone zone("UTC0");
    for (const SolarCase& row : cases) {
        AstroClock::setSite(row.latitude, row.longitude, localDate(2024, 1, 1));
        EXPECT_EQ(AstroClock::solarTimes(row.month, row.dayIndex), row.expected) << row.what;
    }
}

TEST(AstroClock, TablesHoldTheirStatedEntries)
{
    EXPECT_EQ(AstroClock::arccosTable[0], 11796479);
    EXPECT_EQ(AstroClock::arccosTable[511], 5898239);
    EXPECT_EQ(AstroClock::arccosTable[1022], 0);
    EXPECT_EQ(AstroClock::arccosTable[1023], -1);
    // The day table has 31 rows for every month, so a row is found at month * 31 + day, both from
    // 0: 21 June is row 175.
    const AstroClock::DayRow& june21 = AstroClock::dayTable[5 * 31 + 20];
    EXPECT_EQ(june21.equationOfTime, -87047);
    EXPECT_EQ(june21.cosDeclination, 60122);
    EXPECT_EQ(june21.tanDeclination, 28430);
    const AstroClock::DayRow& nov1 = AstroClock::dayTable[10 * 31];
    EXPECT_EQ(nov1.equationOfTime, 1073420);
    // Days a month does not have repeat the next month's first days.
    const AstroClock::DayRow& feb29 = AstroClock::dayTable[1 * 31 + 28];
    const AstroClock::DayRow& mar1 = AstroClock::dayTable[2 * 31];
    EXPECT_EQ(feb29.equationOfTime, mar1.equationOfTime);
    EXPECT_EQ(feb29.tanDeclination, mar1.tanDeclination);
}

TEST(AstroClock, PolesGiveNoEventsInsteadOfDividingByZero)
{
    ScopedTimeZone zone("UTC0");
    // The cosine of the latitude is exactly 0 at both poles, so a formula that divides by it has
    // to be bypassed, whatever the month.
    for (const AstroClock::Angle& latitude : {north(90), south(90)}) {
        AstroClock::setSite(latitude, east(0), localDate(2024, 6, 21));
        EXPECT_EQ(AstroClock::cosLatitude(), 0);
        for (int month = 0; month < 12; ++month) {
            const AstroClock::SolarTimes times = AstroClock::solarTimes(month, 14);
            for (int32_t value : times)
                EXPECT_EQ(value, none) << "month " << month;
        }
        EXPECT_FALSE(AstroClock::sunrise(localDate(2024, 6, 21)).isValid());
    }
}

TEST(AstroClock, SydneySunriseFallsOnThePreviousUtcDateButTheLocalQueryDate)
{
    // Zone strings of this form count westwards, so a minus sign means ahead of UTC: this zone is
    // eleven hours ahead.
    ScopedTimeZone zone("AEDT-11");
    AstroClock::setSite(south(33, 52), east(151, 12), localDate(2024, 1, 1, 0, 10));
    // -18780 seconds is 5 h 13 min before midnight UTC, that is 18:47 on the day before. Eleven
    // hours later it is 05:47 on the date asked for.
    EXPECT_EQ(AstroClock::solarTimes(0, 0)[AstroClock::Sunrise], -18780);
    // The hour of the query must not matter: at 0 and 6 local time the UTC date is still 31
    // December, at 12 and 23 it is 1 January.
    for (int hour : {0, 6, 12, 23}) {
        const DateTime sunrise = AstroClock::sunrise(localDate(2024, 1, 1, hour));
        EXPECT_EQ(sunrise.day, 0) << hour;
        EXPECT_EQ(sunrise.month, 0) << hour;
        // 18:47 UTC on 31 December is 05:47 local time.
        EXPECT_EQ(sunrise.hour, 5) << hour;
        EXPECT_EQ(sunrise.minute, 47) << hour;
    }
}

TEST(AstroClock, QueriesNearMidnightReturnTheirOwnLocalDate)
{
    {
        ScopedTimeZone zone("EAST-9");
        AstroClock::setSite(north(35), east(135), localDate(2024, 3, 1));
        // 00:30 on 10 March here is 15:30 UTC on 9 March, so choosing the day by its UTC date
        // would answer for the wrong one.
        const DateTime sunset = AstroClock::sunset(localDate(2024, 3, 10, 0, 30));
        EXPECT_EQ(sunset.day, 9);
        EXPECT_EQ(sunset.month, 2);
    }
    {
        ScopedTimeZone zone("WEST8");
        AstroClock::Angle westLongitude{1, 120, 0, 0};
        AstroClock::setSite(north(35), westLongitude, localDate(2024, 3, 1));
        // The opposite case: 21:00 on 10 March is already 05:00 UTC on 11 March.
        const DateTime sunrise = AstroClock::sunrise(localDate(2024, 3, 10, 21, 0));
        EXPECT_EQ(sunrise.day, 9);
        EXPECT_EQ(sunrise.month, 2);
    }
}

TEST(AstroClock, LeapDayTakesTheTimesOfTheFirstOfMarch)
{
    ScopedTimeZone zone("UTC0");
    AstroClock::setSite(north(52), east(13), localDate(2024, 1, 1));
    const DateTime leap = AstroClock::sunrise(localDate(2024, 2, 29));
    const DateTime march = AstroClock::sunrise(localDate(2024, 3, 1));
    EXPECT_EQ(leap.hour, march.hour);
    EXPECT_EQ(leap.minute, march.minute);
    // The time of day is that of 1 March, but the date returned stays 29 February (day 28 of month
    // 1, both from 0).
    EXPECT_EQ(leap.day, 28);
    EXPECT_EQ(leap.month, 1);
}

TEST(AstroClock, MissingEventsAreInvalidAndSiteChangesForgetTheCache)
{
    ScopedTimeZone zone("UTC0");
    AstroClock::setSite(north(70), east(20), localDate(2024, 6, 21));
    EXPECT_FALSE(AstroClock::sunrise(localDate(2024, 6, 21)).isValid());
    EXPECT_FALSE(AstroClock::nauticalDusk(localDate(2024, 6, 21)).isValid());

    // The date is the same as before and only the site differs, so a result still cached for 70N
    // would leave this sunrise invalid.
    AstroClock::setSite(north(52), east(13), localDate(2024, 6, 21));
    const DateTime sunrise = AstroClock::sunrise(localDate(2024, 6, 21));
    ASSERT_TRUE(sunrise.isValid());
    EXPECT_EQ(sunrise.hour, 2);
    EXPECT_EQ(sunrise.minute, 47);
    const DateTime dusk = AstroClock::civilDusk(localDate(2024, 6, 21));
    EXPECT_EQ(dusk.hour, 20);
    EXPECT_EQ(dusk.minute, 20);
}

// The calendar's calculator shares the clock's tables and arithmetic: for one date and
// site both give the same seconds. (The calculator's day cache then asks for the
// following date's values, which the clock does not.)
TEST(AstroClock, TheCalendarCalculatorComputesFromTheSameTablesAndArithmetic)
{
    struct Site
    {
        AstroClock::Angle latitude, longitude;
    };
    for (const Site& site : {Site{north(52), east(13)}, Site{south(33, 52), east(151, 12)}, Site{north(70), east(20)}}) {
        AstroClock::setSite(site.latitude, site.longitude, DateTime());
        AstronomicalEventCalculator calculator;
        calculator.setLocation(GeoCoord{site.latitude.hemisphere, site.latitude.degrees, site.latitude.minutes, 0},
                               GeoCoord{site.longitude.hemisphere, site.longitude.degrees, site.longitude.minutes, 0});
        EXPECT_EQ(calculator.cosLatitude(), AstroClock::cosLatitude());
        EXPECT_EQ(calculator.tanLatitude(), AstroClock::tanLatitude());
        EXPECT_EQ(calculator.longitude(), AstroClock::longitude());
        for (const QDate& date : {QDate(2023, 1, 1), QDate(2023, 3, 21), QDate(2023, 6, 21), QDate(2023, 12, 21)}) {
            // QDate counts months and days from 1, the clock from 0.
            const AstroClock::SolarTimes clock = AstroClock::solarTimes(date.month() - 1, date.day() - 1);
            const AstronomicalEventCalculator::DayValues calendar = calculator.computeDayValues(date);
            const std::string where = date.toString(Qt::ISODate).toStdString() + " at latitude "
                + std::to_string(site.latitude.degrees);
            // Plain equality also covers 70N in June and December: where an event is missing, both
            // sides must use the same marker value.
            EXPECT_EQ(calendar[AstronomicalEventCalculator::Sunrise], clock[AstroClock::Sunrise]) << where;
            EXPECT_EQ(calendar[AstronomicalEventCalculator::Sunset], clock[AstroClock::Sunset]) << where;
            EXPECT_EQ(calendar[AstronomicalEventCalculator::CivilDawn], clock[AstroClock::CivilDawn]) << where;
            EXPECT_EQ(calendar[AstronomicalEventCalculator::CivilDusk], clock[AstroClock::CivilDusk]) << where;
            EXPECT_EQ(calendar[AstronomicalEventCalculator::NauticalDawn], clock[AstroClock::NauticalDawn]) << where;
            EXPECT_EQ(calendar[AstronomicalEventCalculator::NauticalDusk], clock[AstroClock::NauticalDusk]) << where;
        }
    }
}

} // namespace
