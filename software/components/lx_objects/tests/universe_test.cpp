#include <memory>

#include <gtest/gtest.h>

#include "lx_objects_test_support.h"
#include "output/universe.h"
#include "stream/stream_containers.h"

namespace universe_test {

using Kind = UniverseAddress::Kind;

// Every field, so that a copy or a stream can be compared as a whole.
void expectSameUniverse(const Universe& actual, const Universe& expected)
{
    EXPECT_EQ(actual.ownerValue(), expected.ownerValue());
    EXPECT_EQ(actual.address(), expected.address());
    EXPECT_EQ(actual.protocolByte(), expected.protocolByte());
    EXPECT_EQ(actual.channelBytes(), expected.channelBytes());
    EXPECT_EQ(actual.channelMode(), expected.channelMode());
    EXPECT_EQ(actual.idSet(), expected.idSet());
    EXPECT_EQ(actual.patch(), expected.patch());
    EXPECT_EQ(actual.zmvPatch(), expected.zmvPatch());
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QByteArray emptySet()
{
    return hex("0009" "00000000");
}

// The 512 channel bytes as an array value, all 255 but the ones given.
QByteArray channelArray(std::initializer_list<std::pair<int, uint8_t>> changed = {})
{
    QByteArray bytes(512, char(0xFF));
    for (const auto& [channel, value] : changed)
        bytes[channel] = char(value);
    return hex("0022" "00000200") + bytes;
}

Universe readUniverse(const QByteArray& bytes, uint16_t version)
{
    Universe universe;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, version, [&](InStream& in) { universe.read(in); }))
        << "bytes left over at version " << version;
    return universe;
}

