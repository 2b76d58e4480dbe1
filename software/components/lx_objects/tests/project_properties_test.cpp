#include <functional>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include <QtCore/QLocale>

#include "project/location_data.h"
#include "project/project_properties.h"
#include "project/project_provenance.h"
#include "project_settings_test_support.h"

namespace project_properties_test {

QByteArray hex(const QByteArray& text)
{
    return QByteArray::fromHex(text);
}

// 51° 30′ 26″ N, 0° 7′ 27″ W, UTC+0 "London", daylight saving from the last Sunday of
// March 01:00 UTC to the last Sunday of October 01:00 UTC.
LocationData london()
{
    LocationData location;
    location.latitude = {0, 51, 30, 26};
    location.longitude = {1, 0, 7, 27};
    location.utcOffset = 0;
    location.placeName = QStringLiteral("London");
    location.dstStart = {3, 0, 0, DstRule::UniversalTime, 60};
    location.dstEnd = {10, 0, 0, DstRule::UniversalTime, 60};
    location.dstEnabled = true;
    return location;
}

QByteArray londonBytes()
{
    return hex("00331e1a"                        // latitude: sign 0, 51° 30′ 26″
               "0100071b"                        // longitude: sign 1, 0° 7′ 27″
               "0000"                            // UTC offset 0
               "0000000c" "004c006f006e0064006f006e" // "London"
               "03" "00" "00" "02" "003c"        // start: March, Sunday, last, UTC, 60 min
               "0a" "00" "00" "02" "003c"        // end: October
               "01");                            // daylight saving observed
}

TEST(LocationData, StreamFormAndUnsetDefault)
{
    const LocationData location = london();
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { location.write(out); }).toHex(),
              londonBytes().toHex());
    LocationData read;
    EXPECT_TRUE(lx_objects_test::readBinary(londonBytes(), currentStreamVersion, [&](InStream& in) { read.read(in); }));
    EXPECT_EQ(read, location);

    const LocationData unset;
    EXPECT_EQ(unset.latitude.negative, 255);
    EXPECT_EQ(unset.longitude.negative, 255);
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { unset.write(out); }).toHex(),
              QByteArray("ff000000" "ff000000" "0000" "ffffffff" "000000000000" "000000000000" "00"))
        << "unset coordinates, a null place name, no rules";
}

TEST(LocationData, DiffersInAnyPart)
{
    const LocationData base = london();
    EXPECT_FALSE(base.differs(london()));
    const std::function<void(LocationData&)> changes[] = {
        [](LocationData& l) { l.latitude.seconds = 27; },  [](LocationData& l) { l.longitude.negative = 0; },
        [](LocationData& l) { l.utcOffset = 60; },          [](LocationData& l) { l.placeName += QLatin1Char(' '); },
        [](LocationData& l) { l.dstStart.weekday = 1; },    [](LocationData& l) { l.dstEnd.timeOfDay = 61; },
        [](LocationData& l) { l.dstEnd.timeReference = 0; }, [](LocationData& l) { l.dstEnabled = false; },
    };
    int row = 0;
    for (const auto& change : changes) {
        LocationData changed = london();
        change(changed);
        EXPECT_TRUE(changed.differs(base)) << "change " << row++;
    }
}

TEST(LocationData, TimeZoneNeedsBothCoordinates)
{
    LocationData location = london();
    location.utcOffset = -300;
    const TimeZoneRule rule = location.timeZone();
    EXPECT_EQ(rule.utcOffsetMinutes, -300);
    EXPECT_EQ(rule.daylightStart, location.dstStart);
    EXPECT_EQ(rule.daylightEnd, location.dstEnd);

    for (const bool unsetLatitude : {true, false}) {
        LocationData half = location;
        (unsetLatitude ? half.latitude : half.longitude).negative = 255;
        const TimeZoneRule none = half.timeZone();
        EXPECT_EQ(none.utcOffsetMinutes, 2147483647);
        EXPECT_EQ(none.daylightStart, DstRule());
        EXPECT_EQ(none.daylightEnd, DstRule());
    }
    // Any other sign value is a set (negative) coordinate.
    location.latitude.negative = 254;
    EXPECT_EQ(location.timeZone().utcOffsetMinutes, -300);
}

