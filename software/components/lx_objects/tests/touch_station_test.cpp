/*
 * Checks how stations, touch stations and their page sets are created, copied and streamed. The
 * current stream form is compared with literal hex bytes, while older forms are built by hand with
 * the tags and fields of their version and then read with that version number. A TouchStation
 * writes its Station part first, so the same station bytes serve both classes, and the touch part
 * is appended to an old station part where an older stream is needed. Most copy and round-trip
 * checks compare body bytes instead of single fields.
 */
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "project_settings_test_support.h"
#include "stations/station.h"
#include "stations/touch_station.h"

namespace touch_station_test {

using project_settings_test::bodyBytes;
using project_settings_test::readBody;

// QByteArray::fromHex skips characters that are not hex digits, so the literals can be split into
// fields freely; what counts is the order of the digits.
QByteArray hex(const QByteArray& text)
{
    return QByteArray::fromHex(text);
}

// Station 3 "T" in no space at (0, 0), of a model without name, key, class or screen.
const char* const kStationHex = "01b9" "00000003" "00000002" "0054"                       // UserObjectId
                                "01bd" "ffffffff" "0000000000000000" "0000000000000000" // SpaceLocation
                                "01c2" "ffffffff" "00000000000000000000000000000000" "ff" // model: name, key, class
                                "ffffffff" "ffffffff" "ff";                             // invalid size, hardware

TEST(Station, NewStationStreamFormAndDeepCopy)
{
    Station station;
    EXPECT_EQ(station.location.spaceId, 0xFFFFFFFFu);
    EXPECT_EQ(station.model.modelClass, 255);
    EXPECT_EQ(station.model.hardwareType, 255);
    EXPECT_FALSE(station.model.screenSize.isValid());
    station.userObjectId = UserObjectId(3, QStringLiteral("T"));
    // Comparing the toHex() forms gives readable digits when the test fails; the bytes compared
    // are the same.
    EXPECT_EQ(bodyBytes(station).toHex(), hex(kStationHex).toHex());
    EXPECT_EQ(bodyBytes(readBody<Station>(hex(kStationHex))), hex(kStationHex));
    // An edit context copies a station before it writes it, so the copy must be whole
    // and share nothing with the stored one.
    station.location = SpaceLocation(2, QPointF(10, 20));
    station.model.name = QStringLiteral("Panel");
    // The id is set before the bytes are taken, yet the clone has INVALID_OBJECT and still gives
    // equal bytes. The object id is therefore not part of the body, and a clone must be given its
    // own id.
    station.setObjectId(6);
    const QByteArray before = bodyBytes(station);
    const std::unique_ptr<Archive::ObjectBase> copy(station.clone());
    // The clone comes back as the base type; the cast proves that it is a real Station and not a
    // sliced base object.
    auto* copied = dynamic_cast<Station*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->typeNumber(), Station::TYPE_NUMBER);
    EXPECT_EQ(copied->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(bodyBytes(*copied), before);
    copied->userObjectId.setName(QStringLiteral("Hall"));
    copied->model.name = QStringLiteral("Other");
    EXPECT_EQ(bodyBytes(station), before) << "the copy shares nothing with the original";
}

TEST(Station, OlderModelsAndDroppedValues)
{
    // Before 388 no screen size, before 789 no hardware type, before 790 two more values.
    const QByteArray v387 = lx_objects_test::binaryBytes([](OutStream& out) {
        writeFramedUserObjectId(out, UserObjectId(1, QStringLiteral("S")));
        Archive::writeFramed(out, SpaceLocation(4, QPointF(1, 2)));
        out.openTag(450, true);
        out << QStringLiteral("M") << QUuid() << quint8(0);
        out.closeTag(450);
        out << quint32(5) << quint64(6);
    });
    const Station old = readBody<Station>(v387, 387);
    // A model from a stream without a screen size becomes 800 x 480, whereas a newly constructed
    // model has an invalid size. The hardware type has no such substitute and stays 255.
    EXPECT_EQ(old.model.screenSize, QSize(800, 480));
    EXPECT_EQ(old.model.hardwareType, 255);
    EXPECT_EQ(old.location.spaceId, 4u);
    EXPECT_EQ(old.model.name, QStringLiteral("M"));
}

// create() decides by the model class alone here, as name, size and hardware type stay the same in
// each pass. Classes 0 and 1 give a station that holds the model; 2 and the unset value 255 give a
// null pointer, which callers have to check.
TEST(TouchStation, CreateForTouchModelsOnly)
{
    StationModel model;
    model.name = QStringLiteral("Panel");
    model.screenSize = QSize(800, 480);
    model.hardwareType = 117;
    for (uint8_t modelClass : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(255)}) {
        SCOPED_TRACE(modelClass);
        model.modelClass = modelClass;
        const std::unique_ptr<TouchStation> station = TouchStation::create(model);
        if (modelClass > 1) {
            EXPECT_EQ(station, nullptr);
            continue;
        }
        ASSERT_NE(station, nullptr);
        EXPECT_EQ(station->model, model);
    }
}

