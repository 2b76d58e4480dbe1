/*
 * Checks the leap-second table, the moon's phases, position, rise and set, and the caches in front
 * of them. Small helpers convert between UTC seconds, the project's DateTime and instants of the
 * dynamical clock, so expectations can be compared as plain seconds. Results are held against
 * published examples, general properties over many dates, and an ephemeris library run through
 * Python where it is installed. The cache tests share state kept outside the fixture: a site is
 * set, a refresh fills the entries for a day, and queries use those entries or compute afresh.
 */
#include <cmath>
#include <ctime>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "project/location_data.h"
#include "python_reference.h"
#include "util/dynamical_clock.h"
#include "util/lunar_events.h"

namespace lunar_events_test {

using Astro::TimeTypes::DynamicalClock;
using Astro::TimeTypes::LeapSecondTable;

// Goes through Qt with an explicit UTC zone, so the result does not depend on the machine's time
// zone.
int64_t utcSeconds(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

DateTime localDateTime(int64_t seconds)
{
    return DateTime::fromTime(std::time_t(seconds));
}

// The way back from localDateTime(). Both work in whole seconds, which lets the tests compare
// times as integers.
int64_t secondsOf(const DateTime& value)
{
    return int64_t(toTimeT(value));
}

// Passes no table, so the clock's default leap seconds apply, unlike the table tests that name
// theirs.
DynamicalClock::time_point instantOf(int64_t seconds)
{
    return DynamicalClock::fromUtc(DynamicalClock::UtcTime(std::chrono::seconds(seconds)));
}

// The TT instant of a Julian Ephemeris Day.
DynamicalClock::time_point instantOfJulianDay(double jde)
{
    // 2440587.5 is the Julian Day of 1 January 1970, 0h, and a day has 86,400,000 ms. Day
    // 2448724.5 is 8137 days later, or 703,036,800,000 ms. The day is already in TT, so no leap
    // seconds are added.
    return DynamicalClock::time_point(DynamicalClock::duration(int64_t(std::llround((jde - 2440587.5) * 86'400'000.0))));
}

// --- Leap seconds ---------------------------------------------------------------------

TEST(LeapSecondTable, BuiltInListAndOffsets)
{
    const LeapSecondTable table = LeapSecondTable::builtIn();
    EXPECT_EQ(table.source(), LeapSecondTable::Source::BuiltIn);
    // The start value of 1972 plus the 27 leap seconds up to 2017.
    ASSERT_EQ(table.entries().size(), 28u);
    EXPECT_EQ(table.entries().front().utcSeconds, utcSeconds(1972, 1, 1));
    EXPECT_EQ(table.entries().back().utcSeconds, utcSeconds(2017, 1, 1));

    // The offset is in milliseconds: TAI - UTC plus the fixed 32.184 s. From 2017 that is 37 +
    // 32.184 = 69.184 s, or 69184.
    struct Row
    {
        int64_t utc;
        int64_t ttMinusUtc;
    };
    const Row rows[] = {
        {utcSeconds(1970, 6, 1), 42184},          // before the first insertion: 32.184 + 10
        {utcSeconds(1972, 1, 1) - 1, 42184},      //
        {utcSeconds(1972, 1, 1), 42184},          // TAI - UTC stays 10 at the start of the list
        {utcSeconds(1972, 7, 1), 43184},          //
        {utcSeconds(2016, 12, 31, 23, 59), 68184}, //
        {utcSeconds(2017, 1, 1), 69184},          //
        {utcSeconds(2024, 3, 1), 69184},          //
    };
    for (const Row& row : rows) {
        const DynamicalClock::UtcTime utc{std::chrono::seconds(row.utc)};
        EXPECT_EQ(DynamicalClock::offsetAt(utc, table), row.ttMinusUtc) << row.utc;
        // Both directions need the same table, or the round trip would be off by the difference
        // between two lists.
        EXPECT_EQ(DynamicalClock::toUtc(DynamicalClock::fromUtc(utc, table), table), utc) << row.utc;
    }
}

TEST(LeapSecondTable, ReadsTheListFileAndFallsBackWithoutOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const LeapSecondTable missing = LeapSecondTable::fromFile(folder.filePath(QStringLiteral("absent.list")));
    // A file that cannot be opened is no error for the caller: the built-in list takes its place,
    // and source() tells which one is in use.
    EXPECT_EQ(missing.source(), LeapSecondTable::Source::BuiltIn);
    EXPECT_EQ(missing.entries().size(), LeapSecondTable::builtIn().entries().size());

    // A list with a leap second the built-in table does not know (1 January 2030), comment
    // lines, a damaged line and the entries out of order.
    const QString path = folder.filePath(QStringLiteral("leap-seconds.list"));
    {
        // The inner scope destroys the QFile and so closes it, which puts the text on disk before
        // fromFile() opens the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#\tUpdated through IERS Bulletin C\n"
                   "#@\t3991593600\n"
                   "3692217600\t37\t# 1 Jan 2017\n"
                   "2272060800\t10\t# 1 Jan 1972\n"
                   "not a line\n"
                   "4102444800\t38\t# 1 Jan 2030\n"
                   "#h\t49db2447 571e5e1b\n");
    }
    const LeapSecondTable listed = LeapSecondTable::fromFile(path);
    EXPECT_EQ(listed.source(), LeapSecondTable::Source::File);
    // Only the three data lines count. The file counts seconds from 1900, which is 2,208,988,800 s
    // before the Unix epoch: 2272060800 becomes 63072000, 1 January 1972. That entry must come
    // first although the file has it second.
    ASSERT_EQ(listed.entries().size(), 3u);
    EXPECT_EQ(listed.entries()[0].utcSeconds, utcSeconds(1972, 1, 1));
    // The query is in milliseconds, hence the factor of 1000, while the entries hold seconds. The
    // new offset applies from the very start of 1 January 2030.
    EXPECT_EQ(listed.taiMinusUtc(utcSeconds(2029, 12, 31) * 1000), 37);
    EXPECT_EQ(listed.taiMinusUtc(utcSeconds(2030, 1, 1) * 1000), 38);

    // A file without one usable line is no list.
    const QString empty = folder.filePath(QStringLiteral("empty.list"));
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# nothing here\n");
    }
    EXPECT_EQ(LeapSecondTable::fromFile(empty).source(), LeapSecondTable::Source::BuiltIn);
}

