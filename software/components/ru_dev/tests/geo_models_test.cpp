/*
 * Checks the models that read the city, daylight saving and time zone tables, first with the
 * tables in the program's resources and then with small files in a temporary folder. A city
 * carries coordinates, an offset in minutes and the name of a rule, and that name is looked up in
 * the rules table. A zone is found by its offset and rule name together, since neither is unique
 * alone. Tests on the resource tables expect exact rows and counts, so a change to those tables
 * has to be followed here.
 */
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

#include "ru_dev/models/geo_models.h"

namespace {

// The prefix ":/" makes Qt read from the resources compiled into the program, so these tests need
// no files on disk. The path has no separator at its end.
QString resourceFolder()
{
    return QStringLiteral(":/geo");
}

bool writeFile(const QString& path, const QByteArray& text)
{
    // Opened without the Text flag, so the "\r\n" in the test data reaches the file unchanged. The
    // file is closed, and its data written out, when the object goes out of scope.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Weekdays count from Sunday as 0. A day of 0 means the last such weekday of the month, any other
// value the first one on or after that day. The base is 0 for wall clock, 1 for standard and 2 for
// universal time. So rule(9, 0, 2, 2, 240) is the first Sunday on or after 2 September at 4:00
// universal time.
DstRule rule(uint8_t month, uint8_t weekday, uint8_t day, uint8_t base, uint16_t minutes)
{
    return DstRule{month, weekday, day, base, minutes};
}

} // namespace

TEST(GeoModels, TheShippedTablesGiveTheCitiesAndZonesOfTheLocationPages)
{
    CityModel cities(resourceFolder());
    TimeZoneModel zones(resourceFolder());
    // In Fatal mode a breach of the item model contract ends the run at once. Both testers stay
    // attached while the models are read below.
    QAbstractItemModelTester cityTester(&cities, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester zoneTester(&zones, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_GT(cities.rowCount(), 400);
    EXPECT_EQ(zones.rowCount(), 67);

    // The first city: 43.37135 N, 8.396 W, truncated to whole seconds.
    const QModelIndex first = cities.index(0);
    EXPECT_EQ(first.data().toString(), QStringLiteral("A Coruña, Spain"));
    // The first field is 1 for south or west. For 43.37135 the fraction gives 22.281 minutes, and
    // .281 of a minute gives 16.86 seconds, cut to 16.
    EXPECT_EQ(first.data(CityModel::LatitudeRole).value<GeoCoord>(), (GeoCoord{0, 43, 22, 16}));
    EXPECT_EQ(first.data(CityModel::LongitudeRole).value<GeoCoord>(), (GeoCoord{1, 8, 23, 45}));
    EXPECT_EQ(first.data(CityModel::UtcOffsetRole).toInt(), 60);
    EXPECT_EQ(first.data(CityModel::RuleNameRole).toString(), QStringLiteral("EU"));
    EXPECT_EQ(first.data(CityModel::DstRulesRole).value<DstRules>(), cities.dstRules(QStringLiteral("EU")));
    EXPECT_EQ(cities.indexOfLocation(GeoCoord{0, 43, 22, 16}, GeoCoord{1, 8, 23, 45}), first);
    // One second off finds nothing: the lookup wants the exact stored coordinates, not the nearest
    // city.
    EXPECT_FALSE(cities.indexOfLocation(GeoCoord{0, 43, 22, 17}, GeoCoord{1, 8, 23, 45}).isValid());

    // The cities are searched by name, so their rows may move. The two flags make the test fail if
    // a name is not found, instead of skipping its checks unnoticed.
    bool adelaide = false;
    bool newYork = false;
    for (int row = 0; row < cities.rowCount(); ++row) {
        const QModelIndex city = cities.index(row);
        const QString name = city.data().toString();
        if (name == QStringLiteral("Adelaide, Australia")) {
            adelaide = true;
            // 9 hours 30 minutes are 570 minutes; offsets are held in minutes because not all
            // zones lie on whole hours.
            EXPECT_EQ(city.data(CityModel::UtcOffsetRole).toInt(), 570);
            EXPECT_EQ(city.data(CityModel::RuleNameRole).toString(), QStringLiteral("Australia"));
        }
        if (name == QStringLiteral("New York, New York, United States")) {
            newYork = true;
            EXPECT_EQ(city.data(CityModel::UtcOffsetRole).toInt(), -300);
            // The second Sunday of March is written as the first Sunday on or after the 8th, since
            // it falls on the 8th to the 14th.
            EXPECT_EQ(city.data(CityModel::DstRulesRole).value<DstRules>().start, rule(3, 0, 8, 0, 120));
        }
        // A city either names a rule the table defines or none at all.
        const QString ruleName = city.data(CityModel::RuleNameRole).toString();
        EXPECT_EQ(city.data(CityModel::DstRulesRole).isValid(), !ruleName.isEmpty()) << name.toStdString();
        // No data is expected for this role number, so the model must answer an invalid value and
        // not that of a neighbouring role.
        EXPECT_EQ(city.data(Qt::UserRole + 6), QVariant());
    }
    EXPECT_TRUE(adelaide);
    EXPECT_TRUE(newYork);
    EXPECT_EQ(cities.index(0).data(Qt::DecorationRole), QVariant());

    // Each city's country is known by its region, by which a project there writes its dates.
    for (int row = 0; row < cities.rowCount(); ++row) {
        const QModelIndex city = cities.index(row);
        // The coordinates are passed back just as the model gave them, so the lookup must find the
        // city again without any loss from rounding.
        EXPECT_NE(cities.territoryOfLocation(city.data(CityModel::LatitudeRole).value<GeoCoord>(),
                                             city.data(CityModel::LongitudeRole).value<GeoCoord>()),
                  QLocale::AnyTerritory)
            << city.data().toString().toStdString();
    }
    const struct
    {
        const char* city;
        QLocale::Territory region;
    } rows[] = {
        {"London, Britain (UK)", QLocale::UnitedKingdom},
        {"New York, New York, United States", QLocale::UnitedStates},
        {"A Coruña, Spain", QLocale::Spain},
        {"Adelaide, Australia", QLocale::Australia},
    };
    for (const auto& row : rows) {
        // Asks for one exact hit, starting at the first row. The size check has to stop the test
        // before found[0] is read from an empty list.
        const QModelIndexList found =
            cities.match(cities.index(0), Qt::DisplayRole, QString::fromUtf8(row.city), 1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << row.city;
        EXPECT_EQ(cities.territoryOfLocation(found[0].data(CityModel::LatitudeRole).value<GeoCoord>(),
                                             found[0].data(CityModel::LongitudeRole).value<GeoCoord>()),
                  row.region)
            << row.city;
    }
    EXPECT_EQ(cities.territoryOfLocation(GeoCoord{0, 1, 2, 3}, GeoCoord{0, 4, 5, 6}), QLocale::AnyTerritory)
        << "a place of no city";
}

TEST(GeoModels, RulesReadAsTheRuleLinesOfTheTimeZoneDatabase)
{
    CityModel cities(resourceFolder());
    // The start may lie later in the year than the end, as for Australia with October to April, so
    // code must not assume that start comes first. Israel's start, day 23 with weekday 5, is the
    // first Friday on or after 23 March.
    struct Row {
        const char* name;
        DstRule start;
        DstRule end;
    } rows[] = {
        // The last Thursday of March at 24:00 wall clock, to the last Friday of October at 1:00.
        {"Jordan", rule(3, 4, 0, 0, 1440), rule(10, 5, 0, 0, 60)},
        // The first Sunday on or after 2 September at 4:00 universal time.
        {"Chile", rule(9, 0, 2, 2, 240), rule(4, 0, 2, 2, 180)},
        {"Australia", rule(10, 0, 1, 1, 120), rule(4, 0, 1, 1, 120)},
        {"EU", rule(3, 0, 0, 2, 60), rule(10, 0, 0, 2, 60)},
        {"Fiji", rule(11, 0, 1, 0, 120), rule(1, 0, 21, 0, 180)},
        {"Israel", rule(3, 5, 23, 0, 120), rule(10, 0, 0, 0, 120)},
        {"New Zealand", rule(9, 0, 0, 1, 120), rule(4, 0, 1, 1, 120)},
        // Named by the offsets table only: no rules.
        {"Mexico", DstRule{}, DstRule{}},
        {"", DstRule{}, DstRule{}},
    };
    for (const Row& row : rows) {
        // A name without rule lines is no error: both halves come back as default rules, the same
        // as for an empty name.
        const DstRules rules = cities.dstRules(QString::fromUtf8(row.name));
        EXPECT_EQ(rules.start, row.start) << row.name;
        EXPECT_EQ(rules.end, row.end) << row.name;
    }
}

TEST(GeoModels, ZonesAreShownWithTheirOffsetAndFoundByOffsetAndRule)
{
    TimeZoneModel zones(resourceFolder());
    // A pair that is not in the table gives an invalid index, whose data turns into an empty
    // string, so a failed lookup shows up as a text mismatch.
    const auto textOf = [&](int32_t offset, const char* rule) {
        return zones.indexOfZone(offset, QString::fromUtf8(rule)).data().toString().toStdString();
    };
    // This zone and the next share the offset 60 and differ only in the rule name, so both parts
    // are needed to tell them apart.
    EXPECT_EQ(textOf(60, "EU"), "(UTC+01:00) European Standard Time");
    EXPECT_EQ(textOf(60, ""), "(UTC+01:00) West Central Africa");
    EXPECT_EQ(textOf(345, ""), "(UTC+05:45) Kathmandu");
    // The minus sign applies to the whole offset: -270 is 4 hours 30 minutes behind. Dividing with
    // rounding down would wrongly give -5 hours here.
    EXPECT_EQ(textOf(-270, ""), "(UTC-04:30) Caracas");
    EXPECT_EQ(textOf(0, "EU"), "(UTC) Greenwich Mean Time: Dublin, Edinburgh, Lisbon, London");
    EXPECT_EQ(textOf(-720, ""), "(UTC-12:00) International Date Line West");
    EXPECT_FALSE(zones.indexOfZone(60, QStringLiteral("US")).isValid());

    const QModelIndex kathmandu = zones.indexOfZone(345, QString());
    EXPECT_EQ(kathmandu.data(TimeZoneModel::UtcOffsetRole).toInt(), 345);
    EXPECT_EQ(kathmandu.data(TimeZoneModel::RuleNameRole).toString(), QString());
    // A zone keeps its rule name even when the rules table has no lines for it, as is the case for
    // Mexico.
    EXPECT_EQ(zones.indexOfZone(-420, QStringLiteral("Mexico")).data(TimeZoneModel::RuleNameRole).toString(),
              QStringLiteral("Mexico"));
    EXPECT_EQ(kathmandu.data(Qt::UserRole + 3), QVariant());
}

TEST(GeoModels, LinesThatDoNotFitAreSkippedAndTheFirstOfADuplicateWins)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Of five lines three become rows. The line without tabs and the one with "north" as latitude
    // are skipped, and the "\r" at the end of the first does no harm. Repeated cities both stay,
    // unlike repeated rules and zones.
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("citylist.txt")),
                          "Quito\tEcuador\t-0.225\t-78.5\t-5\t\r\n"
                          "no tabs at all\n"
                          "Broken\tNowhere\tnorth\t10\t1\t\n"
                          "Quito\tEcuador\t-0.225\t-78.5\t-5\t\n"
                          "Perth\tAustralia\t-31.95\t115.86\t8\tWA\n"));
    // The second WA line must not replace the first. In the Odd line the start cannot be read but
    // the end can, and the two halves are judged separately.
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("dstrules.txt")),
                          "WA\tOct\tSun>=1\t2:00s\tMar\tlastSun\t3:00u\n"
                          "WA\tJan\tSun>=1\t1:00\tFeb\tSun>=1\t1:00\n"
                          "Odd\tXyz\tMonday\tnoon\tDec\tlastSat\t2:30\n"));
    // The second zone with offset 1 and rule EU is dropped, "abc" is no number, and -3.5 hours
    // become -210 minutes, so two zones remain.
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("timeoffsets.txt")),
                          "1\tEU\tFirst\n1\tEU\tSecond\nabc\t\tBad\n-3.5\t\tNewfoundland\n"));

    // A folder without its separator is read the same.
    CityModel cities(folder.path());
    ASSERT_EQ(cities.rowCount(), 3);
    EXPECT_EQ(cities.index(0).data().toString(), QStringLiteral("Quito, Ecuador"));
    // 0.225 degrees are 13.5 minutes, thus 13 minutes 30 seconds. The degrees are 0 here, which
    // cannot carry a sign, so the hemisphere needs its own field.
    EXPECT_EQ(cities.index(0).data(CityModel::LatitudeRole).value<GeoCoord>(), (GeoCoord{1, 0, 13, 30}));
    EXPECT_EQ(cities.index(1).data().toString(), QStringLiteral("Quito, Ecuador"));
    // "Sun>=1" with "2:00s" gives day 1, base 1 and 120 minutes; "lastSun" with "3:00u" gives day
    // 0, base 2 and 180 minutes.
    EXPECT_EQ(cities.index(2).data(CityModel::DstRulesRole).value<DstRules>(),
              (DstRules{rule(10, 0, 1, 1, 120), rule(3, 0, 0, 2, 180)}));
    // The unreadable start stays at its default, while "lastSat" at "2:30" gives weekday 6, day 0
    // and 150 minutes. A time without a suffix letter is wall clock time.
    EXPECT_EQ(cities.dstRules(QStringLiteral("Odd")), (DstRules{DstRule{}, rule(12, 6, 0, 0, 150)}));

    // Here the separator is present, so both spellings of a folder path are covered.
    TimeZoneModel zones(folder.path() + QLatin1Char('/'));
    ASSERT_EQ(zones.rowCount(), 2);
    EXPECT_EQ(zones.index(0).data().toString(), QStringLiteral("(UTC+01:00) First"));
    EXPECT_EQ(zones.index(1).data().toString(), QStringLiteral("(UTC-03:30) Newfoundland"));

    // A folder without the tables gives empty models, without a word.
    QTemporaryDir empty;
    EXPECT_EQ(CityModel(empty.path()).rowCount(), 0);
    EXPECT_EQ(TimeZoneModel(empty.path()).rowCount(), 0);
}

TEST(GeoModels, CoordinatesTruncateToWholeSeconds)
{
    // Seconds are cut, never rounded up: 179.99999 stays at 179, 59, 59 instead of reaching 180.
    // For -34.91672 the minutes come to 55.0032, and the remaining 0.192 seconds become 0.
    struct Row {
        double degrees;
        GeoCoord expected;
    } rows[] = {
        {43.37135, {0, 43, 22, 16}},
        {-8.396, {1, 8, 23, 45}},
        {0.0, {0, 0, 0, 0}},
        {-0.5, {1, 0, 30, 0}},
        {179.99999, {0, 179, 59, 59}},
        {-34.91672, {1, 34, 55, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GeoTables::coordinateFromDegrees(row.degrees), row.expected) << row.degrees;
}