// A new LayoutProperties as a stream of the version holds it.
QByteArray layoutBytes(uint16_t version)
{
    if (version == currentStreamVersion)
        return lx_objects_test::binaryBytes([](OutStream& out) { LayoutProperties().write(out); });
    QByteArray h = "00001f40" "00001770" "ffffffff"; // 8000 x 6000, white
    if (version >= 303)
        h += "0006" "00000000"; // no background elements
    else if (version >= 62)
        h += "00000000000000000000000000000000" "ffffffff" "00"; // no background
    else
        h += "ffffffff" "00";
    h += "01" "ffa0a0a4"; // grid shown, its colour
    h += version >= 763 ? "000000f0000000f0" "0000000400000004" "00" : "000000f0" "00000004";
    return hex(h);
}

// The fields of a sample ProjectProperties as a stream of the version holds them, with
// the stored resource kinds and longitude sign given.
QByteArray propertiesBody(uint16_t version, const char* resourceKindsHex = "00000182", uint8_t longitudeSign = 1)
{
    QByteArray h = "00000002" "0046"; // fallback name "F"
    if (version >= 654)
        h += "01020304"; // scramble start
    h += "00000002" "004e"              // name "N"
         "00000002" "0041"              // author "A"
         "00000006" "0078000a0079";     // notes "x\ny"
    if (version >= 80)
        h += resourceKindsHex;
    if (version >= 120)
        h += "00000007"; // option word
    QByteArray location = londonBytes();
    location[4] = char(longitudeSign);
    if (version >= 406)
        h += "017a" + location.toHex() + "020b" "01" "00000002" "0064"; // framed location; locale 12 h, "d"
    else
        h += location.toHex();
    h += "00000003"  // primary controller
         "00000009"; // auxiliary value
    if (version >= 190)
        h += "01"; // audio
    if (version >= 22)
        h += "00010005"; // playback parameter
    h += "00000004" "00250058" // "%X"
         "00000004" "00250078" // "%x"
         "ffff0000" "ff0000ff";
    if (version >= 300)
        h += "0003"; // metres
    if (version >= 100)
        h += "000c"; // level 12
    if (version >= 271)
        h += "00000002" "006f" "00000002" "0061"; // cloud origin "o", API domain "a"
    if (version >= 261)
        h += "00000002" "0073"; // site name "s"
    if (version >= 259)
        h += "00000002" "0069"; // site id "i"
    if (version >= 654)
        h += "00000002" "abcd"; // password bytes
    return hex(h) + hex("00a9") + layoutBytes(version);
}

ProjectProperties sampleProperties()
{
    ProjectProperties p;
    p.fallbackName = QStringLiteral("F");
    p.scrambleStart = 0x01020304;
    p.name = QStringLiteral("N");
    p.author = QStringLiteral("A");
    p.notes = QStringLiteral("x\ny");
    p.optionWord = 7;
    p.location = london();
    p.locale.twelveHourClock = true;
    p.locale.dateFormat = QStringLiteral("d");
    p.primaryController = 3;
    p.auxiliaryValue = 9;
    p.audioEnabled = true;
    p.playbackParameter = 0x10005;
    p.lengthUnit = Korvel::LengthUnit::Meters;
    p.projectLevel = 12;
    p.cloudOrigin = QStringLiteral("o");
    p.cloudApiDomain = QStringLiteral("a");
    p.cloudSiteName = QStringLiteral("s");
    p.cloudSiteId = QStringLiteral("i");
    p.sacnPasswordData = hex("abcd");
    return p;
}

auto fields(const ProjectProperties& p)
{
    return std::tuple(p.fallbackName, p.scrambleStart, p.name, p.author, p.notes, p.uploadResourceKinds, p.optionWord,
                      p.location, p.locale, p.primaryController, p.auxiliaryValue, p.audioEnabled,
                      p.playbackParameter, p.timeFormatText, p.dateFormatText, p.firstColour, p.secondColour,
                      p.lengthUnit, p.projectLevel, p.cloudOrigin, p.cloudApiDomain, p.cloudSiteName, p.cloudSiteId,
                      p.sacnPasswordData, p.layout);
}