TEST(LeapSecondTable, SystemListOfTheTimeZoneDatabase)
{
    const LeapSecondTable& table = LeapSecondTable::system();
    // Without the installed file the fallback is still checked before the rest is skipped, so the
    // test says something on both kinds of machine.
    if (!QFileInfo::exists(QString::fromLatin1(LeapSecondTable::systemListPath))) {
        EXPECT_EQ(table.source(), LeapSecondTable::Source::BuiltIn);
        GTEST_SKIP() << "the time-zone database's leap-second list is not installed";
    }
    EXPECT_EQ(table.source(), LeapSecondTable::Source::File);
    // A lower bound only, since an installed list may have gained entries.
    EXPECT_GE(table.entries().size(), 28u);
    EXPECT_EQ(table.taiMinusUtc(utcSeconds(2020, 1, 1) * 1000), 37);
}

// --- Phases ---------------------------------------------------------------------------

TEST(MoonPhases, JulianDaysOfThePhaseFormula)
{
    struct Row
    {
        int year, month;
        double phase;
        double jde;
    };
    const Row rows[] = {
        {2000, 1, 0.0, 2451550.26}, // the new moon of 6 January 2000, about 18:15
        {2000, 0, 0.0, 2451520.44}, // k rounds down: 7 December 1999
    };
    // The tolerance of 0.01 day is a little over 14 minutes.
    for (const Row& row : rows)
        EXPECT_NEAR(Astro::moonPhaseJulianDay(row.year, row.month, row.phase), row.jde, 0.01) << row.year << "/" << row.month;
    // The quarters and the full moon of that lunation follow in order, a week apart.
    double previous = Astro::moonPhaseJulianDay(2000, 1, 0.0);
    for (double phase : {0.25, 0.5, 0.75}) {
        const double jde = Astro::moonPhaseJulianDay(2000, 1, phase);
        // A quarter of the mean lunation, 29.53 / 4 = 7.38 days. The orbit is not a circle, so
        // single quarters differ from it, and a day is allowed either way.
        EXPECT_NEAR(jde - previous, 7.38, 1.0) << phase;
        previous = jde;
    }
}