TEST(Universe, ConstructionTakesTheDefaultsOfItsKind)
{
    const Universe artNet(0, UniverseAddress(Kind::ArtNet, 1));
    EXPECT_EQ(artNet.objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(artNet.protocolByte(), 0);

    const Universe sacn(0xFFFFFFFF, UniverseAddress(Kind::Sacn, 0));
    EXPECT_EQ(sacn.ownerValue(), 0xFFFFFFFFu);
    EXPECT_EQ(sacn.protocolByte(), 100);
    EXPECT_EQ(sacn.channelMode(), 3);
    for (uint8_t byte : sacn.channelBytes())
        ASSERT_EQ(byte, 255);
    EXPECT_TRUE(sacn.idSet().empty());
    EXPECT_TRUE(sacn.patch().empty());
    EXPECT_TRUE(sacn.zmvPatch().empty());
}

TEST(Universe, DisplayPortIsTheNumberUsersSee)
{
    struct Row
    {
        const char* what;
        UniverseAddress address;
        uint16_t shown;
    };
    const Row rows[] = {
        {"DMX outputs from 1", UniverseAddress(Kind::Dmx, 0), 1},
        {"Velloc universes from 1", UniverseAddress(Kind::Velloc, 9), 10},
        {"sACN value 0 is port 1", UniverseAddress(Kind::Sacn, 0), 1},
        {"Art-Net from 0", UniverseAddress(Kind::ArtNet, 0), 0},
        {"KiNET ports from 1", UniverseAddress(Kind::Kinet, 5, 0), 1},
        {"WYK DMX ports from 1", UniverseAddress(Kind::WykDmx, 5, 19), 20},
        {"WYK SDI ports from 1", UniverseAddress(Kind::WykSdi, 5, 2), 3},
        {"KUV DMX shows its value", UniverseAddress(Kind::KuvDmx, 0x10007), 7},
        {"DVI unchanged", UniverseAddress(Kind::Dvi, 4), 4},
        {"kVessa Quibbet unchanged", UniverseAddress(Kind::KVessaQuibbet, 2), 2},
        {"unknown kind unchanged", UniverseAddress(4096, 6), 6},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Universe(0, row.address).displayPort(), row.shown) << row.what;
}

TEST(Universe, OnlySacnUniversesKeepChannelBytes)
{
    Universe sacn(0, UniverseAddress(Kind::Sacn, 3));
    sacn.setChannelByte(0, 1);
    sacn.setChannelByte(511, 2);
    sacn.setChannelByte(512, 3);
    sacn.setChannelByte(-1, 4);
    EXPECT_EQ(sacn.channelBytes()[0], 1);
    EXPECT_EQ(sacn.channelBytes()[511], 2);
    EXPECT_EQ(sacn.channelBytes()[1], 255);

    Universe artNet(0, UniverseAddress(Kind::ArtNet, 3));
    const auto before = artNet.channelBytes();
    artNet.setChannelByte(0, 1);
    EXPECT_EQ(artNet.channelBytes(), before);
}

TEST(PatchRecord, DefaultsAndOrder)
{
    EXPECT_EQ(PatchRecord(), PatchRecord(0xFFFFFFFF, 256, 0, 1));
    EXPECT_EQ(ZmvPatchRecord(), ZmvPatchRecord(0xFFFFFFFF, 256, 0, 1));

    // Fixture first, then start channel, patch group and count, all unsigned.
    const std::vector<PatchRecord> ordered = {
        {0, 5, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 2}, {0, 1, 1, 1}, {1, 0, 0, 1}, {0x7FFFFFFF, 0, 0, 1},
        {PatchRecord::NO_FIXTURE, 0, 0, 1},
    };
    for (size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_TRUE(ordered[i] < ordered[i + 1]) << i;
        EXPECT_FALSE(ordered[i + 1] < ordered[i]) << i;
    }

    // The ZMV order ignores the channel count: such records are one to a set.
    EXPECT_TRUE(ZmvPatchRecord(1, 9, 0, 1) < ZmvPatchRecord(1, 0, 1, 1));
    EXPECT_TRUE(ZmvPatchRecord(1, 0, 1, 1) < ZmvPatchRecord(1, 1, 1, 1));
    EXPECT_TRUE(ZmvPatchRecord(1, 0, 0, 1) < ZmvPatchRecord(0xFFFFFFFF, 0, 0, 1));
    EXPECT_FALSE(ZmvPatchRecord(1, 0, 0, 1) < ZmvPatchRecord(1, 0, 0, 9));
    EXPECT_FALSE(ZmvPatchRecord(1, 0, 0, 9) < ZmvPatchRecord(1, 0, 0, 1));
}

TEST(Universe, InsertsAndRemovesPatchRecords)
{
    Universe universe(0, UniverseAddress(Kind::Dmx, 0));
    universe.insertPatchRecord({7, 0, 10, 4});
    universe.insertPatchRecord({7, 0, 10, 4});
    universe.insertPatchRecord({3, 1, 0, 10});
    EXPECT_EQ(universe.patch(), (std::set<PatchRecord>{{3, 1, 0, 10}, {7, 0, 10, 4}}));

    universe.removePatchRecord({7, 0, 10, 5}); // absent: nothing
    EXPECT_EQ(universe.patch().size(), 2u);
    universe.removePatchRecord({7, 0, 10, 4});
    EXPECT_EQ(universe.patch(), (std::set<PatchRecord>{{3, 1, 0, 10}}));
}

TEST(Universe, ArtNetStreamForm)
{
    Universe universe(0, UniverseAddress(Kind::ArtNet, 273));
    universe.insertPatchRecord({7, 256, 16, 3});
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { universe.write(out); });
    EXPECT_EQ(bytes.toHex(), QByteArray("00000000"                      // ownerValue
                                        "00be" "00000004" "0111"        // address: kind 4, uint16 value
                                        "00"                            // protocolByte
                                        "0009" "00000000"               // idSet
                                        "0009" "00000001"               // patch: one record
                                        "01fe" "00000007" "00000100" "0010" "0003"
                                        "0009" "00000000"));            // zmvPatch
}