// These defaults also matter to reading: a field that an old stream does not hold keeps the value
// asserted here, as the version 370 test shows for the skin tag set and the theme.
TEST(TouchStation, NewStationDefaults)
{
    const TouchStation station;
    EXPECT_TRUE(station.pageSets.empty());
    EXPECT_EQ(station.defaultSkin, 255);
    EXPECT_EQ(station.skinTagSet, 0xFFFFFFFFu);
    EXPECT_TRUE(station.theme.first.isNull());
    EXPECT_EQ(station.theme.second, 0xFFFFFFFFu);
    EXPECT_EQ(station.deviceSettingA, 127);
    EXPECT_TRUE(station.allowsMobilePairing);
    EXPECT_TRUE(station.simulationFollowsDevice);
    EXPECT_TRUE(station.settingsShortcutVisible);
    EXPECT_EQ(station.tagSetDisplayMode, Touch::Popover);

    const PageSet pageSet;
    EXPECT_TRUE(pageSet.fixturePages.empty());
    // A new page set is not empty: it offers the Welcome page with options 0. Code that fills
    // projectPages has to replace or extend this entry knowingly.
    EXPECT_EQ(pageSet.projectPages, (PageSet::PageList{{Touch::Welcome, 0}}));
    EXPECT_EQ(pageSet.welcome.zoneA.mode, Touch::TextAndTime);
    EXPECT_EQ(pageSet.welcome.zoneA.data, QVariant(QStringLiteral("Welcome")));
    EXPECT_EQ(pageSet.welcome.zoneB.mode, Touch::Nothing);
    EXPECT_FALSE(pageSet.welcome.zoneB.data.isValid());
    EXPECT_EQ(pageSet.defaultPage.pageTemplate, Touch::Invalid);
    EXPECT_FALSE(pageSet.defaultPage.target.has_value());
}

TEST(TouchStation, NewStationsGetRandomFourDigitCodes)
{
    std::set<QString> codes;
    // The number of digits is stored beside the value because the value alone loses leading zeros:
    // 42 with 4 digits is the code 0042. The text must therefore have four characters even for a
    // small random value.
    for (int i = 0; i < 20; ++i) {
        const TouchStation station;
        EXPECT_EQ(station.accessCodeDigits(), 4);
        EXPECT_GE(station.accessCodeValue(), 0);
        EXPECT_LE(station.accessCodeValue(), 9999);
        EXPECT_EQ(station.accessCode().size(), 4);
        codes.insert(station.accessCode());
    }
    // If the codes are drawn evenly from 0 to 9999, twenty equal ones in a row are practically
    // impossible, so this check does not fail by chance.
    EXPECT_GT(codes.size(), 1u) << "no built-in code shared by every new station";
}