TEST(ProjectProperties, NewPropertiesAndTheirDefaults)
{
    const ProjectProperties p;
    EXPECT_EQ(ProjectProperties::OBJECT_ID, 0u);
    EXPECT_EQ(p.uploadResourceKinds, 0x182u);
    EXPECT_EQ(p.primaryController, 0xffffffffu);
    EXPECT_EQ(p.timeFormatText, QStringLiteral("%X"));
    EXPECT_EQ(p.dateFormatText, QStringLiteral("%x"));
    EXPECT_EQ(p.firstColour, 0xffff0000u);
    EXPECT_EQ(p.secondColour, 0xff0000ffu);
    EXPECT_EQ(p.lengthUnit, Korvel::LengthUnit::Centimeters);
    EXPECT_EQ(p.projectLevel, 0);
    EXPECT_EQ(p.location, LocationData());
    EXPECT_FALSE(p.locale.twelveHourClock);
    EXPECT_EQ(p.locale.dateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(p.layout, LayoutProperties());
    EXPECT_TRUE(p.sacnPasswordData.isEmpty());
}

TEST(ProjectProperties, CurrentFormByteForByte)
{
    const ProjectProperties sample = sampleProperties();
    const QByteArray bytes = project_settings_test::bodyBytes(sample);
    EXPECT_EQ(bytes.toHex(), propertiesBody(currentStreamVersion).toHex());
    EXPECT_EQ(fields(project_settings_test::readBody<ProjectProperties>(bytes)), fields(sample));
    EXPECT_EQ(fields(project_settings_test::textCopy(sample)), fields(sample));
    const std::unique_ptr<Archive::ObjectBase> clone(sample.clone());
    EXPECT_EQ(fields(dynamic_cast<ProjectProperties&>(*clone)), fields(sample));
}

TEST(ProjectProperties, OlderStreams)
{
    const ProjectProperties sample = sampleProperties();
    struct Row
    {
        uint16_t version;
        const char* storedKinds;
        uint32_t kinds;
        const char* what;
    };
    const Row rows[] = {
        {79, "", 0x182, "no resource kinds: the default"},
        {80, "000000ff", 0xffff, "255 meant every kind"},
        {693, "000000ff", 0xffff, "255 meant every kind up to 693"},
        {694, "000000ff", 0x1ff, "255 as stored from 694, with kind 0x100"},
        {700, "00000082", 0x182, "kind 0x100 added before 714"},
        {714, "00000082", 0x82, "as stored from 714"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto read = project_settings_test::readBody<ProjectProperties>(
            propertiesBody(row.version, row.storedKinds), row.version);
        EXPECT_EQ(read.uploadResourceKinds, row.kinds);
    }

    // Fields that older streams lack keep the defaults.
    const auto old = project_settings_test::readBody<ProjectProperties>(propertiesBody(21, ""), 21);
    const ProjectProperties defaults;
    EXPECT_EQ(old.scrambleStart, 0u);
    EXPECT_EQ(old.optionWord, 0u);
    EXPECT_FALSE(old.audioEnabled);
    EXPECT_EQ(old.playbackParameter, 0);
    EXPECT_EQ(old.lengthUnit, Korvel::LengthUnit::Centimeters);
    EXPECT_EQ(old.projectLevel, 0);
    EXPECT_TRUE(old.cloudOrigin.isEmpty() && old.cloudApiDomain.isEmpty());
    EXPECT_TRUE(old.cloudSiteName.isEmpty() && old.cloudSiteId.isEmpty());
    EXPECT_TRUE(old.sacnPasswordData.isEmpty());
    EXPECT_EQ(old.name, sample.name);
    EXPECT_EQ(old.primaryController, 3u);
    EXPECT_EQ(old.timeFormatText, sample.timeFormatText);
    EXPECT_EQ(old.secondColour, sample.secondColour);

    const Row gates[] = {{258, "", 0, "site id from 259"}, {260, "", 0, "site name from 261"},
                         {270, "", 0, "cloud hosts from 271"}, {653, "", 0, "password from 654"}};
    for (const Row& row : gates) {
        SCOPED_TRACE(row.what);
        const auto read = project_settings_test::readBody<ProjectProperties>(
            propertiesBody(row.version, "00000182"), row.version);
        EXPECT_EQ(!read.cloudSiteId.isEmpty(), row.version >= 259);
        EXPECT_EQ(!read.cloudSiteName.isEmpty(), row.version >= 261);
        EXPECT_EQ(!read.cloudOrigin.isEmpty(), row.version >= 271);
        EXPECT_EQ(read.scrambleStart, row.version >= 654 ? 0x01020304u : 0u);
        EXPECT_EQ(read.projectLevel, 12);
    }
}

TEST(ProjectProperties, LocationBeforeItWasFramed)
{
    // Before 406 the location is unframed and no locale is stored: it comes from the
    // system. Before 35 the longitude's sign byte had the opposite sense.
    struct Row
    {
        uint16_t version;
        uint8_t storedSign;
        uint8_t sign;
    };
    const Row rows[] = {{405, 1, 1}, {405, 0, 0}, {405, 255, 255}, {34, 0, 1}, {34, 1, 0}, {34, 255, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.version << " sign " << int(row.storedSign));
        // The object already holds another locale, so the system's is seen to replace it.
        ProjectProperties read;
        read.locale = {{}, true, QStringLiteral("x")};
        EXPECT_TRUE(lx_objects_test::readBinary(propertiesBody(row.version, "00000182", row.storedSign), row.version,
                                                [&](InStream& in) { read.read(in); }));
        LocationData expected = london();
        expected.longitude.negative = row.sign;
        EXPECT_EQ(read.location, expected);
        EXPECT_EQ(read.locale, ProjectProperties::defaultDateFormat());
    }
    const auto framed = project_settings_test::readBody<ProjectProperties>(propertiesBody(406), 406);
    EXPECT_EQ(framed.locale, sampleProperties().locale);
}

TEST(ProjectProperties, PasswordIsStoredScrambled)
{
    ProjectProperties p;
    p.scrambleStart = 0x9e3779b9u;
    p.setSacnPassword(QString());
    EXPECT_TRUE(p.sacnPasswordData.isEmpty());
    EXPECT_TRUE(p.sacnPassword().isEmpty());

    const QString password = QStringLiteral("Pässwörd-123");
    p.setSacnPassword(password);
    EXPECT_EQ(p.sacnPasswordData.size(), password.toUtf8().size());
    EXPECT_NE(p.sacnPasswordData, password.toUtf8());
    EXPECT_EQ(p.sacnPassword(), password);

    // The start value travels with the bytes, so the text survives saving and loading;
    // neither stream form holds it in the clear.
    const QByteArray bytes = project_settings_test::bodyBytes(p);
    EXPECT_FALSE(bytes.contains(password.toUtf8()));
    EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(password.utf16()), password.size() * 2)));
    EXPECT_EQ(project_settings_test::readBody<ProjectProperties>(bytes).sacnPassword(), password);
    QString fileText;
    EXPECT_EQ(project_settings_test::textCopy(p, &fileText).sacnPassword(), password);
    EXPECT_FALSE(fileText.contains(password));

    // Another start value gives other bytes; the copy keeps the bytes as they are.
    ProjectProperties other;
    other.scrambleStart = 1;
    other.setSacnPassword(password);
    EXPECT_NE(other.sacnPasswordData, p.sacnPasswordData);
    const std::unique_ptr<Archive::ObjectBase> clone(p.clone());
    EXPECT_EQ(dynamic_cast<ProjectProperties&>(*clone).sacnPasswordData, p.sacnPasswordData);

    p.setSacnPassword(QString());
    EXPECT_TRUE(p.sacnPasswordData.isEmpty());
}