TEST(Universe, SacnStreamForm)
{
    Universe universe(0xFFFFFFFF, UniverseAddress(Kind::Sacn, 2));
    universe.setChannelByte(5, 0x42);
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { universe.write(out); });
    EXPECT_EQ(bytes, hex("ffffffff" "00be" "00000010" "0002" "64") + channelArray({{5, 0x42}}) + hex("03")
                         + emptySet() + emptySet() + emptySet());
}

TEST(Universe, OtherKindsStreamNoProtocolSettings)
{
    const Universe universe(0, UniverseAddress(Kind::KuvDmx, 0x20));
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { universe.write(out); });
    EXPECT_EQ(bytes, hex("00000000" "00be" "00000040" "00000020") + emptySet() + emptySet() + emptySet());
}

// A universe of each kind with every set filled, as only a stream can fill the ZMV set.
Universe filledUniverse(const UniverseAddress& address)
{
    Universe universe(7, address);
    universe.setChannelByte(100, 9);
    universe.insertPatchRecord({2, 0, 0, 6});
    universe.insertPatchRecord({PatchRecord::NO_FIXTURE, 256, 500, 12});
    QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { universe.write(out); });
    // Swap the empty idSet and zmvPatch for filled ones.
    bytes.chop(emptySet().size());
    bytes += hex("0009" "00000002" "00fc" "00000001" "00000002" "0003" "0004"
                 "00fc" "ffffffff" "00000100" "0000" "0001");
    const int patchStart = bytes.indexOf(hex("0009" "00000002" "01fe"));
    bytes.replace(patchStart - emptySet().size(), emptySet().size(),
                  hex("0009" "00000002" "00000003" "ffffffff"));
    return readUniverse(bytes, currentStreamVersion);
}

TEST(Universe, RoundTripsInBothStreamForms)
{
    for (const UniverseAddress& address :
         {UniverseAddress(Kind::ArtNet, 0x7FFF), UniverseAddress(Kind::Sacn, 63999), UniverseAddress(Kind::Kinet, 3, 1),
          UniverseAddress(Kind::Dali, 2), UniverseAddress(Kind::WykSdi, 4, 0), UniverseAddress(99, 0xFFFF)}) {
        SCOPED_TRACE(address.kind());
        const Universe original = filledUniverse(address);
        ASSERT_EQ(original.idSet(), (std::set<uint32_t>{3, 0xFFFFFFFF}));
        ASSERT_EQ(original.zmvPatch().size(), 2u);

        const Universe binary = readUniverse(
            lx_objects_test::binaryBytes([&](OutStream& out) { original.write(out); }), currentStreamVersion);
        expectSameUniverse(binary, original);

        Universe text;
        lx_objects_test::textRoundTrip([&](OutStream& out) { original.write(out); },
                                       [&](InStream& in) { text.read(in); });
        expectSameUniverse(text, original);
    }
}

TEST(Universe, StreamsAsARegisteredObject)
{
    const std::shared_ptr<Archive::ObjectBase> written =
        std::make_shared<Universe>(filledUniverse(UniverseAddress(Kind::Sacn, 1)));
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { writeStreamValue(out, written); });
    EXPECT_TRUE(bytes.startsWith(hex("00bd" "00000007" "00be"))) << "framed by 189, the address by 190";

    std::shared_ptr<Archive::ObjectBase> binary;
    lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { readStreamValue(in, binary); });
    ASSERT_NE(dynamic_cast<Universe*>(binary.get()), nullptr);
    expectSameUniverse(static_cast<Universe&>(*binary), static_cast<const Universe&>(*written));

    std::shared_ptr<Archive::ObjectBase> text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, written); },
                                   [&](InStream& in) { readStreamValue(in, text); });
    ASSERT_NE(dynamic_cast<Universe*>(text.get()), nullptr);
    expectSameUniverse(static_cast<Universe&>(*text), static_cast<const Universe&>(*written));
}