TEST(MoonPhases, NextPhasesAfterAFullMoon)
{
    // Full moon of 6 January 2023, 23:08 UTC.
    const int64_t query = utcSeconds(2023, 1, 7, 1);
    // The query is about two hours past the full moon, which makes that phase the farthest away
    // and the third quarter the nearest.
    const Astro::MoonPhaseTimes times = Astro::nextMoonPhases(localDateTime(query));
    EXPECT_EQ(secondsOf(times.query), query);
    EXPECT_EQ(times.firstPhase, Astro::ThirdQuarter);
    // Stops at an invalid time, before the differences below are worked out from it.
    for (const DateTime& next : times.next)
        ASSERT_TRUE(next.isValid());
    // Nearly a whole lunation ahead. A result that still named the full moon just gone would be
    // slightly negative here.
    EXPECT_NEAR(double(secondsOf(times.next[Astro::FullMoon]) - query) / 86400.0, 29.5, 0.6);
    EXPECT_NEAR(double(secondsOf(times.next[Astro::ThirdQuarter]) - query) / 86400.0, 7.7, 1.0);
    EXPECT_LT(times.next[Astro::ThirdQuarter], times.next[Astro::NewMoon]);
    EXPECT_LT(times.next[Astro::NewMoon], times.next[Astro::FirstQuarter]);
}

// Every phase comes within one lunation of any moment, also where the months' lunation
// numbers skip one (the formula's k grows by 1.03 a month).
TEST(MoonPhases, EveryNextPhaseIsWithinOneLunation)
{
    // The extra hour in the step moves the time of day along, so the 30 years are sampled at about
    // 5,370 moments spread over the clock.
    for (int64_t moment = utcSeconds(2000, 1, 3); moment < utcSeconds(2030, 1, 1); moment += 2 * 86400 + 3600) {
        // Read back through local time, as the computation reads it (an hour that a
        // daylight-saving change repeats may come back as its other occurrence).
        const DateTime local = localDateTime(moment);
        const int64_t query = secondsOf(local);
        const Astro::MoonPhaseTimes times = Astro::nextMoonPhases(local);
        for (int phase = 0; phase < 4; ++phase) {
            const int64_t ahead = secondsOf(times.next[std::size_t(phase)]) - query;
            ASSERT_GT(ahead, 0) << query << " phase " << phase;
            // Lunations vary in length but stay below 29.9 days, so a larger gap means that a
            // phase was passed over.
            ASSERT_LT(ahead, int64_t(29.9 * 86400)) << query << " phase " << phase;
        }
        // firstPhase must be the index of the earliest of the four times, not merely of an early
        // one.
        const int64_t first = secondsOf(times.next[std::size_t(times.firstPhase)]);
        for (const DateTime& next : times.next)
            ASSERT_LE(first, secondsOf(next));
    }
}