TEST(ProjectProperties, ProfileAndLocale)
{
    ProjectProperties p;
    p.setProfile({QStringLiteral("Hall\nA"), QStringLiteral("Me\n"), QStringLiteral("one\ntwo")});
    EXPECT_EQ(p.name, QStringLiteral("Hall A"));
    EXPECT_EQ(p.author, QStringLiteral("Me "));
    EXPECT_EQ(p.notes, QStringLiteral("one\ntwo"));
    EXPECT_EQ(p.profile(), (ProjectProfile{QStringLiteral("Hall A"), QStringLiteral("Me "), QStringLiteral("one\ntwo")}));

    struct Row
    {
        QLocale locale;
        const char* dateFormat;
        bool twelveHourClock;
    };
    const Row rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/MM/yyyy", false},
        {QLocale(QLocale::English, QLocale::UnitedStates), "MM/dd/yyyy", true},
        {QLocale(QLocale::German, QLocale::Germany), "MM/dd/yyyy", false}, // no "D/M" in "dd.MM.yy"
        {QLocale(QLocale::French, QLocale::France), "dd/MM/yyyy", false},
    };
    for (const Row& row : rows) {
        const LocaleData data = ProjectProperties::defaultDateFormat(row.locale);
        EXPECT_EQ(data.dateFormat, QString::fromLatin1(row.dateFormat)) << row.locale.name().toStdString();
        EXPECT_EQ(data.twelveHourClock, row.twelveHourClock) << row.locale.name().toStdString();
    }
}

