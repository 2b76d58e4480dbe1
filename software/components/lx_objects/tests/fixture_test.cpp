/*
 * Pins how a Fixture streams and what it computes. The first tests build byte streams by hand, one
 * for each stream version, and send them through readFixture, which supplies the context values
 * the read depends on and collects what old layouts leave over. Later tests calculate channel
 * offsets from a plain FixtureModel, without a project. The FixtureProject tests work on a scratch
 * project instead, where types and fixtures are created, changed and looked up by id through
 * committed edit contexts. The shared sample builders and the expected numbers belong together, so
 * changing a sample means changing the bytes and offsets that rely on it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtCore/QVariant>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/legacy_streamed_data.h"
#include "archive/typed_access.h"
#include "devices_test_support.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "scratch_project_database.h"

namespace fixture_test {

using devices_test::StreamBytes;

// Old layouts file their leftover data in the collector under this id, so the collector checks
// below look it up by the same value.
constexpr uint testObjectId = 17;

// Reads as a project load does: the ObjectId in context value 0 and, when given, the
// load's collector in context value 2. Every byte must be taken.
Fixture readFixture(const QByteArray& bytes, uint16_t version,
                    const std::shared_ptr<LegacyStreamedData>& collector = nullptr)
{
    Fixture fixture;
    // EXPECT is used since an ASSERT macro returns without a value and cannot stand in a function
    // that returns a Fixture. After a failure the partly read fixture is still returned and the
    // caller's checks run too.
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, version, [&](InStream& in) {
        // The context values have to be set before the read starts, as the fixture itself does not
        // yet know its id at that point.
        in.setContextValue(0, QVariant(testObjectId));
        if (collector)
            in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(collector));
        fixture.read(in);
    })) << "bytes left over at version " << version;
    return fixture;
}

// A fixture with every field away from its default.
Fixture sampleFixture()
{
    Fixture fixture;
    fixture.userId = UserObjectId(5, QStringLiteral("Wash"));
    fixture.fixtureType = 7;
    fixture.elementIds = {10, 11};
    fixture.visibleElementIds = {10};
    fixture.patchMap = {PatchMapEntry(0, 1), PatchMapEntry(1, 0)};
    fixture.maximumIntensity = 0x8000;
    // invertTilt is left at false between two true flags, so the three stream as 01 00 01 and a
    // mix-up with the middle flag shows in the bytes.
    fixture.invertPan = true;
    fixture.swapPanTilt = true;
    fixture.dimmerCurve = 2;
    // Eight different bytes, so that a wrong byte or word order cannot go unnoticed.
    fixture.rdmUids = {0x0102030405060708};
    // A value other than NOT_DALI is what makes the writer add daliProperties to the stream.
    fixture.daliColourType = 2;
    fixture.daliProperties.minLevel = 10;
    fixture.effectOrder = 4;
    return fixture;
}

TEST(Fixture, WritesItsFieldsInStreamOrder)
{
    // Numbers are big-endian and a frame starts with its 16-bit tag, so 441 appears as 01b9. A
    // string carries its length in bytes, not characters: the four UTF-16 characters of "Wash"
    // give 8. A vector is tag 6, a 32-bit count and then its entries.
    const QByteArray expected = QByteArray::fromHex(
        "01b9" "00000005" "00000008" "0057006100730068" // userId framed by 441: 5, "Wash"
        "00000007"                                       // fixtureType
        "0006" "00000002" "0000000a" "0000000b"          // elementIds
        "0006" "00000001" "0000000a"                     // visibleElementIds
        "0006" "00000002" "007c" "00" "0001" "007c" "01" "0000" // patchMap, entries framed by 124
        "00008000"                                       // maximumIntensity: one half
        "01" "00" "01"                                   // invertPan, invertTilt, swapPanTilt
        "0002"                                           // dimmerCurve
        "0006" "00000001" "0102030405060708"             // rdmUids
        "02"                                             // daliColourType
        "00c7" "0a" "fe" "01" "ff" "00" "07" "00" "00"   // daliProperties framed by 199 ...
        "000009c4" "00001b58"                            // ... 2500 K and 7000 K
        "00000004");                                     // effectOrder
    const Fixture fixture = sampleFixture();
    EXPECT_EQ(devices_test::bytesOf(fixture), expected);

    const Fixture read = readFixture(expected, currentStreamVersion);
    // Writing the fixture that was read compares its streamed fields in one step. The direct
    // comparisons after it do not depend on the writer.
    EXPECT_EQ(devices_test::bytesOf(read), expected);
    EXPECT_EQ(read.userId, fixture.userId);
    EXPECT_EQ(read.rdmUids, fixture.rdmUids);
    EXPECT_EQ(read.daliProperties, fixture.daliProperties);
    EXPECT_EQ(read.effectOrder, 4);
}

TEST(Fixture, TextStreamCopiesEveryField)
{
    const Fixture fixture = sampleFixture();
    QString text;
    const Fixture copy = devices_test::textCopy(fixture, &text);
    // The copy is compared through its binary form, so a field lost in the text form shows up as
    // differing bytes.
    EXPECT_EQ(devices_test::bytesOf(copy), devices_test::bytesOf(fixture));
    EXPECT_TRUE(text.contains(QStringLiteral("<Fixture>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<DaliFixtureProperties>")));
}

TEST(Fixture, OnlyFixturesOfTheDaliClassWriteDaliProperties)
{
    Fixture fixture = sampleFixture();
    fixture.daliColourType = Fixture::NOT_DALI;
    // Both values differ from the defaults (254 and false), and minLevel is 10 from the sample. If
    // the properties were streamed after all, the read below would bring these values back instead
    // of the defaults.
    fixture.daliProperties.maxLevel = 100;
    fixture.daliProperties.prolongEnabled = true;
    const QByteArray bytes = devices_test::bytesOf(fixture);
    // The colour-type byte is followed directly by effectOrder.
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("ff" "00000004")));

    const Fixture read = readFixture(bytes, currentStreamVersion);
    const DaliFixtureProperties& dali = read.daliProperties;
    // With no properties in the stream the new fixture keeps its own defaults. They are also the
    // values a default DALI fixture writes, so changing one alters the expected bytes of the
    // stream order test.
    EXPECT_EQ(dali.minLevel, 0);
    EXPECT_EQ(dali.maxLevel, 254);
    EXPECT_EQ(dali.powerOnLevel, 1);
    EXPECT_EQ(dali.failureLevel, 255);
    EXPECT_EQ(dali.fadeTime, 0);
    EXPECT_EQ(dali.fadeRate, 7);
    EXPECT_EQ(dali.prolongTime, 0);
    EXPECT_FALSE(dali.prolongEnabled);
    EXPECT_EQ(dali.minColourTemperature, 2500u);
    EXPECT_EQ(dali.maxColourTemperature, 7000u);
}

// The DALI properties value in the layout of stream version v.
void appendDaliProperties(StreamBytes& bytes, uint16_t v)
{
    bytes.tag(199);
    // Versions before 364 put extra data first, which the read drops. From 166 it fits a count
    // byte followed by that many pairs of u32 and u8: 2 with two pairs here, 1 with one pair in
    // the version 361 test. Before 166 a single byte takes that place.
    if (v < 364) {
        bytes.u32(0xAABBCCDD);
        if (v >= 166)
            bytes.u8(2).u32(1).u8(2).u32(3).u8(4);
        else
            bytes.u8(9);
    }
    // In order: minLevel 10, maxLevel 200, powerOnLevel 20, failureLevel 30, fadeTime 4, fadeRate
    // 5, prolongTime 6 and prolongEnabled. This part is the same in each version built here.
    bytes.u8(10).u8(200).u8(20).u8(30).u8(4).u8(5).u8(6).boolean(true);
    // Earlier streams end before the colour temperatures, and the fixture read from them keeps
    // 2500 and 7000.
    if (v >= 681)
        bytes.u32(3000).u32(6000);
}

// sampleFixture as a stream of version v (62 and later) holds it, by the stream rules of
// each version.
QByteArray sampleStream(uint16_t v)
{
    const Fixture f = sampleFixture();
    StreamBytes bytes;
    // From 300 the user id is framed and its number has 32 bits. Before that it is a bare 16-bit
    // number followed by the name.
    if (v >= 300)
        bytes.tag(441).u32(5).string(f.userId.name());
    else
        bytes.u16(5).string(f.userId.name());
    bytes.u32(7);
    bytes.tag(6).u32(2).u32(10).u32(11);
    bytes.tag(6).u32(1).u32(10);
    bytes.tag(6).u32(2).tag(124).u8(0).u16(1).tag(124).u8(1).u16(0);
    // Versions 300 to 503 hold one more 32-bit value, which no field receives. Leaving it out here
    // would shift everything after it by four bytes.
    if (v >= 300 && v <= 503)
        bytes.u32(0x12345678);
    bytes.u32(0x8000).boolean(true).boolean(false).boolean(true).u16(2);
    // The 64-bit uid is put together from its high and low words, high word first, which gives
    // 0x0102030405060708.
    if (v >= 583)
        bytes.tag(6).u32(1).u32(0x01020304).u32(0x05060708);
    // Before 380 there is only a yes or no for the DALI class; from 380 the colour type takes its
    // place. The sample is of that class, so the properties follow in both cases.
    if (v < 380) {
        bytes.boolean(true);
        appendDaliProperties(bytes, v);
    } else {
        bytes.u8(2);
        appendDaliProperties(bytes, v);
    }
    if (v >= 300)
        bytes.u32(4);
    return bytes;
}

TEST(Fixture, ReadsEveryLayoutSinceVersion62)
{
    // Mostly pairs on both sides of a layout change: 165 and 166 differ in the leading DALI data,
    // 299 and 300 in the user id, the extra value and effectOrder. For 790 and 791 sampleStream
    // gives the same bytes, so both must read alike.
    const uint16_t versions[] = {62, 165, 166, 299, 300, 363, 364, 379, 380, 503, 504, 582, 583, 680, 681, 790, 791};
    for (const uint16_t v : versions) {
        SCOPED_TRACE(v);
        // A new collector for each version keeps the marks of one read from showing up in the
        // checks of the next.
        const auto collector = std::make_shared<LegacyStreamedData>();
        const Fixture read = readFixture(sampleStream(v), v, collector);
        EXPECT_EQ(read.userId, UserObjectId(5, QStringLiteral("Wash")));
        EXPECT_EQ(read.fixtureType, 7u);
        EXPECT_EQ(read.elementIds, (std::vector<Archive::ObjectId>{10, 11}));
        EXPECT_EQ(read.visibleElementIds, (std::vector<Archive::ObjectId>{10}));
        EXPECT_EQ(read.patchMap, (std::vector<PatchMapEntry>{PatchMapEntry(0, 1), PatchMapEntry(1, 0)}));
        EXPECT_EQ(read.maximumIntensity, 0x8000u);
        EXPECT_TRUE(read.invertPan);
        EXPECT_FALSE(read.invertTilt);
        EXPECT_TRUE(read.swapPanTilt);
        EXPECT_EQ(read.dimmerCurve, 2);
        EXPECT_EQ(read.rdmUids, v >= 583 ? std::vector<uint64_t>{0x0102030405060708} : std::vector<uint64_t>{});
        // Before 380 a fixture of the DALI class is only marked, its colour type unknown.
        EXPECT_EQ(read.daliColourType, v >= 380 ? 2 : 255);
        EXPECT_EQ(read.daliProperties.maxLevel, 200);
        EXPECT_EQ(read.daliProperties.prolongTime, 6);
        EXPECT_TRUE(read.daliProperties.prolongEnabled);
        EXPECT_EQ(read.daliProperties.minColourTemperature, v >= 681 ? 3000u : 2500u);
        EXPECT_EQ(read.daliProperties.maxColourTemperature, v >= 681 ? 6000u : 7000u);
        // effectOrder joins the stream at 300, and -1 is what an older fixture keeps.
        EXPECT_EQ(read.effectOrder, v >= 300 ? 4 : -1);

        const FixtureLegacySection* section = collector->findSection<FixtureLegacySection>();
        if (v < 380) {
            // Must be an ASSERT, because the next line dereferences the section. From 380 the read
            // is expected not to create the section at all, so findSection gives null.
            ASSERT_NE(section, nullptr);
            EXPECT_EQ(section->daliFixtures, std::set<Archive::ObjectId>{testObjectId});
        } else {
            EXPECT_EQ(section, nullptr);
        }
    }
}

// Version 361 falls into several ranges at once: the framed user id, the dropped 32-bit value, the
// bool in place of a colour type, and the leading DALI data without colour temperatures. If the
// properties were read twice or not at all, effectOrder would come from the wrong bytes.
TEST(Fixture, Version361DaliFixtureReadsOnePropertiesValueWithoutColourTemperatures)
{
    const uint16_t v = 361;
    StreamBytes bytes;
    bytes.tag(441).u32(1).string(QStringLiteral("D"));
    bytes.u32(0).tag(6).u32(0).tag(6).u32(0).tag(6).u32(0);
    bytes.u32(0xFFFF);                                  // dropped (300 to 503)
    bytes.u32(65536).boolean(false).boolean(false).boolean(false).u16(0);
    bytes.boolean(true);                                // of the DALI class
    bytes.tag(199).u32(0).u8(1).u32(0x11).u8(0x22);     // dropped leading data of 166 to 363
    bytes.u8(1).u8(254).u8(254).u8(0).u8(0).u8(7).u8(0).boolean(false);
    bytes.u32(0);                                       // effectOrder

    // The collector is optional: without one the marks have nowhere to go, but the same bytes must
    // still be taken and give the same fields.
    for (const bool withCollector : {true, false}) {
        SCOPED_TRACE(withCollector);
        const auto collector = withCollector ? std::make_shared<LegacyStreamedData>() : nullptr;
        const Fixture read = readFixture(bytes, v, collector);
        EXPECT_EQ(read.daliProperties.minLevel, 1);
        EXPECT_EQ(read.daliProperties.powerOnLevel, 254);
        EXPECT_EQ(read.daliProperties.failureLevel, 0);
        EXPECT_EQ(read.daliProperties.minColourTemperature, 2500u);
        EXPECT_EQ(read.effectOrder, 0);
    }
}

// Whether DALI properties follow is decided by the stream being read, not by marks already in the
// collector. A read that trusted the old mark would take the bytes of effectOrder for properties.
TEST(Fixture, MarksOfAnEarlierLoadDoNotChangeHowAStreamIsRead)
{
    // A collector kept from an earlier load of an old project still marks the fixture.
    const auto collector = std::make_shared<LegacyStreamedData>();
    collector->section<FixtureLegacySection>().daliFixtures.insert(testObjectId);

    Fixture plain = sampleFixture();
    plain.daliColourType = Fixture::NOT_DALI;
    const Fixture read = readFixture(devices_test::bytesOf(plain), currentStreamVersion, collector);
    EXPECT_EQ(read.effectOrder, 4);

    StreamBytes old;
    // User id, type and three empty vectors, then the 32-bit value that versions 300 to 503 drop.
    old.tag(441).u32(1).string(QString()).u32(0).tag(6).u32(0).tag(6).u32(0).tag(6).u32(0).u32(0);
    // The false near the end says the fixture is not of the DALI class, so at version 370
    // effectOrder 3 comes directly after it.
    old.u32(65536).boolean(false).boolean(false).boolean(false).u16(0).boolean(false).u32(3);
    EXPECT_EQ(readFixture(old, 370, collector).effectOrder, 3);
}

// Before 62 a fixture carries its type's data inside its own stream instead of an id of a type.
// The Fixture has no place for most of it, so the read puts the header, the patch-group names and
// the DALI mark into the collector under the fixture's object id.
TEST(Fixture, OldLayoutsBefore62LeaveTheirTypeDataInTheCollector)
{
    const uint16_t v = 61;
    StreamBytes bytes;
    // 65535 is the largest number the 16-bit form can hold and must come through unchanged.
    bytes.u16(65535).string(QStringLiteral("Old"));     // number and name, unframed
    // The embedded fixture-type header framed by 121, in its version 61 layout.
    bytes.tag(121).u16(3).u16(4);                       // legacy key
    bytes.u16(0).u16(0).u8(0);                          // one RDM key
    bytes.hex("0123456789abcdef0123456789abcdef");      // uuid
    bytes.string(QStringLiteral("Dali Dimmer"));
    bytes.u8(9).u8(1).u16(4).u16(5);                    // class dali, shape, size in millimetres
    bytes.tag(6).u32(0);                                // geometry
    bytes.u32(0).u32(0).u8(5).u16(1).u16(2);            // extra value, dimmer curve 5, ...
    bytes.tag(6).u32(1).u32(40);                        // elementIds
    bytes.tag(6).u32(1).u32(40);                        // visibleElementIds
    bytes.tag(8).u32(1).u32(0).string(QStringLiteral("Main")); // patch-group names
    bytes.tag(6).u32(0);                                // patchMap
    bytes.u32(65536).boolean(true);                     // maximumIntensity, swapPanTilt
    // The bool is false, yet properties follow, because the dali class in the embedded header has
    // already marked this fixture. Here the mark comes from the same stream, unlike in the test
    // above.
    bytes.boolean(false);                               // the bool before 380: marked already
    bytes.tag(199).u32(0).u8(0);                        // properties of a marked fixture, before 166
    bytes.u8(3).u8(250).u8(100).u8(255).u8(0).u8(7).u8(0).boolean(false);

    const auto collector = std::make_shared<LegacyStreamedData>();
    const Fixture read = readFixture(bytes, v, collector);
    EXPECT_EQ(read.userId, UserObjectId(65535, QStringLiteral("Old")));
    // There is no type object to refer to yet, so the reference stays invalid. The dimmer curve is
    // different: it stands in the header but ends up in the fixture itself.
    EXPECT_EQ(read.fixtureType, Archive::INVALID_OBJECT);
    EXPECT_EQ(read.dimmerCurve, 5);
    EXPECT_TRUE(read.swapPanTilt);
    EXPECT_EQ(read.daliProperties.minLevel, 3);
    EXPECT_EQ(read.daliProperties.maxLevel, 250);
    EXPECT_EQ(read.effectOrder, -1);

    const FixtureLegacySection* section = collector->findSection<FixtureLegacySection>();
    // Both ASSERTs guard what follows: the section is dereferenced, and at() throws for an id that
    // is not in the map.
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->fixtureHeaders.count(testObjectId), 1u);
    EXPECT_EQ(section->fixtureHeaders.at(testObjectId).name, QStringLiteral("Dali Dimmer"));
    // The width is stored as 4 and expected as 40, so the read scales it by ten.
    EXPECT_EQ(section->fixtureHeaders.at(testObjectId).elementWidth, 40);
    EXPECT_EQ(section->patchGroupNames.at(testObjectId), (std::map<uint32_t, QString>{{0, QStringLiteral("Main")}}));
    EXPECT_EQ(section->daliFixtures, std::set<Archive::ObjectId>{testObjectId});
}

TEST(Fixture, RdmUidsStayAscendingWithoutDuplicates)
{
    Fixture fixture;
    // The list grows as 30, then 10 30, then 10 20 30. The second 10 and the second 30 change
    // nothing.
    for (const uint64_t uid : {30u, 10u, 20u, 10u, 30u})
        fixture.addRdmUid(uid);
    EXPECT_EQ(fixture.rdmUids, (std::vector<uint64_t>{10, 20, 30}));
    EXPECT_TRUE(fixture.hasRdmUid(20));
    fixture.removeRdmUid(20);
    // Removing a uid that is not in the list has no effect.
    fixture.removeRdmUid(99);
    EXPECT_EQ(fixture.rdmUids, (std::vector<uint64_t>{10, 30}));
    EXPECT_FALSE(fixture.hasRdmUid(20));
}

// Each patch point is a patch group and the number of channels the element uses in it, so {{0, 4},
// {1, 1}} means four channels in group 0 and one in group 1.
FixtureModelElement typeElement(std::vector<PatchPointData> points, uint16_t flags = 0,
                                std::vector<ConstChanInfo> constants = {})
{
    FixtureModelElement element;
    element.patchPoints = std::move(points);
    element.flags = flags;
    element.constantChannels = std::move(constants);
    return element;
}

// Three elements: 3 channels of group 0 (one of them constant), 2 of group 0, and a hidden
// one with 4 of group 0 and 1 of group 1.
FixtureModel washType()
{
    FixtureModel type;
    type.spec.name = QStringLiteral("Wash");
    // The legacy flag adds " (Legacy)" to the default name of fixtures made from this type, which
    // the naming tests rely on.
    type.spec.legacy = true;
    type.spec.dimmerCurve = 3;
    type.spec.modelClass = ModelClassLed;
    // The constant channel lies within the first element's three channels and does not reduce
    // them, so the second element starts at 3.
    type.elements = {typeElement({{0, 3}}, 0, {ConstChanInfo(2, 255)}), typeElement({{0, 2}}),
                     typeElement({{0, 4}, {1, 1}}, FixtureModelElement::Hidden)};
    return type;
}

// An element's offset is the sum of the channels that earlier elements use in the same group. An
// empty patch map takes the order of the elements, otherwise the map sets the order.
TEST(Fixture, ChannelOffsetsFollowElementOrderOrThePatchMap)
{
    const FixtureModel type = washType();
    Fixture fixture;
    // Ids and type elements are matched by position: 100 uses the first element of washType, 102
    // the hidden third.
    fixture.elementIds = {100, 101, 102};

    struct Row
    {
        const char* what;
        std::vector<PatchMapEntry> patchMap;
        Archive::ObjectId element;
        int32_t group;
        int offset;
    };
    // Entry i gives element i its place in the patch order, not the other way round. Element 101
    // comes first with 2 channels, then 102 with 4, then 100, so the group 0 offsets are 0, 2 and
    // 6.
    const std::vector<PatchMapEntry> reordered = {PatchMapEntry(0, 2), PatchMapEntry(0, 0), PatchMapEntry(0, 1)};
    const Row rows[] = {
        {"first element", {}, 100, 0, 0},
        {"constant channels count", {}, 101, 0, 3},
        {"third element in group 0", {}, 102, 0, 5},
        {"no earlier channels of group 1", {}, 102, 1, 0},
        {"not an element of the fixture", {}, 999, 0, -1},
        {"last in patch order", reordered, 100, 0, 6},
        {"first in patch order", reordered, 101, 0, 0},
        {"second in patch order", reordered, 102, 0, 2},
        {"group 1 of an earlier element", reordered, 100, 1, 1},
    };
    for (const Row& row : rows) {
        fixture.patchMap = row.patchMap;
        EXPECT_EQ(fixture.elementChannelOffset(row.element, row.group, &type), row.offset) << row.what;
    }
    EXPECT_EQ(fixture.elementPosition(102), 2);
    EXPECT_EQ(fixture.elementPosition(5), -1);
    // Without a type there are no channel counts to add up, so a known element gets 0. The -1 is
    // kept for an element that does not belong to the fixture.
    EXPECT_EQ(fixture.elementChannelOffset(101, 0, nullptr), 0);
}

// Gives each test its own scratch project. The helpers each open an edit context and commit it
// before returning, so the tests see committed objects, and a test with edits of its own opens its
// context separately.
class FixtureProject : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    Archive::ObjectId addType(const FixtureModel& model)
    {
        Archive::EditContext context(m_scratch.id());
        auto type = Archive::create<FixtureModel>(m_scratch.id());
        *type = model;
        context.commit();
        return type->objectId();
    }

    // A new fixture of the type, committed, named `name` afterwards when given.
    Archive::ObjectId addFixture(Archive::ObjectId typeId, const QString* name = nullptr)
    {
        // The name is a pointer so that an empty name differs from no name at all. It is set after
        // initFromFixtureType, which fills in the default name and would otherwise replace it.
        Archive::EditContext context(m_scratch.id());
        auto fixture = Archive::create<Fixture>(m_scratch.id());
        fixture->initFromFixtureType(typeId, m_scratch.id());
        if (name)
            fixture->userId.setName(*name);
        context.commit();
        return fixture->objectId();
    }

    // Looks the fixture up on each call, so tests call it again after a change instead of keeping
    // an earlier pointer.
    Archive::ConstObjectPtr<Fixture> fixture(Archive::ObjectId id) { return Archive::get<Fixture>(id, m_scratch.id()); }

    void changeType(Archive::ObjectId fixtureId, Archive::ObjectId typeId)
    {
        Archive::EditContext context(m_scratch.id());
        Archive::edit<Fixture>(fixtureId, m_scratch.id())->changeFixtureType(typeId, m_scratch.id());
        context.commit();
    }
};

// The counterpart of washType for type changes: another name, dimmer curve, class and patch group,
// a patch map of its own and only one element. Each of these can therefore be seen to change or to
// stay.
FixtureModel spotType()
{
    FixtureModel type;
    type.spec.name = QStringLiteral("Spot");
    type.spec.dimmerCurve = 1;
    type.spec.modelClass = ModelClassKvessa;
    type.elements = {typeElement({{2, 6}})};
    type.patchMap = {PatchMapEntry(2, 0)};
    return type;
}

// Of the DALI class with colour temperature: colour type 2.
FixtureModel daliType()
{
    FixtureModel type;
    type.spec.name = QStringLiteral("Tunable");
    type.spec.modelClass = ModelClassDali;
    FixtureModelElement element = typeElement({{0, 2}});
    // The presence of the parameter is enough, its default value does not matter.
    element.parameters[FixtureModelElement::ColourTemperature] = Parameter();
    type.elements = {element};
    return type;
}

TEST_F(FixtureProject, CreationMakesOneElementPerTypeElement)
{
    const Archive::ObjectId typeId = addType(washType());
    const Archive::ObjectId fixtureId = addFixture(typeId);
    const auto created = fixture(fixtureId);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->fixtureType, typeId);
    EXPECT_EQ(created->userId.name(), QStringLiteral("Wash (Legacy)"));
    EXPECT_EQ(created->dimmerCurve, 3);
    EXPECT_EQ(created->daliColourType, Fixture::NOT_DALI);
    EXPECT_EQ(created->makeKey(), FixOrGroupKey::fixture(uint16_t(fixtureId)));

    // Stops the test here if the count is wrong, since the lines below index the vector.
    ASSERT_EQ(created->elementIds.size(), 3u);
    // The third element is hidden: it gets an object like the others but is left out of the
    // visible list.
    EXPECT_EQ(created->visibleElementIds,
              (std::vector<Archive::ObjectId>{created->elementIds[0], created->elementIds[1]}));
    for (uint32_t index = 0; index < 3; ++index) {
        const auto element = Archive::get<FixtureElement>(created->elementIds[index], m_scratch.id());
        ASSERT_TRUE(element) << index;
        EXPECT_EQ(element->fixtureId(), fixtureId);
        EXPECT_EQ(element->elementIndex(), index);
    }
    // The first two elements use 3 and 2 channels of group 0, so the third starts at 5 although it
    // is hidden.
    EXPECT_EQ(created->elementChannelOffset(created->elementIds[2], 0, m_scratch.id()), 5);
    EXPECT_EQ(created->patchGroupIds(m_scratch.id()), (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(created->isKvessaType(m_scratch.id()));
}

TEST_F(FixtureProject, KeyFollowsTheDaliClassOfTheType)
{
    const Archive::ObjectId daliId = addType(daliType());
    const Archive::ObjectId washId = addType(washType());
    const Archive::ObjectId fixtureId = addFixture(daliId);
    EXPECT_EQ(fixture(fixtureId)->daliColourType, 2);
    EXPECT_EQ(fixture(fixtureId)->makeKey(), FixOrGroupKey::daliFixture(uint16_t(fixtureId), 2));
    // The colour type is part of the key itself, so a change of type that alters it also alters
    // the fixture's key.
    EXPECT_EQ(fixture(fixtureId)->makeKey().byte(3), 2);

    changeType(fixtureId, washId);
    EXPECT_EQ(fixture(fixtureId)->daliColourType, Fixture::NOT_DALI);
    EXPECT_EQ(fixture(fixtureId)->makeKey().kind(), FixOrGroupKey::Kind::Fixture);
}

// A name is replaced only if it is empty or equals the default name of the old type. Anything else
// counts as chosen by the user and survives the change.
TEST_F(FixtureProject, DefaultNamesFollowTheTypeAndUserNamesStay)
{
    const Archive::ObjectId washId = addType(washType());
    const Archive::ObjectId spotId = addType(spotType());
    struct Row
    {
        QString name;
        QString afterChange;
    };
    const Row rows[] = {
        {QStringLiteral("Wash (Legacy)"), QStringLiteral("Spot")},
        {QString(), QStringLiteral("Spot")},
        {QStringLiteral("Mine"), QStringLiteral("Mine")},
        // Not the default name of a legacy type.
        {QStringLiteral("Wash"), QStringLiteral("Wash")},
    };
    for (const Row& row : rows) {
        const Archive::ObjectId fixtureId = addFixture(washId, &row.name);
        changeType(fixtureId, spotId);
        EXPECT_EQ(fixture(fixtureId)->userId.name(), row.afterChange) << row.name.toStdString();
    }
}

TEST_F(FixtureProject, ChangingTypeTakesItsSettingsAndClearsSlotLabels)
{
    const Archive::ObjectId washId = addType(washType());
    const Archive::ObjectId spotId = addType(spotType());
    const Archive::ObjectId fixtureId = addFixture(washId);
    // Kept from before the change, to show that the same element objects are still in use
    // afterwards.
    const std::vector<Archive::ObjectId> elements = fixture(fixtureId)->elementIds;
    {
        // Committed before changeType opens its own context, so the label is part of the stored
        // element when the type changes.
        Archive::EditContext context(m_scratch.id());
        Archive::edit<FixtureElement>(elements[1], m_scratch.id())->setRangeLabelOverride(11, 2, QStringLiteral("Red"));
        context.commit();
    }

    changeType(fixtureId, spotId);
    const auto changed = fixture(fixtureId);
    EXPECT_EQ(changed->fixtureType, spotId);
    EXPECT_EQ(changed->dimmerCurve, 1);
    EXPECT_EQ(changed->patchMap, (std::vector<PatchMapEntry>{PatchMapEntry(2, 0)}));
    // The elements stay as they were, without their labels.
    EXPECT_EQ(changed->elementIds, elements);
    EXPECT_TRUE(Archive::get<FixtureElement>(elements[1], m_scratch.id())->allRangeLabelOverrides().empty());
    // spotType has one element while the fixture keeps its three: a type change neither creates
    // nor deletes element objects.
    EXPECT_EQ(Archive::objectCount(FixtureElement::ARRAY_ID, m_scratch.id()), 3);
    EXPECT_TRUE(changed->isKvessaType(m_scratch.id()));
    EXPECT_EQ(changed->patchGroupIds(m_scratch.id()), (std::vector<int32_t>{2}));
}

// While an edit is open, elementChannelOffset still counts with the stored type and
// currentElementChannelOffset with the edited one. The second element grows from 2 to 7 channels,
// so the third starts at 3 + 2 = 5 or at 3 + 7 = 10.
TEST_F(FixtureProject, ChannelOffsetsReadTheStoredOrTheCurrentType)
{
    const Archive::ObjectId typeId = addType(washType());
    const Archive::ObjectId fixtureId = addFixture(typeId);
    const auto stored = fixture(fixtureId);
    const Archive::ObjectId third = stored->elementIds[2];

    Archive::EditContext context(m_scratch.id());
    Archive::edit<FixtureModel>(typeId, m_scratch.id())->elements[1].patchPoints[0].channels = 7;
    EXPECT_EQ(stored->elementChannelOffset(third, 0, m_scratch.id()), 5);
    EXPECT_EQ(stored->currentElementChannelOffset(third, 0, m_scratch.id()), 10);
    // Drops the edit. The two checks have to come before this, as the stored and the current type
    // differ only while the context is open.
    context.abort();
}

TEST_F(FixtureProject, AMissingTypeHasNoPatchGroups)
{
    Fixture orphan;
    // No type has been added to this project, so the id leads nowhere. The queries answer with an
    // empty list and false instead of failing.
    orphan.fixtureType = 33;
    EXPECT_TRUE(orphan.patchGroupIds(m_scratch.id()).empty());
    EXPECT_FALSE(orphan.isKvessaType(m_scratch.id()));
}

} // namespace fixture_test