TEST(MoonPhases, AgreeWithAnIndependentLibrary)
{
    std::vector<int64_t> queries;
    // Steps of 97 days and a bit over an hour fall at shifting points of the lunation and of the
    // day.
    for (int64_t query = utcSeconds(2001, 3, 5); query < utcSeconds(2040, 1, 1); query += 97 * 86400 + 4321)
        queries.push_back(query);
    QString input;
    for (int64_t query : queries)
        input += QString::number(query) + QLatin1Char('\n');
    // Reads one query per line and answers each with one line, so a single Python run serves them
    // all. The four functions stand in the order of our phase indices 0 to 3, because the
    // comparison below pairs them by position.
    const QString script = QStringLiteral(R"(
import sys, datetime, ephem
epoch = datetime.datetime(1970, 1, 1)
for line in sys.stdin:
    start = ephem.Date(epoch + datetime.timedelta(seconds=int(line)))
    out = []
    for f in (ephem.next_new_moon, ephem.next_first_quarter_moon, ephem.next_full_moon, ephem.next_last_quarter_moon):
        out.append(str(int(round((f(start).datetime() - epoch).total_seconds()))))
    print(' '.join(out))
)");
    const std::optional<QStringList> lines = lx_objects_test::runPythonReference(QStringLiteral("ephem"), script, input);
    if (!lines)
        GTEST_SKIP() << "python3-ephem is not installed";
    // Checked before any line is indexed. The message shows what the script printed.
    ASSERT_EQ(lines->size(), int(queries.size())) << lines->join(QLatin1Char('\n')).toStdString();
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const Astro::MoonPhaseTimes ours = Astro::nextMoonPhases(localDateTime(queries[i]));
        const QStringList reference = lines->at(int(i)).split(QLatin1Char(' '));
        // Both sides are in seconds since 1970, so the tolerance is one too.
        for (int phase = 0; phase < 4; ++phase) {
            // The short formulae and the missing ΔT keep within a few minutes.
            EXPECT_NEAR(double(secondsOf(ours.next[std::size_t(phase)])), reference[phase].toDouble(), 8 * 60)
                << queries[i] << " phase " << phase;
        }
    }
}

// --- Position of the moon -------------------------------------------------------------

TEST(MoonPosition, MeeusWorkedExamples)
{
    // Nutation on 1987 April 10, 0h TD.
    const double t = (2446895.5 - 2451545.0) / 36525.0;
    const auto [psi, eps] = Astro::nutation(t, false);
    EXPECT_NEAR(psi, -3.788, 0.002);
    EXPECT_NEAR(eps, 9.443, 0.002);
    // The short series drops small terms, so it gets wider limits: 0.5 instead of 0.002 arc
    // seconds in longitude.
    const auto [shortPsi, shortEps] = Astro::nutation(t, true);
    EXPECT_NEAR(shortPsi, -3.788, 0.5);
    EXPECT_NEAR(shortEps, 9.443, 0.1);

    // The moon on 1992 April 12, 0h TD.
    const Astro::MoonPosition moon = Astro::moonPosition(instantOfJulianDay(2448724.5), false);
    // The apparent longitude: 133.162655° plus the nutation in longitude.
    EXPECT_NEAR(moon.longitude, 133.167265, 0.0001);
    // Nutation turns the coordinates about the pole of the ecliptic and leaves the latitude as it
    // is, so the tight limit needs no correction.
    EXPECT_NEAR(moon.latitude, -3.229126, 0.000001);
    EXPECT_NEAR(moon.distance, 368409.7, 0.1);
    EXPECT_NEAR(moon.rightAscension, 134.688470, 0.0002);
    EXPECT_NEAR(moon.declination, 13.768368, 0.0002);
}

TEST(MoonPosition, RefractionStaysSmallWhereTheFormulaRunsAway)
{
    // At the horizon: 1.02 / tan(10.3 / 5.11 degrees), over 3600.
    EXPECT_NEAR(Astro::altitudeRefraction(0.0), 0.0080505, 0.000001);
    EXPECT_LT(Astro::altitudeRefraction(-1.0), 0.013);
    // Near -5.11 degrees the formula's inner divisor goes to zero and the tangent swings through
    // all values. Steps of 0.001 degree pass close to that point, and the ASSERT ends the sweep at
    // the first large value.
    for (double altitude = -10.0; altitude <= 90.0; altitude += 0.001)
        ASSERT_LT(std::abs(Astro::altitudeRefraction(altitude)), 0.013) << altitude;
}

// --- Rise and set ---------------------------------------------------------------------