// A new project's dates follow the system locale, but where that names no region (the C
// locale of a machine set up without one), the site's region decides: a London project
// writes the day first, a New York one the month.
TEST(ProjectProperties, TheDateFormatOfANewProjectFollowsItsRegionWhereTheSystemNamesNone)
{
    const QLocale c = QLocale::c();
    ASSERT_EQ(c.territory(), QLocale::AnyTerritory);
    const struct
    {
        QLocale system;
        QLocale::Territory region;
        QString dateFormat;
    } rows[] = {
        {c, QLocale::UnitedKingdom, QStringLiteral("dd/MM/yyyy")},
        {c, QLocale::UnitedStates, QStringLiteral("MM/dd/yyyy")},
        {c, QLocale::France, QStringLiteral("dd/MM/yyyy")},
        // No region anywhere: the system locale's choice.
        {c, QLocale::AnyTerritory, ProjectProperties::defaultDateFormat(c).dateFormat},
        // A system locale with a region of its own keeps its choice.
        {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::UnitedKingdom, QStringLiteral("MM/dd/yyyy")},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::UnitedStates, QStringLiteral("dd/MM/yyyy")},
    };
    for (const auto& row : rows) {
        const LocaleData data = ProjectProperties::defaultDateFormat(row.system, row.region);
        EXPECT_EQ(data.dateFormat, row.dateFormat)
            << row.system.name().toStdString() << " in " << QLocale::territoryToString(row.region).toStdString();
        EXPECT_EQ(data.twelveHourClock, ProjectProperties::defaultDateFormat(row.system).twelveHourClock)
            << "the clock stays the system's";
    }
}

TEST(ProjectProvenance, AddingRecords)
{
    ProjectProvenance provenance;
    EXPECT_EQ(ProjectProvenance::OBJECT_ID, 15u);
    EXPECT_EQ(provenance.lastRecordId(), 0u);
    ProvenanceRecord record;
    record.softwareVersion = SoftwareVersion(3, 2, 1);
    record.buildRevision = QStringLiteral("abc123");
    record.streamVersion = 791;
    record.osName = QStringLiteral("Debian GNU/Linux 12");
    provenance.addRecord(record);
    EXPECT_EQ(provenance.lastRecordId(), 1u);
    provenance.addRecord(record);
    ASSERT_EQ(provenance.records.size(), 1u);
    EXPECT_EQ(provenance.lastRecordId(), 2u);

    ProvenanceRecord newer = record;
    newer.softwareVersion = SoftwareVersion(3, 3, 0, SoftwareVersion::Beta | 2);
    provenance.addRecord(newer);
    EXPECT_EQ(provenance.records.size(), 2u);
    EXPECT_EQ(provenance.lastRecordId(), 3u);
    provenance.addRecord(record); // not the newest: a record of its own
    EXPECT_EQ(provenance.records.size(), 3u);
    EXPECT_EQ(provenance.lastRecordId(), 4u);
}

TEST(ProjectProvenance, StreamForm)
{
    ProjectProvenance provenance;
    ProvenanceRecord record;
    record.softwareVersion = SoftwareVersion(3, 2, 1, SoftwareVersion::ReleaseCandidate | 3);
    record.buildRevision = QStringLiteral("r");
    record.streamVersion = 791;
    record.osName = QStringLiteral("L");
    provenance.records[2] = record;
    const QByteArray expected = hex("0008" "00000001"            // map of one
                                    "00000002" "016e"           // key 2, record frame 366
                                    "00000004" "03020143"       // version bytes 3.2.1 RC3
                                    "00000002" "0072"           // "r"
                                    "0317"                      // stream version 791
                                    "00000002" "004c");         // "L"
    EXPECT_EQ(project_settings_test::bodyBytes(provenance).toHex(), expected.toHex());
    EXPECT_EQ(project_settings_test::readBody<ProjectProvenance>(expected).records, provenance.records);
    EXPECT_EQ(project_settings_test::textCopy(provenance).records, provenance.records);

    // Reading replaces the map; a key read twice keeps the later record.
    ProjectProvenance read;
    read.records[9] = ProvenanceRecord();
    QByteArray twice = hex("0008" "00000002") + expected.mid(6) + expected.mid(6);
    twice.replace(twice.size() - 2, 2, hex("004d")); // the second record's "M"
    EXPECT_TRUE(lx_objects_test::readBinary(twice, currentStreamVersion, [&](InStream& in) { read.read(in); }));
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records.at(2).osName, QStringLiteral("M"));
    const std::unique_ptr<Archive::ObjectBase> clone(read.clone());
    EXPECT_EQ(dynamic_cast<ProjectProvenance&>(*clone).records, read.records);
}

} // namespace project_properties_test