TEST(Universe, CloneCopiesEveryFieldWhateverTheKind)
{
    // An sACN universe read again as a DMX universe keeps the sACN settings it no longer
    // uses; the clone copies them all the same.
    Universe original = filledUniverse(UniverseAddress(Kind::Sacn, 1));
    EXPECT_TRUE(lx_objects_test::readBinary(
        hex("00000002" "00be" "00000001" "0004") + hex("0009" "00000001" "00000008") + emptySet()
            + hex("0009" "00000001" "00fc" "00000001" "00000000" "0000" "0002"),
        currentStreamVersion, [&](InStream& in) { original.read(in); }));
    ASSERT_EQ(original.channelBytes()[100], 9);
    ASSERT_EQ(original.protocolByte(), 100);
    original.insertPatchRecord({4, 1, 2, 3});
    original.setObjectId(5);

    const std::unique_ptr<Archive::ObjectBase> copy(original.clone());
    ASSERT_NE(dynamic_cast<Universe*>(copy.get()), nullptr);
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(copy->typeNumber(), 189);
    expectSameUniverse(static_cast<Universe&>(*copy), original);
}

TEST(Universe, ReadsOlderLayouts)
{
    const QByteArray owner = hex("00000000");
    const QByteArray artNet = hex("00be" "00000004" "0001");
    const QByteArray sacn = hex("00be" "00000010" "0001");
    const QByteArray zmvRecord = hex("0009" "00000001" "00fc" "00000003" "00000005" "0002" "0004");
    const QByteArray patch = hex("0009" "00000001" "01fe" "00000001" "00000000" "0000" "0002");

    struct Row
    {
        const char* what;
        uint16_t version;
        QByteArray bytes;
        uint8_t protocolByte;
        std::vector<std::pair<int, uint8_t>> channelBytes; // those other than 255
        uint8_t channelMode;
        size_t idCount;
        size_t patchCount;
        uint32_t zmvId; // 0: no record
    };
    const Row rows[] = {
        {"Art-Net bool true before 251", 250, owner + artNet + hex("01") + zmvRecord, 1, {}, 3, 0, 0, 3},
        {"Art-Net byte from 251", 251, owner + artNet + hex("07") + emptySet() + zmvRecord, 7, {}, 3, 0, 0, 3},
        {"sACN without channel bytes before 25", 24, owner + sacn + hex("32"), 0x32, {}, 3, 0, 0, 0},
        {"sACN channel bytes before 28 read as 255", 27, owner + sacn + hex("32") + channelArray({{0, 1}}), 0x32,
         {}, 3, 0, 0, 0},
        {"sACN channel bytes from 28", 28, owner + sacn + hex("32") + channelArray({{0, 1}}), 0x32, {{0, 1}}, 3, 0, 0,
         0},
        {"sACN with fewer channel bytes", 61, owner + sacn + hex("32" "0022" "00000002" "0102"), 0x32,
         {{0, 1}, {1, 2}}, 3, 0, 0, 0},
        {"sACN with more channel bytes", 61,
         owner + sacn + hex("32" "0022" "00000201") + QByteArray(511, char(0xFF)) + hex("0709"), 0x32, {{511, 7}}, 3,
         0, 0, 0},
        {"ZMV ids counted from 1 before 72", 71, owner + hex("00be" "00000001" "0000") + zmvRecord, 0, {}, 3, 0, 0, 2},
        {"ZMV ids from 72", 72, owner + hex("00be" "00000001" "0000") + zmvRecord, 0, {}, 3, 0, 0, 3},
        {"channel mode from 254", 254, owner + sacn + hex("32") + channelArray() + hex("05") + emptySet() + zmvRecord,
         0x32, {}, 5, 0, 0, 3},
        {"patch from 362", 362,
         owner + artNet + hex("00") + hex("0009" "00000001" "00000009") + patch + emptySet(), 0, {}, 3, 1, 1, 0},
        {"one further uint32 at 700", 700, owner + artNet + hex("00") + emptySet() + patch + emptySet() + hex("12345678"),
         0, {}, 3, 0, 1, 0},
        {"one further uint32 at 704", 704, owner + artNet + hex("00") + emptySet() + patch + emptySet() + hex("12345678"),
         0, {}, 3, 0, 1, 0},
        {"none at 705", 705, owner + artNet + hex("00") + emptySet() + patch + emptySet(), 0, {}, 3, 0, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Universe universe = readUniverse(row.bytes, row.version);
        EXPECT_EQ(universe.protocolByte(), row.protocolByte);
        std::array<uint8_t, 512> expectedBytes;
        expectedBytes.fill(255);
        for (const auto& [channel, value] : row.channelBytes)
            expectedBytes[size_t(channel)] = value;
        EXPECT_EQ(universe.channelBytes(), expectedBytes);
        EXPECT_EQ(universe.channelMode(), row.channelMode);
        EXPECT_EQ(universe.idSet().size(), row.idCount);
        EXPECT_EQ(universe.patch().size(), row.patchCount);
        if (row.zmvId == 0) {
            EXPECT_TRUE(universe.zmvPatch().empty());
        } else {
            ASSERT_EQ(universe.zmvPatch().size(), 1u);
            EXPECT_EQ(*universe.zmvPatch().begin(), ZmvPatchRecord(row.zmvId, 5, 2, 4));
        }
    }
}

TEST(Universe, ReadingReplacesWhatTheObjectHeld)
{
    Universe universe = filledUniverse(UniverseAddress(Kind::Sacn, 1));
    // A version-300 DMX universe: no patch yet, no protocol settings.
    EXPECT_TRUE(lx_objects_test::readBinary(hex("00000001" "00be" "00000001" "0004") + emptySet() + emptySet(), 300,
                                            [&](InStream& in) { universe.read(in); }));
    EXPECT_EQ(universe.address(), UniverseAddress(Kind::Dmx, 4));
    EXPECT_EQ(universe.ownerValue(), 1u);
    EXPECT_TRUE(universe.idSet().empty());
    EXPECT_TRUE(universe.patch().empty());
    EXPECT_TRUE(universe.zmvPatch().empty());
}

TEST(Universe, RecordsReadTwiceAreKeptOnce)
{
    const QByteArray record = hex("01fe" "00000001" "00000000" "0000" "0002");
    const QByteArray zmv = hex("00fc" "00000001" "00000000" "0000" "0002");
    const QByteArray zmvOtherCount = hex("00fc" "00000001" "00000000" "0000" "0009");
    const Universe universe =
        readUniverse(hex("00000000" "00be" "00000001" "0000") + emptySet() + hex("0009" "00000002") + record + record
                         + hex("0009" "00000002") + zmv + zmvOtherCount,
                     currentStreamVersion);
    EXPECT_EQ(universe.patch().size(), 1u);
    ASSERT_EQ(universe.zmvPatch().size(), 1u);
    EXPECT_EQ(universe.zmvPatch().begin()->channelCount, 2) << "the first one read stays";
}

TEST(Universe, DamagedCountsAreRefused)
{
    const QByteArray head = hex("00000000" "00be" "00000010" "0000" "64");
    for (const QByteArray& bytes : {head + hex("0022" "ffffffff" "00"),
                                    hex("00000000" "00be" "00000001" "0000" "0009" "10000000" "00000001")}) {
        Universe universe;
        EXPECT_THROW(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { universe.read(in); }),
                     std::runtime_error);
    }
}

TEST(Universe, RegisteredNames)
{
    struct Row
    {
        int32_t number;
        const char* name;
    };
    const Row rows[] = {
        {189, "Universe"}, {190, "Universe"}, {252, "ZmvPatchRecord"}, {254, "FreeUserNumbers"}, {510, "PatchRecord"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Archive::TypeRegistry::typeName(row.number), QString::fromLatin1(row.name)) << row.number;
    // The shared name leads to the class.
    EXPECT_EQ(Archive::TypeRegistry::typeNumber(QStringLiteral("Universe")), 189);
    const std::unique_ptr<Archive::ObjectBase> created(Archive::TypeRegistry::create(189));
    EXPECT_NE(dynamic_cast<Universe*>(created.get()), nullptr);
}

} // namespace universe_test