TEST(MoonRiseSet, WholeMinutesAfterTheQueryAndInTheOrderOfTheSky)
{
    // Longitudes of a LunarSite count positive to the west, so this is 0.12 degrees west.
    const Astro::LunarSite london{51.5, 0.12};
    int aboveCount = 0;
    // Starts 17 seconds past the minute and adds 13 more at each of the 48 queries, which
    // separates whole minutes after the query from whole minutes of the clock.
    for (int64_t query = utcSeconds(2024, 2, 1, 0, 0) + 17; query < utcSeconds(2024, 2, 15); query += 7 * 3600 + 13) {
        const auto instant = instantOf(query);
        const auto events = Astro::calculateEventTimes(instant, london);
        ASSERT_EQ(events.size(), 2u);
        const DateTime rise = events.at(Astro::Moonrise);
        const DateTime set = events.at(Astro::Moonset);
        ASSERT_TRUE(rise.isValid() && set.isValid());
        // The search advances in minutes from the query, so the seconds of the query reappear in
        // the result.
        EXPECT_EQ((secondsOf(rise) - query) % 60, 0);
        EXPECT_EQ((secondsOf(set) - query) % 60, 0);
        EXPECT_GE(secondsOf(rise), query);
        EXPECT_GE(secondsOf(set), query);
        // The altitude of -1 degree is where the events are taken. With the moon above it the next
        // event is a setting, and below it a rising.
        if (Astro::moonAltitude(instant, london, true) >= -1.0) {
            ++aboveCount;
            EXPECT_LT(set, rise) << query;
        } else {
            EXPECT_LT(rise, set) << query;
        }
    }
    // Makes sure the first branch ran at all, since the loop would also pass if the moon were
    // never found above the limit.
    EXPECT_GT(aboveCount, 0);
}

TEST(MoonRiseSet, TimesOutsideTheDateTimeRangeAreInvalid)
{
    // DateTime counts its years from 2000, so events in December 1999 cannot be stored. Both keys
    // are still in the map, with invalid times.
    const auto events = Astro::calculateEventTimes(instantOf(utcSeconds(1999, 12, 1)), Astro::LunarSite{45.0, 0.0});
    EXPECT_FALSE(events.at(Astro::Moonrise).isValid());
    EXPECT_FALSE(events.at(Astro::Moonset).isValid());
}

TEST(MoonRiseSet, AgreeWithAnIndependentLibrary)
{
    struct Site
    {
        const char* name;
        double latitude;
        double eastLongitude;
    };
    const Site sites[] = {{"London", 51.507, -0.128}, {"Sydney", -33.868, 151.209}, {"Quito", -0.18, -78.47},
                          {"Reykjavik", 64.14, -21.94}, {"Tokyo", 35.68, 139.69}};
    // Twenty cases in all, four queries for each of the five sites.
    const int64_t queries[] = {utcSeconds(2023, 1, 15, 3), utcSeconds(2023, 6, 21, 12), utcSeconds(2024, 9, 30, 22),
                               utcSeconds(2025, 12, 1, 7)};
    QString input;
    // Site outside, query inside: the comparison takes the answers one after another and has to
    // run through its loops in the same order.
    for (const Site& site : sites) {
        for (int64_t query : queries)
            input += QStringLiteral("%1 %2 %3\n").arg(site.latitude).arg(site.eastLongitude).arg(query);
    }
    // The moon's centre at -1° in a sky without refraction, seen from the surface.
    const QString script = QStringLiteral(R"(
import sys, datetime, ephem
epoch = datetime.datetime(1970, 1, 1)
for line in sys.stdin:
    lat, lon, start = line.split()
    observer = ephem.Observer()
    observer.lat, observer.lon = str(lat), str(lon)
    observer.elevation = 0
    observer.pressure = 0
    observer.horizon = '-1'
    observer.date = ephem.Date(epoch + datetime.timedelta(seconds=int(start)))
    moon = ephem.Moon()
    out = []
    for event in (observer.next_rising, observer.next_setting):
        try:
            out.append(str(int(round((event(moon, use_center=True).datetime() - epoch).total_seconds()))))
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            out.append('none')
    print(' '.join(out))
)");
    const std::optional<QStringList> lines = lx_objects_test::runPythonReference(QStringLiteral("ephem"), script, input);
    if (!lines)
        GTEST_SKIP() << "python3-ephem is not installed";
    ASSERT_EQ(lines->size(), int(std::size(sites) * std::size(queries))) << lines->join(QLatin1Char('\n')).toStdString();
    int row = 0;
    for (const Site& site : sites) {
        // The reference counts longitudes positive to the east, so the sign is turned for our side
        // only.
        const Astro::LunarSite ours{site.latitude, -site.eastLongitude};
        for (int64_t query : queries) {
            const QStringList reference = lines->at(row++).split(QLatin1Char(' '));
            const auto events = Astro::calculateEventTimes(instantOf(query), ours);
            // Same order as the two columns the script prints, rising first.
            const int kinds[] = {Astro::Moonrise, Astro::Moonset};
            for (int i = 0; i < 2; ++i) {
                const std::string where = std::string(site.name) + " " + std::to_string(query) + (i ? " set" : " rise");
                // Neither body of sky is circumpolar for the moon on these dates, and the text
                // "none" would otherwise be converted to 0.
                ASSERT_NE(reference[i], QStringLiteral("none")) << where;
                const DateTime time = events.at(kinds[i]);
                ASSERT_TRUE(time.isValid()) << where;
                // Our search stops at the first whole minute past the crossing.
                const double difference = double(secondsOf(time)) - reference[i].toDouble();
                // Stopping at the next whole minute makes our time 0 to 60 seconds late. With 90
                // seconds allowed on either side, the limits are -90 and 60 + 90 = 150.
                EXPECT_GT(difference, -90.0) << where;
                EXPECT_LT(difference, 150.0) << where;
            }
        }
    }
}