TEST(TouchStation, SetAccessCode)
{
    struct Row
    {
        const char* text;
        bool accepted;
        int32_t value;
        int32_t digits;
        const char* code;
    };
    // Accepted texts consist of ASCII digits. Signs and spaces are refused although a plain number
    // parser may take them, and so are digits of other scripts. 99999999999 has only digits but is
    // beyond the int32_t maximum of 2147483647.
    const Row rows[] = {
        {"0042", true, 42, 4, "0042"},
        {"12345678", true, 12345678, 8, "12345678"},
        {"000000", true, 0, 6, "000000"},
        {"12a4", false, 0, 0, nullptr},
        {"abcd", false, 0, 0, nullptr},
        {"", false, 0, 0, nullptr},
        {"-123", false, 0, 0, nullptr},
        {"+123", false, 0, 0, nullptr},
        {" 123", false, 0, 0, nullptr},
        {"99999999999", false, 0, 0, nullptr},
        {"\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4", false, 0, 0, nullptr}, // Arabic-Indic digits
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        TouchStation station;
        // A known code is set first so that a refusal can be told from a reset: after a bad text
        // the station must still answer 7777, not an empty or new random code.
        ASSERT_TRUE(station.setAccessCode(QStringLiteral("7777")));
        EXPECT_EQ(station.setAccessCode(QString::fromUtf8(row.text)), row.accepted);
        if (!row.accepted) {
            EXPECT_EQ(station.accessCode(), QStringLiteral("7777")) << "a refused text changes nothing";
            // Leaving here matters, since the value, digits and code columns of a refused row are
            // only fillers.
            continue;
        }
        EXPECT_EQ(station.accessCodeValue(), row.value);
        EXPECT_EQ(station.accessCodeDigits(), row.digits);
        EXPECT_EQ(station.accessCode(), QString::fromLatin1(row.code));
        // The digit count has to survive the stream as well, otherwise 000000 would come back as a
        // shorter code.
        EXPECT_EQ(readBody<TouchStation>(bodyBytes(station)).accessCode(), QString::fromLatin1(row.code));
    }
}

TEST(TouchStation, WelcomeImagesAndPageNames)
{
    TouchStation station;
    EXPECT_TRUE(station.welcomeImageName(0).isEmpty());
    EXPECT_TRUE(station.welcomeImageResource(1).isNull());
    const QUuid resource = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000a}"));
    station.setWelcomeImageResource(1, resource);
    // Resource and name of a zone are held apart: setting the resource leaves the name empty, and
    // setting the name afterwards leaves the resource as it was.
    EXPECT_TRUE(station.welcomeImageName(1).isEmpty());
    station.setWelcomeImageName(1, QStringLiteral("C:/images/../../lobby.png"));
    EXPECT_EQ(station.welcomeImageResource(1), resource);
    EXPECT_EQ(station.welcomeImageName(1), QStringLiteral("C:/images/../../lobby.png")) << "held as text";

    station.setProjectPageNames({{Touch::Tags, QStringLiteral("Moods")}, {Touch::Schedule, QStringLiteral("Plan")}});
    // The setter replaces the whole map and drops entries with an empty name. Schedule disappears
    // because the second call does not list it, Tags because its name is empty, and Spaces alone
    // remains.
    station.setProjectPageNames({{Touch::Tags, QString()}, {Touch::Spaces, QStringLiteral("Rooms")}});
    EXPECT_EQ(station.projectPageNames(), (std::map<uint8_t, QString>{{Touch::Spaces, QStringLiteral("Rooms")}}));

    PageSet pageSet;
    pageSet.welcome.zoneB.mode = Touch::Image;
    pageSet.welcome.zoneB.data = QStringLiteral("file:///etc/hosts");
    // The map is keyed by zone, 0 for A and 1 for B, and lists zones in Image mode only. Zone A
    // has data too, the text Welcome, but its mode is TextAndTime, so it is left out.
    EXPECT_EQ(pageSet.welcomeImages(), (std::map<int, QString>{{1, QStringLiteral("file:///etc/hosts")}}));
}

TEST(TouchStation, DefaultPageSetStreamForm)
{
    // The tags are two-byte hex numbers that match the decimal ones used for the older streams
    // below: 0226 is 550, 022a is 554 and 022b is 555. The text Welcome takes 0000000e, that is 14
    // bytes, for its 7 UTF-16 characters.
    const QByteArray expected = hex("0008" "00000000"                            // no fixture pages
                                    "0006" "00000001" "cb" "00000000"            // Welcome, options 0
                                    "0226" "ff" "0025" "00"                      // default page: Invalid, no target
                                    "022a" "022b" "02" "0000000a00" "0000000e" "00570065006c0063006f006d0065"
                                    "022b" "00" "0000000001");                   // zone B: Nothing, invalid value
    EXPECT_EQ(bodyBytes(PageSet()).toHex(), expected.toHex());
    EXPECT_EQ(readBody<PageSet>(expected), PageSet());
}

