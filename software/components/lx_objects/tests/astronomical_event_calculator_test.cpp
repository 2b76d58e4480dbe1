#include <cmath>

#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "project/project_properties.h"
#include "python_reference.h"
#include "scratch_project_database.h"
#include "util/astronomical_event_calculator.h"

namespace astronomical_event_calculator_test {

GeoCoord coordinate(bool negative, int degrees, int minutes = 0, int seconds = 0)
{
    return GeoCoord{uint8_t(negative ? 1 : 0), uint8_t(degrees), uint8_t(minutes), uint8_t(seconds)};
}

// A site clock that is UTC, so results can be read as UTC.
TimeZoneRule utcRule()
{
    return TimeZoneRule(0, DstRule{}, DstRule{});
}

QDateTime noonOf(const QDate& date)
{
    return QDateTime(date, QTime(12, 0), Qt::UTC);
}

TEST(AstronomicalEventCalculator, TablesHoldTheSolarValues)
{
    struct Row
    {
        int month, day;
        std::array<int32_t, 3> expected;
    };
    for (const Row& row : {Row{1, 1, {-190327, 60300, -27897}}, Row{6, 15, {-1786, 60197, 28205}},
                           Row{12, 31, {-160789, 60267, -27994}}}) {
        const auto& slot = AstronomicalEventCalculator::solarSlot(row.month, row.day);
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(slot[std::size_t(column)], row.expected[std::size_t(column)], 2)
                << row.month << "/" << row.day << " column " << column;
    }
    // Days past a month's end continue the day count: 30 February is N = 61, as 2 March.
    EXPECT_EQ(AstronomicalEventCalculator::solarSlot(2, 30), AstronomicalEventCalculator::solarSlot(3, 2));
    EXPECT_EQ(AstronomicalEventCalculator::solarSlot(4, 31), AstronomicalEventCalculator::solarSlot(5, 1));
    EXPECT_EQ(AstronomicalEventCalculator::arccosEntry(0), 11796479);
    EXPECT_NEAR(AstronomicalEventCalculator::arccosEntry(511), 5898239, 1);
    EXPECT_EQ(AstronomicalEventCalculator::arccosEntry(1022), 0);
}

TEST(AstronomicalEventCalculator, EquatorAtTheEquinox)
{
    AstronomicalEventCalculator calculator;
    calculator.setLocation(coordinate(false, 0), coordinate(false, 0), utcRule());
    const QDateTime rise = calculator.sunrise(noonOf(QDate(2024, 3, 21)));
    const QDateTime set = calculator.sunset(noonOf(QDate(2024, 3, 21)));
    ASSERT_TRUE(rise.isValid() && set.isValid());
    EXPECT_EQ(rise.time().second(), 0);
    EXPECT_EQ(set.time().second(), 0);
    const int64_t noon = (rise.toSecsSinceEpoch() + set.toSecsSinceEpoch()) / 2;
    const QDateTime solarNoon = QDateTime::fromSecsSinceEpoch(noon, Qt::UTC);
    EXPECT_NEAR(QTime(12, 7).secsTo(solarNoon.time()), 0, 120);
    EXPECT_NEAR(rise.secsTo(set), 12 * 3600 + 7 * 60, 10 * 60);
}

TEST(AstronomicalEventCalculator, EachPairIsDecidedOnItsOwnNearThePole)
{
    AstronomicalEventCalculator calculator;
    calculator.setLocation(coordinate(false, 70), coordinate(false, 20), utcRule());
    const QDateTime midsummer = noonOf(QDate(2024, 6, 21));
    EXPECT_FALSE(calculator.sunrise(midsummer).isValid());
    EXPECT_FALSE(calculator.sunset(midsummer).isValid());
    const QDateTime spring = noonOf(QDate(2024, 3, 21));
    EXPECT_TRUE(calculator.sunrise(spring).isValid());

    // At 62° at midsummer the sun sets but the sky stays brighter than nautical dusk.
    calculator.setLocation(coordinate(false, 62), coordinate(false, 20), utcRule());
    EXPECT_TRUE(calculator.sunset(midsummer).isValid());
    EXPECT_FALSE(calculator.nauticalDusk(midsummer).isValid());
}

TEST(AstronomicalEventCalculator, PolesGivePolarDayOrNight)
{
    for (bool south : {false, true}) {
        AstronomicalEventCalculator calculator;
        calculator.setLocation(coordinate(south, 90), coordinate(false, 0), utcRule());
        EXPECT_EQ(calculator.cosLatitude(), 0);
        for (const QDate& date : {QDate(2024, 6, 21), QDate(2024, 12, 21), QDate(2024, 3, 20)}) {
            const auto values = calculator.computeDayValues(date);
            for (int32_t value : values)
                EXPECT_EQ(value, AstronomicalEventCalculator::Unset) << date.toString().toStdString();
            EXPECT_FALSE(calculator.sunrise(noonOf(date)).isValid());
        }
    }
}

TEST(AstronomicalEventCalculator, LongitudeMovesSolarNoon)
{
    AstronomicalEventCalculator greenwich;
    greenwich.setLocation(coordinate(false, 45), coordinate(false, 0));
    AstronomicalEventCalculator east;
    east.setLocation(coordinate(false, 45), coordinate(false, 15));
    EXPECT_EQ(east.longitude(), 15 * 65536);
    const auto a = greenwich.computeDayValues(QDate(2024, 5, 1));
    const auto b = east.computeDayValues(QDate(2024, 5, 1));
    EXPECT_NEAR((a[AstronomicalEventCalculator::Sunrise] + a[AstronomicalEventCalculator::Sunset]) / 2
                    - (b[AstronomicalEventCalculator::Sunrise] + b[AstronomicalEventCalculator::Sunset]) / 2,
                3600, 60);

    // Any non-zero hemisphere byte is south or west.
    AstronomicalEventCalculator west;
    west.setLocation(std::array<uint8_t, 8>{2, 45, 0, 0, 7, 0, 30, 0});
    EXPECT_EQ(west.longitude(), -(30 * 65536) / 60);
    EXPECT_LT(west.tanLatitude(), 0);
}

TEST(AstronomicalEventCalculator, TheDayIsComputedOnceAndASiteChangeDropsIt)
{
    AstronomicalEventCalculator calculator;
    calculator.setLocation(coordinate(false, 51, 30), coordinate(true, 0, 7), utcRule());
    const QDateTime day = noonOf(QDate(2024, 10, 3));
    calculator.sunset(day);
    calculator.civilDusk(day);
    EXPECT_EQ(calculator.dayComputations(), 1);
    EXPECT_EQ(calculator.cachedDate(), QDate(2024, 10, 3));
    calculator.setLocation(coordinate(false, 40), coordinate(true, 74), utcRule());
    calculator.sunset(day);
    EXPECT_EQ(calculator.dayComputations(), 2);
}

TEST(AstronomicalEventCalculator, ADayUsesTheFollowingDaysSlot)
{
    AstronomicalEventCalculator calculator;
    calculator.setLocation(coordinate(false, 51, 30), coordinate(false, 0), utcRule());
    const auto values = calculator.computeDayValues(QDate(2025, 1, 1));
    const QDateTime midnight(QDate(2024, 12, 31), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(calculator.sunrise(noonOf(QDate(2024, 12, 31))),
              midnight.addSecs(values[AstronomicalEventCalculator::Sunrise]));
}

TEST(AstronomicalEventCalculator, TimesAreTheSitesWallClockInTheUtcSpec)
{
    const QDateTime day = noonOf(QDate(2024, 7, 10));
    AstronomicalEventCalculator utc;
    utc.setLocation(coordinate(false, 48), coordinate(false, 2), utcRule());
    const QDateTime universal = utc.sunrise(day);

    AstronomicalEventCalculator withRule;
    withRule.setLocation(coordinate(false, 48), coordinate(false, 2), TimeZoneRule(120, DstRule{}, DstRule{}));
    const QDateTime shifted = withRule.sunrise(day);
    EXPECT_EQ(shifted.timeSpec(), Qt::UTC);
    EXPECT_EQ(shifted.time(), universal.time().addSecs(7200));
    EXPECT_TRUE(withRule.hasTimeZone());

    AstronomicalEventCalculator withoutRule;
    withoutRule.setLocation(coordinate(false, 48), coordinate(false, 2));
    EXPECT_FALSE(withoutRule.hasTimeZone());
    const QDateTime local = withoutRule.sunrise(day);
    EXPECT_EQ(local.timeSpec(), Qt::UTC) << "the same spec with or without a rule";
    const QDateTime expected = universal.toLocalTime();
    EXPECT_EQ(local.date(), expected.date());
    EXPECT_EQ(local.time(), expected.time());
}

TEST(AstronomicalEventCalculator, TheSiteComesFromTheProjectAsTheThreadSeesIt)
{
    const ScratchProjectDatabase scratch;
    AstronomicalEventCalculator calculator;
    calculator.setLocation(coordinate(false, 10), coordinate(false, 10), utcRule());
    calculator.setLocationFromProject();
    EXPECT_EQ(calculator.longitude(), AstronomicalEventCalculator::Unset) << "no project properties: no site";

    Archive::EditContext context;
    auto* properties = new ProjectProperties();
    properties->location.latitude = coordinate(false, 52);
    properties->location.longitude = coordinate(true, 13, 30);
    properties->location.utcOffset = 60;
    addNewObject(ProjectProperties::OBJECT_ID, properties);
    // The open context's version counts before it is committed.
    calculator.setLocationFromProject();
    EXPECT_EQ(calculator.longitude(), -(13 * 65536 + 30 * 65536 / 60));
    EXPECT_TRUE(calculator.hasTimeZone());
    const QDateTime rise = calculator.sunrise(noonOf(QDate(2024, 6, 21)));
    AstronomicalEventCalculator utc;
    utc.setLocation(coordinate(false, 52), coordinate(true, 13, 30), utcRule());
    EXPECT_EQ(rise, utc.sunrise(noonOf(QDate(2024, 6, 21))).addSecs(3600)) << "shifted by the project's offset";
    context.commit();
}

TEST(AstronomicalEventCalculator, ResetMarksTheSiteUnset)
{
    AstronomicalEventCalculator calculator;
    calculator.setLocation(coordinate(false, 10), coordinate(false, 10), utcRule());
    calculator.reset();
    EXPECT_EQ(calculator.cosLatitude(), AstronomicalEventCalculator::Unset);
    EXPECT_EQ(calculator.longitude(), AstronomicalEventCalculator::Unset);
    EXPECT_FALSE(calculator.hasTimeZone());
    calculator.computeDayValues(QDate(2024, 1, 1)); // runs on the markers without failing
}

// Sunrise and sunset against an independent astronomy library: the sun's centre 50′
// below a horizon without atmosphere, as our depression of 0.833° takes it.
TEST(AstronomicalEventCalculator, AgreesWithAnIndependentLibraryWithinAMinute)
{
    struct City
    {
        const char* name;
        GeoCoord latitude;
        GeoCoord longitude;
    };
    const std::vector<City> cities = {
        {"London", coordinate(false, 51, 30, 26), coordinate(true, 0, 7, 39)},
        {"New York", coordinate(false, 40, 42, 46), coordinate(true, 74, 0, 21)},
        {"Sydney", coordinate(true, 33, 52, 4), coordinate(false, 151, 12, 26)},
        {"Quito", coordinate(true, 0, 10, 0), coordinate(true, 78, 28, 0)},
        {"Reykjavik", coordinate(false, 64, 8, 0), coordinate(true, 21, 56, 0)},
    };
    const std::vector<QDate> dates = {QDate(2023, 1, 15), QDate(2023, 3, 20), QDate(2023, 6, 21),
                                      QDate(2023, 9, 23), QDate(2023, 12, 21)};
    const auto signedDegrees = [](const GeoCoord& c) {
        const double value = c.degrees + c.minutes / 60.0 + c.seconds / 3600.0;
        return c.negative ? -value : value;
    };

    QString input;
    for (const City& city : cities) {
        for (const QDate& date : dates)
            input += QStringLiteral("%1 %2 %3\n")
                         .arg(signedDegrees(city.latitude), 0, 'f', 6)
                         .arg(signedDegrees(city.longitude), 0, 'f', 6)
                         .arg(date.toString(Qt::ISODate));
    }
    const QString script = QStringLiteral(R"(
import sys, math, datetime, ephem
for line in sys.stdin:
    lat, lon, day = line.split()
    observer = ephem.Observer()
    observer.lat, observer.lon = str(lat), str(lon)
    observer.pressure = 0
    observer.horizon = '-0:50'
    d = datetime.datetime.strptime(day, '%Y-%m-%d')
    # Solar noon near the date's own noon at the longitude, in UTC.
    noon = d + datetime.timedelta(hours=12 - float(lon) / 15)
    observer.date = ephem.Date(noon)
    sun = ephem.Sun()
    out = []
    for event in (observer.previous_rising, observer.next_setting):
        try:
            t = event(sun, use_center=True).datetime()
            out.append(str(int(round((t - d).total_seconds()))))
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            out.append('none')
        observer.date = ephem.Date(noon)
    print(' '.join(out))
)");
    const std::optional<QStringList> lines = lx_objects_test::runPythonReference(QStringLiteral("ephem"), script, input);
    if (!lines)
        GTEST_SKIP() << "python3-ephem is not installed";
    ASSERT_EQ(lines->size(), int(cities.size() * dates.size())) << lines->join(QLatin1Char('\n')).toStdString();

    int row = 0;
    for (const City& city : cities) {
        AstronomicalEventCalculator calculator;
        calculator.setLocation(city.latitude, city.longitude, utcRule());
        for (const QDate& date : dates) {
            const QStringList reference = lines->at(row++).split(QLatin1Char(' '));
            const QDateTime midnight(date, QTime(0, 0), Qt::UTC);
            const QDateTime ours[2] = {calculator.sunrise(noonOf(date)), calculator.sunset(noonOf(date))};
            for (int i = 0; i < 2; ++i) {
                const std::string where = std::string(city.name) + " " + date.toString(Qt::ISODate).toStdString()
                    + (i == 0 ? " sunrise" : " sunset");
                if (reference[i] == QLatin1String("none")) {
                    EXPECT_FALSE(ours[i].isValid()) << where;
                    continue;
                }
                ASSERT_TRUE(ours[i].isValid()) << where;
                // Our times are whole minutes: the reference is taken to its nearest minute.
                const double referenceMinutes = std::round(reference[i].toDouble() / 60.0);
                EXPECT_LE(std::abs(midnight.secsTo(ours[i]) / 60 - int64_t(referenceMinutes)), 1) << where;
            }
        }
    }
}

} // namespace astronomical_event_calculator_test