// --- The caches -----------------------------------------------------------------------

class LunarCaches : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The site and the entries outlive a test object, so a site left by an earlier test would
        // otherwise decide what this one sees.
        Astro::clearLunarCaches();
    }
    // Leaves nothing behind for tests that do not use this fixture.
    void TearDown() override { Astro::clearLunarCaches(); }
};

TEST_F(LunarCaches, TheProjectsLocationIsTheSite)
{
    LocationData location;
    // A location that was never filled in gives no site, rather than one at 0, 0.
    EXPECT_FALSE(Astro::lunarSiteOf(location).has_value());
    location.latitude = GeoCoord{1, 33, 52, 4};   // south
    location.longitude = GeoCoord{0, 151, 12, 36}; // east
    const std::optional<Astro::LunarSite> site = Astro::lunarSiteOf(location);
    ASSERT_TRUE(site.has_value());
    // The flag 1 makes a latitude negative: 33 degrees 52' 4" becomes -33.8678.
    EXPECT_NEAR(site->latitude, -(33 + 52 / 60.0 + 4 / 3600.0), 1e-9);
    // For longitudes the flag works the other way round: 0 stands for east, which a site holds as
    // a negative number. So 151 degrees 12' 36" becomes -151.21.
    EXPECT_NEAR(site->longitude, -(151 + 12 / 60.0 + 36 / 3600.0), 1e-9);
    location.longitude.negative = 1; // west
    EXPECT_GT(Astro::lunarSiteOf(location)->longitude, 0.0);
}

TEST_F(LunarCaches, FilledOnceADayAndAnsweredFromTheCache)
{
    const Astro::LunarSite sydney{-33.87, -151.21};
    Astro::setLunarSite(sydney);
    const QDate day(2024, 5, 10);
    // The result tells whether anything was computed.
    EXPECT_TRUE(Astro::refreshLunarCaches(day));
    EXPECT_FALSE(Astro::refreshLunarCaches(day)) << "the same day again computes nothing";

    DateTime midnight;
    midnight.second = midnight.minute = midnight.hour = 0;
    // Qt numbers Monday to Sunday from 1 to 7. The remainder turns Sunday into 0 and leaves the
    // other days alone.
    midnight.weekday = uint8_t(day.dayOfWeek() % 7);
    // Days and months count from 0 and years from 2000, so 10 May 2024 is stored as day 9, month
    // 4, year 24.
    midnight.day = uint8_t(day.day() - 1);
    midnight.month = uint8_t(day.month() - 1);
    midnight.year = uint8_t(day.year() - 2000);
    const int64_t dayStart = secondsOf(midnight);

    // The cached day's entries come from its local midnight, for the project's site.
    const auto fromMidnight = Astro::calculateEventTimes(instantOf(dayStart), sydney);
    // The pair holds the entry of the day before first and that of the refreshed day second.
    const auto [yesterdayRise, todayRise] = Astro::cachedLunarEventPair(Astro::Moonrise);
    EXPECT_EQ(todayRise, fromMidnight.at(Astro::Moonrise));
    EXPECT_EQ(yesterdayRise, Astro::calculateEventTimes(instantOf(dayStart - 86400), sydney).at(Astro::Moonrise));
    // Asked at 20 hours after midnight, the cache still gives the entry worked out from midnight,
    // which can lie before the moment of the query.
    const DateTime laterToday = localDateTime(dayStart + 20 * 3600);
    EXPECT_EQ(Astro::lunarEventTime(Astro::Moonrise, laterToday), todayRise);
    EXPECT_EQ(Astro::lunarEventTime(Astro::NewMoon, laterToday), Astro::cachedLunarEventPair(Astro::NewMoon).second);
    EXPECT_EQ(Astro::cachedLunarEventPair(Astro::FullMoon).second,
              Astro::nextMoonPhases(midnight).next[Astro::FullMoon]);

    // Another site drops the rise and set times; the next refresh computes them anew.
    Astro::setLunarSite(Astro::LunarSite{51.5, 0.12});
    // Takes effect at once, so no one gets the times of the old site between the change and the
    // next refresh.
    EXPECT_FALSE(Astro::cachedLunarEventPair(Astro::Moonset).second.isValid());
    // True although the day is the same, because the dropped entries have to be filled again.
    EXPECT_TRUE(Astro::refreshLunarCaches(day));
    EXPECT_NE(Astro::cachedLunarEventPair(Astro::Moonrise).second, todayRise);
}