TouchStation sampleStation()
{
    // The user object id is the one in kStationHex, while location and model stay at their
    // defaults; the round-trip test needs both to find those bytes at the start. The remaining
    // fields mostly get values other than the defaults, so that a field lost in a stream or copy
    // shows up.
    TouchStation station;
    station.userObjectId = UserObjectId(3, QStringLiteral("T"));
    station.setAccessCode(QStringLiteral("0042"));
    PageSet pageSet;
    // A fixture page key is a kind and an object id. Kind 0 is a space and kind 1 a group, so {0,
    // 12} and {1, 2} cover both kinds.
    pageSet.fixturePages[{0, 12}] = {{Touch::SceneRecall, 3}};
    pageSet.fixturePages[{1, 2}] = {{Touch::IntensityMaster, 0}};
    pageSet.defaultPage.pageTemplate = Touch::SceneRecall;
    pageSet.defaultPage.target = Touch::FixturePageKey{0, 12};
    station.pageSets = {pageSet, PageSet()};
    station.theme = {QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}")), 4};
    station.defaultSkin = 1;
    station.skinTagSet = 8;
    station.taggedSkins = {{20, 2}, {10, 0}};
    station.accessCodeRequired = true;
    station.setProjectPageNames({{Touch::Groups, QStringLiteral("Zones")}});
    station.setWelcomeImageResource(0, QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000009}")));
    station.simulationOrientation = Touch::Portrait;
    station.tagSetDisplayMode = Touch::Paginated;
    station.visibleTagSets.resize(10);
    station.visibleTagSets.set(9);
    return station;
}