TEST_F(LunarCaches, MissesAndOtherDaysAreComputedForTheQuery)
{
    const Astro::LunarSite site{40.0, 74.0};
    Astro::setLunarSite(site);
    ASSERT_TRUE(Astro::refreshLunarCaches(QDate(2024, 5, 10)));
    struct Row
    {
        int64_t query;
        const char* what;
    };
    const Row rows[] = {
        {utcSeconds(2024, 5, 3, 12), "a week before the cached days"},
        {utcSeconds(2024, 5, 11, 12), "the day after"},
        {utcSeconds(2024, 6, 20, 12), "weeks after"},
    };
    for (const Row& row : rows) {
        const DateTime query = localDateTime(row.query);
        // On a miss the search starts at the moment asked about, not at that day's midnight, so
        // the expected value is computed from the query itself.
        const auto fresh = Astro::calculateEventTimes(instantOf(row.query), site);
        for (int kind : {Astro::Moonrise, Astro::Moonset})
            EXPECT_EQ(Astro::lunarEventTime(kind, query), fresh.at(kind)) << row.what << " kind " << kind;
        const Astro::MoonPhaseTimes phases = Astro::nextMoonPhases(query);
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_EQ(Astro::lunarEventTime(kind, query), phases.next[std::size_t(kind)]) << row.what << " " << kind;
    }
    // Unknown kinds and an unset query give an invalid time instead of an error, and the lookup of
    // a cached pair treats kind 7 the same way.
    EXPECT_FALSE(Astro::lunarEventTime(6, localDateTime(utcSeconds(2024, 5, 10))).isValid());
    EXPECT_FALSE(Astro::lunarEventTime(-1, localDateTime(utcSeconds(2024, 5, 10))).isValid());
    EXPECT_FALSE(Astro::lunarEventTime(Astro::Moonrise, DateTime{}).isValid());
    EXPECT_FALSE(Astro::cachedLunarEventPair(7).first.isValid());
}

TEST_F(LunarCaches, EmptyCachesComputeEveryAnswer)
{
    const DateTime query = localDateTime(utcSeconds(2024, 8, 1, 6));
    // Looking up a pair only reads the cache and never computes, while lunarEventTime() below
    // works out the missing answer.
    EXPECT_FALSE(Astro::cachedLunarEventPair(Astro::NewMoon).second.isValid());
    EXPECT_EQ(Astro::lunarEventTime(Astro::NewMoon, query), Astro::nextMoonPhases(query).next[Astro::NewMoon]);
    // Clearing the caches in SetUp() has reset the site as well.
    EXPECT_EQ(Astro::lunarSite(), Astro::LunarSite{});
}

} // namespace lunar_events_test