TEST(TouchStation, RoundTripsAndCopies)
{
    const TouchStation station = sampleStation();
    const QByteArray bytes = bodyBytes(station);
    // The base part has to come first and unchanged. The end is checked too, because it holds the
    // newest looking layout detail: ten bits need two bytes, and bit 9 is bit 1 of the second
    // byte, hence 00 02.
    EXPECT_TRUE(bytes.startsWith(hex(kStationHex)));
    // The last items: display mode 1, then the bit vector of 10 bits with bit 9 set.
    EXPECT_TRUE(bytes.endsWith(hex("00000001" "0018" "0000000a" "0002")));
    const TouchStation read = readBody<TouchStation>(bytes);
    EXPECT_EQ(bodyBytes(read), bytes);
    EXPECT_EQ(read.pageSets, station.pageSets);
    EXPECT_EQ(read.accessCode(), QStringLiteral("0042"));
    EXPECT_EQ(bodyBytes(project_settings_test::textCopy(station)), bytes);

    std::unique_ptr<Archive::ObjectBase> clone(station.clone());
    ASSERT_NE(clone, nullptr);
    auto& copy = static_cast<TouchStation&>(*clone);
    EXPECT_EQ(copy.objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(bodyBytes(copy), bytes);
    // Both changes reach into nested containers, where a shallow copy would still share data with
    // the original.
    copy.pageSets[0].projectPages.clear();
    copy.visibleTagSets.reset(9);
    EXPECT_EQ(bodyBytes(station), bytes);
}

// A page set as a stream of the given version wrote it: fixture pages keyed by id alone
// before 698, pages without options before 371, the default page from 431 (by id before
// 701) and the welcome zones from 443.
QByteArray oldPageSet(uint16_t version, quint8 defaultTemplate, quint32 defaultId, quint8 zoneAMode,
                      bool withWelcomeEntry)
{
    return lx_objects_test::binaryBytes([=](OutStream& out) {
        // Writes one page list for the requested version. The options passed in are silently left
        // out below 371, so callers can use the same arguments for old and new streams.
        auto pageList = [&](const std::vector<std::pair<quint8, quint32>>& pages) {
            out.openTag(6, true);
            out << quint32(pages.size());
            for (const auto& [pageTemplate, options] : pages) {
                out << pageTemplate;
                if (version >= 371)
                    out << options;
            }
            out.closeTag(6);
        };
        out.openTag(8, true);
        // Both entries carry id 7 but different pages, {0, 1} and {1, 1}. The reader has to keep
        // one of them, and the differing templates show which.
        out << quint32(2);
        for (int i = 0; i < 2; ++i) {
            if (version >= 698)
                out << quint8(0);
            out << quint32(7);
            pageList({{quint8(i), 1}});
        }
        out.closeTag(8);
        if (withWelcomeEntry)
            pageList({{Touch::Tags, 0}, {Touch::Welcome, 2}});
        else
            pageList({{Touch::Tags, 0}});
        // Streams before 433 hold an extra list of ids after the project pages, under the same tag
        // number 6. The reader must consume it, or the fields behind it would be read from the
        // wrong position.
        if (version < 433) {
            out.openTag(6, true);
            out << quint32(1) << quint32(5);
            out.closeTag(6);
        }
        // A stream before 701 stores a bare id without a kind; later ones store an optional
        // target, written here as absent.
        if (version >= 431) {
            out.openTag(550, true);
            out << defaultTemplate;
            if (version >= 701) {
                out.openTag(37, true);
                out << false;
                out.closeTag(37);
            } else {
                out << defaultId;
            }
            out.closeTag(550);
        }
        if (version >= 443) {
            out.openTag(554, true);
            out.openTag(555, true);
            // Zone A always gets the text Hello, whatever its mode, so the test can tell streamed
            // data from data that the reader puts in itself.
            out << zoneAMode << QVariant(QStringLiteral("Hello"));
            out.closeTag(555);
            out.openTag(555, true);
            out << quint8(0) << QVariant();
            out.closeTag(555);
            out.closeTag(554);
        }
    });
}

TEST(TouchStation, OlderPageSets)
{
    const PageSet defaults;
    struct Row
    {
        uint16_t version;
        quint8 defaultTemplate;
        quint32 defaultId;
        quint8 zoneAMode;
        bool withWelcome;
        std::optional<Touch::FixturePageKey> target;
        std::size_t projectPageCount;
        uint8_t expectedZoneA;
        const char* what;
    };
    // The rows sit around the versions where reading changes. Without a Welcome entry, 441 yields
    // Tags plus an added Welcome page, so 2 pages, while 442 yields 1. With zone A mode 0, 450
    // turns it into TextAndTime and 464 leaves it at Nothing. An old id becomes a target only with
    // a fixture template and a real id: template 1 with id 7 gives {0, 7}, template 201 with id 7
    // gives none.
    const Row rows[] = {
        {500, 1, 7, 0, true, Touch::FixturePageKey{0, 7}, 2, Touch::Nothing, "id 7 with a fixture template"},
        {500, 201, 7, 1, true, std::nullopt, 2, Touch::Text, "id 7 with a project template: no target"},
        {500, 1, 0xFFFFFFFF, 1, true, std::nullopt, 2, Touch::Text, "no id: no target"},
        {442, 1, 0xFFFFFFFF, 0, false, std::nullopt, 1, Touch::TextAndTime, "442: zones keep their defaults"},
        {441, 1, 0xFFFFFFFF, 0, false, std::nullopt, 2, Touch::TextAndTime, "441: a Welcome page is appended"},
        {450, 1, 0xFFFFFFFF, 0, true, std::nullopt, 2, Touch::TextAndTime, "450: an empty zone A says Welcome"},
        {464, 1, 0xFFFFFFFF, 0, true, std::nullopt, 2, Touch::Nothing, "464: an empty zone A stays empty"},
        {430, 1, 0, 0, false, std::nullopt, 2, Touch::TextAndTime, "430: no default page, dropped id list"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const PageSet read = readBody<PageSet>(
            oldPageSet(row.version, row.defaultTemplate, row.defaultId, row.zoneAMode, row.withWelcome), row.version);
        EXPECT_EQ(read.defaultPage.target, row.target);
        EXPECT_EQ(read.projectPages.size(), row.projectPageCount);
        EXPECT_EQ(read.welcome.zoneA.mode, row.expectedZoneA);
        // For version 450 the stream says Hello, so finding Welcome proves that the text was
        // replaced along with the mode. Before 443 there are no zones in the stream and the
        // default text stays.
        if (row.version < 443 || row.expectedZoneA == Touch::TextAndTime) {
            EXPECT_EQ(read.welcome.zoneA.data, QVariant(QStringLiteral("Welcome")));
        }
        // ASSERT, because begin() is dereferenced next and must not be used on an empty map.
        ASSERT_EQ(read.fixturePages.size(), 1u) << "two entries of one id: the first stays";
        // The streams in these rows have no kind byte; the reader supplies kind 0.
        EXPECT_EQ(read.fixturePages.begin()->first, (Touch::FixturePageKey{0, 7}));
        EXPECT_EQ(read.fixturePages.begin()->second, (PageSet::PageList{{0, 1}}));
    }

    // Before 371 the pages of the stream are emptied (and the Welcome page then added).
    const PageSet v370 = readBody<PageSet>(oldPageSet(370, 0, 0, 0, true), 370);
    EXPECT_TRUE(v370.fixturePages.empty());
    // Tags was in the stream as well, so a list with Welcome alone shows that the old entries were
    // discarded before the page was added.
    EXPECT_EQ(v370.projectPages, (PageSet::PageList{{Touch::Welcome, 0}}));
}

// The station part as a stream before version 388 holds it: no screen size, no hardware
// type, two dropped values.
QByteArray oldStationPart()
{
    return lx_objects_test::binaryBytes([](OutStream& out) {
        writeFramedUserObjectId(out, UserObjectId(3, QStringLiteral("T")));
        Archive::writeFramed(out, SpaceLocation());
        out.openTag(450, true);
        out << QString() << QUuid() << quint8(0);
        out.closeTag(450);
        // The two dropped values stand after the model's closing tag, so they belong to the
        // station and not to the model.
        out << quint32(0) << quint64(0);
    });
}

// The touch-station part after the page sets, as a version-370 stream holds it.
TEST(TouchStation, Version370HasNoSkinTagSetOrTheme)
{
    // The station part must come first, since read() takes the touch part directly behind it. The
    // page set list has a count of 0, which keeps page set rules out of this test.
    const QByteArray bytes = oldStationPart() + lx_objects_test::binaryBytes([](OutStream& out) {
                                 out.openTag(7, true);
                                 out << quint32(0);
                                 out.closeTag(7);
                                 out << quint8(2);                 // default skin
                                 out << quint32(0);                // dropped before 382
                                 out.openTag(8, true);
                                 out << quint32(1) << quint32(4) << quint8(1);
                                 out.closeTag(8);
                                 out << false << quint32(0);       // dropped before 527
                                 // The last two numbers are the access code and its digit count:
                                 // 12 with 4 digits is read as 0012.
                                 out << quint8(1) << true << true << false << qint32(12) << qint32(4);
                             });
    TouchStation station;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, 370, [&](InStream& in) { station.read(in); }));
    // The stream has no field for the skin tag set or the theme, so the defaults of a new station
    // must remain.
    EXPECT_EQ(station.skinTagSet, 0xFFFFFFFFu);
    EXPECT_TRUE(station.theme.first.isNull());
    EXPECT_EQ(station.theme.second, 0xFFFFFFFFu);
    EXPECT_EQ(station.defaultSkin, 2);
    EXPECT_EQ(station.taggedSkins, (std::map<uint32_t, uint8_t>{{4, 1}}));
    EXPECT_EQ(station.deviceSettingA, 1);
    EXPECT_EQ(station.accessCode(), QStringLiteral("0012"));
    EXPECT_TRUE(station.allowsMobilePairing);
    EXPECT_EQ(station.visibleTagSets.size(), 0u);

    // Before 370 two more values follow the dropped pair.
    QByteArray v369 = bytes;
    // The fields behind the dropped pair take 1 + 3 + 4 + 4 = 12 bytes: one quint8, three bools
    // and two qint32. Counting 12 back from the end therefore lands right after the pair. A new
    // field at the end of the stream above would need this number changed.
    v369.insert(bytes.size() - 12, hex("0001" "02")); // after the pair dropped before 527
    TouchStation older;
    EXPECT_TRUE(lx_objects_test::readBinary(v369, 369, [&](InStream& in) { older.read(in); }));
    // If the three inserted bytes were not consumed, the later fields would shift and the code
    // would come out different.
    EXPECT_EQ(older.accessCode(), QStringLiteral("0012"));
}

} // namespace touch_station_test
