/*
 * Checks how a controller keeps its meaning across stream versions, changes of kind and lookups by
 * name. Most version tests describe a stream with StreamParts, let controllerStream lay out its
 * bytes for that version, and pass them through readController, which also hands back the legacy
 * records that the controller itself no longer holds. Kind-specific bytes come from small block
 * builders, whose version limits must agree with the reader, because a single extra or absent
 * field shifts everything after it. The setter and setKind tests work on controllers in memory,
 * many of them from sampleController, and inspect the kind block directly through blockOf. The
 * display name tests first store controllers in a scratch database, and the last test follows old
 * records into the collector shared by a load.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>

#include "archive/archive_access.h"
#include "archive/database.h"
#include "archive/edit_context.h"
#include "archive/legacy_streamed_data.h"
#include "devices_test_support.h"
#include "output/controller.h"
#include "output/controller_legacy_records.h"
#include "scratch_project_database.h"
#include "stream/stream_errors.h"
#include "stream/type_registry.h"

namespace controller_test {

using devices_test::StreamBytes;

// What a controller stream of some version holds around its kind block. Empty byte
// fields take the form that the version writes, with the sample values below.
struct StreamParts
{
    uint16_t version = currentStreamVersion;
    uint8_t kind = 0;
    // For kind 1 before version 713 this value also decides the mirror setting: 512 reads as
    // mirrored, 1024 as not mirrored.
    uint32_t patchCapacity = 512;
    QByteArray serials = {};
    // Written from version 81 on; 386 is 0x182, the same value that a new controller starts with.
    uint32_t flags = 386;
    // Inserted as it stands. Kinds that store a block or a station record need their bytes here,
    // since an empty array writes nothing in that place.
    QByteArray block = {};
    QByteArray buses = {};
};

// Writes the fields in the order in which the reader takes them, and tests the version for each
// field that came, went or changed its form. The sample values differ from a new controller's
// defaults in many places, so a test can tell a field that was read from one that was left alone.
QByteArray controllerStream(const StreamParts& p)
{
    const uint16_t v = p.version;
    StreamBytes bytes;
    bytes.u8(p.kind).u32(p.patchCapacity);
    // Versions 135 to 617 have an extra word here. Station kinds 6, 8 and 9 hand it on as the
    // leading value of their legacy record; for kind 11 it leaves no trace.
    if (v >= 135 && v <= 617)
        bytes.u32(0x11111111);
    // From 300 the identity is framed by tag 441 and has a 32-bit number; before that it is a bare
    // 16-bit number and the name. Both forms must read as number 3, name "C".
    if (v >= 300)
        bytes.tag(441).u32(3).string(QStringLiteral("C"));
    else
        bytes.u16(3).string(QStringLiteral("C"));
    // There are three layouts: one bare string before 138, a map from index to string up to 185,
    // and from 186 a map whose values are framed by 407 and end in a 16-bit VLAN tag. Each default
    // holds "S" under index 0.
    if (!p.serials.isEmpty())
        bytes.append(p.serials);
    else if (v < 138)
        bytes.string(QStringLiteral("S"));
    else if (v <= 185)
        bytes.tag(8).u32(1).u32(0).string(QStringLiteral("S"));
    else
        bytes.tag(8).u32(1).u32(0).tag(407).string(QStringLiteral("S")).u16(0);
    if (v >= 81)
        bytes.u32(p.flags);
    // Baud rate, data bits, stop bits and parity of the serial port, then the aux value.
    bytes.u32(19200).u8(7).u8(2).u8(1).u32(0xABCD);
    // Eight GPIO inputs, each stored as type, low threshold and high threshold, so each one reads
    // back as {1, 2, 3}.
    for (int i = 0; i < 8; ++i)
        bytes.u8(1).u8(2).u8(3);
    // The kind block sits between the GPIO inputs and the buses, so a block of the wrong length
    // also garbles the buses and the Ethernet switches.
    bytes.append(p.block);
    if (!p.buses.isEmpty()) {
        // Versions 691 to 699 hold a map of buses, written here with no entries; before 697 one
        // more word follows it. Earlier versions have nothing in this place.
        bytes.append(p.buses);
    } else if (v >= 691 && v <= 699) {
        bytes.tag(8).u32(0);
        if (v < 697)
            bytes.u16(0);
    } else if (v >= 700) {
        // A bit count of 8000 and then the bits, eight to a byte: 8000 / 8 = 1000 bytes, all
        // clear.
        bytes.tag(24).u32(8000).append(QByteArray(1000, '\0'));
    }
    // The switch for the Art-Net broadcast is in every version. The Art poll switch joins it at
    // 257, the Art sync and KiNET sync pair at 78 and the output word at 302, so the order in the
    // stream is not the order in which they appeared.
    bytes.boolean(true);
    if (v >= 257)
        bytes.boolean(true);
    if (v >= 78)
        bytes.boolean(true).boolean(false);
    if (v >= 302)
        bytes.u16(0x1234);
    return bytes;
}

// Reads the built stream into a new controller with its own legacy records. A failed read is
// reported with version and kind but does not stop the caller, which then goes on with whatever
// the controller holds.
Controller readController(const StreamParts& parts, ControllerLegacyRecords* legacy = nullptr)
{
    Controller controller;
    ControllerLegacyRecords records;
    EXPECT_TRUE(lx_objects_test::readBinary(controllerStream(parts), parts.version,
                                            [&](InStream& in) { controller.read(in, records); }))
        << "version " << parts.version << " kind " << int(parts.kind);
    // The copy replaces the caller's whole object, so a variable used for several reads shows just
    // what the latest one left.
    if (legacy)
        *legacy = records;
    return controller;
}

// std::get throws std::bad_variant_access when the controller holds another block type, which
// makes the call a check of the type too. The result refers into the controller, so a temporary
// controller may be used only within the same full expression.
template <class Block>
const Block& blockOf(const Controller& controller)
{
    return std::get<Block>(controller.kindBlock());
}

// A controller of the kind with a value in every field the accessors reach.
Controller sampleController(uint8_t kind)
{
    Controller controller;
    // The kind comes first because the setters below act on the block that belongs to it; a kind
    // without the field ignores the call.
    controller.setKind(kind);
    controller.setId(UserObjectId(12, QStringLiteral("Main")));
    controller.setSerialNumber(QStringLiteral("S-1"));
    // A second entry under index 5, so that the serial map has more than the entry for index 0.
    controller.setSerialNumber(QStringLiteral("S-2"), 5);
    controller.setVlanTag(7);
    controller.setFlags(0x55);
    controller.setSerialParity(2);
    controller.setDmxRefreshRate(DmxRefreshRate::Refresh60Hz);
    controller.setUseAlternateIp(true);
    controller.setAlternateIpAddress(0x0A000001);
    controller.setAlternateSubnetMask(0xFFFFFF00);
    controller.setDaliInterface(4);
    controller.setGpioInputType(1, 0);
    controller.setGpioInputHighThreshold(5, 99);
    controller.setEdmxBus(9, true);
    // Bus 7999 is the last of the 8000 bits, so a copy that loses the final byte is noticed.
    controller.setEdmxBus(7999, true);
    controller.setArtPollDisabled(true);
    controller.setKinetSyncEnabled(true);
    controller.setOutputWord(0xBEEF);
    return controller;
}

TEST(Controller, Defaults)
{
    const Controller controller;
    EXPECT_EQ(controller.kind(), 0);
    EXPECT_EQ(controller.patchCapacity(), 512u);
    EXPECT_EQ(controller.id(), UserObjectId());
    EXPECT_TRUE(controller.serialNumbers().empty());
    EXPECT_EQ(controller.flags(), 386u);
    EXPECT_EQ(controller.serialPortSpare(), 1);
    EXPECT_EQ(controller.serialBaudRate(), 38400u);
    EXPECT_EQ(controller.serialDataBits(), 8);
    EXPECT_EQ(controller.serialStopBits(), 1);
    EXPECT_EQ(controller.serialParity(), 0);
    // All ones is how the 32-bit fields say that no value is set, here and for the ids checked in
    // the tests below.
    EXPECT_EQ(controller.auxValue(), 0xFFFFFFFFu);
    EXPECT_EQ(controller.gpioInputConfig(7), GpioInputConfig());
    EXPECT_EQ(controller.gpioInputConfig(0).type, GpioInputConfig::ContactClosure);
    EXPECT_EQ(controller.gpioInputConfig(0).highThreshold, 50);
    EXPECT_EQ(controller.edmxBuses().size(), 8000u);
    EXPECT_TRUE(controller.edmxBuses().none());
    EXPECT_FALSE(controller.artNetBroadcastDisabled());
    EXPECT_EQ(controller.outputWord(), 0);
    // Alternative 0 of the variant is the one for kinds that keep no block of their own.
    EXPECT_EQ(controller.kindBlock().index(), 0u);
    EXPECT_EQ(controller.typeNumber(), 111);
}

// Numbers 111 and 407 both resolve to the same name, so looking up the name could give either. It
// must give 111, the controller itself and not the serial record.
TEST(Controller, SerialRecordSharesTheRegisteredName)
{
    EXPECT_EQ(Archive::TypeRegistry::typeName(111), QStringLiteral("Controller"));
    EXPECT_EQ(Archive::TypeRegistry::typeName(407), QStringLiteral("Controller"));
    EXPECT_EQ(Archive::TypeRegistry::typeNumber(QStringLiteral("Controller")), 111);
}

TEST(Controller, IndexedNameIsTheIdentifierStoredUnderTheIndex)
{
    Controller controller;
    EXPECT_EQ(controller.indexedName(0), QString()) << "no unit assigned";
    controller.setSerialNumber(QStringLiteral("VGK-00412"));
    controller.setSerialNumber(QStringLiteral("VGK-00977"), 3);
    EXPECT_EQ(controller.indexedName(0), QStringLiteral("VGK-00412"));
    EXPECT_EQ(controller.indexedName(3), QStringLiteral("VGK-00977"));
    // An index without an entry gives an empty name; it does not fall back to the entry under
    // index 0.
    EXPECT_EQ(controller.indexedName(2), QString()) << "absent index";
}

TEST(Controller, AbsentValuesOfKindsWithoutTheField)
{
    struct Row
    {
        uint8_t kind;
        uint8_t refreshRate;
        // False for kinds 2, 4 and 5 although they store an address: their block holds the inverse
        // flag alternateIpUnused, which starts as true and is not changed by setUseAlternateIp.
        bool useAlternateIp;
        uint32_t daliInterface;
        bool hasVlan;
    };
    // After setKind, a controller takes each setter below; kinds without the field keep
    // reporting its absent value.
    const Row rows[] = {
        {0, 0xFF, false, 0xFFFFFFFF, false}, {1, 3, true, 0xFFFFFFFF, true},  {2, 3, false, 0xFFFFFFFF, false},
        {3, 3, true, 4, true},               {4, 3, false, 0xFFFFFFFF, false}, {5, 3, false, 0xFFFFFFFF, false},
        {6, 0xFF, false, 0xFFFFFFFF, false}, {7, 3, true, 4, true},           {8, 0xFF, false, 0xFFFFFFFF, false},
        {9, 0xFF, false, 0xFFFFFFFF, false}, {10, 3, true, 0xFFFFFFFF, true}, {11, 0xFF, false, 0xFFFFFFFF, false},
    };
    for (const Row& row : rows) {
        const Controller c = sampleController(row.kind);
        // The kinds that report 0xFF as refresh rate are those without a block, and the address
        // and mask live in the block too, so one column of the table answers for all three.
        const bool hasAddress = row.refreshRate != 0xFF;
        EXPECT_EQ(uint8_t(c.dmxRefreshRate()), row.refreshRate) << int(row.kind);
        EXPECT_EQ(c.useAlternateIp(), row.useAlternateIp) << int(row.kind);
        EXPECT_EQ(c.alternateIpAddress(), hasAddress ? 0x0A000001u : 0u) << int(row.kind);
        EXPECT_EQ(c.alternateSubnetMask(), hasAddress ? 0xFFFFFF00u : 0u) << int(row.kind);
        EXPECT_EQ(c.daliInterface(), row.daliInterface) << int(row.kind);
        EXPECT_EQ(c.vlanTag(), row.hasVlan ? 7 : 0) << int(row.kind);
        // sampleController leaves the values from here on untouched, so these lines check the
        // starting value where the kind has the field and the absent value where it does not; both
        // must look the same to a caller.
        EXPECT_EQ(c.secondDmxPortController(), 0xFFFFFFFFu) << int(row.kind);
        EXPECT_EQ(c.dviPixelMatrix(), 0xFFFFFFFFu) << int(row.kind);
        EXPECT_EQ(c.pixtureContainerId(), 0xFFFFFFFFu) << int(row.kind);
        EXPECT_EQ(c.kind3Id(), 0xFFFFFFFFu) << int(row.kind);
        EXPECT_FALSE(c.kind3IdValid()) << int(row.kind);
        EXPECT_FALSE(c.kind3Flag()) << int(row.kind);
        EXPECT_FALSE(c.kind4or5Flag()) << int(row.kind);
    }
}

// The expected bytes are spelled out here and not taken from controllerStream, so the current
// format is pinned apart from the builder. Numbers are stored with the high byte first, and a
// string as its length in bytes and then UTF-16: "S1" is length 4, then 0053 0031.
TEST(Controller, HandCheckedStreamOfAVgk)
{
    Controller controller;
    controller.setKind(Controller::Vgk);
    controller.setId(UserObjectId(3, QStringLiteral("A")));
    controller.setSerialNumber(QStringLiteral("S1"));
    controller.setVlanTag(5);
    controller.setDaliInterface(4);
    controller.setUseAlternateIp(true);
    controller.setAlternateIpAddress(0xC0A80001);
    controller.setEdmxBus(9, true);
    controller.setKinetSyncEnabled(true);

    StreamBytes expected;
    expected.hex("07" "00000200");                                    // kind 7, patch capacity 512
    expected.hex("01b9" "00000003" "00000002" "0041");                // id: 3 "A"
    expected.hex("0008" "00000001" "00000000"                         // serials: one entry, key 0,
                 "0197" "00000004" "00530031" "0005");                //   framed by 407: "S1", VLAN 5
    expected.hex("00000182" "00009600" "08" "01" "00" "ffffffff");    // flags 386, serial port, aux value
    for (int i = 0; i < 8; ++i)
        expected.hex("020032");                                       // GPIO: contact closure, 0, 5.0
    expected.hex("01" "00" "01" "c0a80001" "00000000" "00000004"      // rate, mirrored, alternate IP, DALI 4
                 "0000" "0000" "00" "00");                            // aux quad
    // Bits count from the low end of each byte. Bus 9 is byte 1, bit 1, because 9 = 8 + 1, which
    // gives 00 02; with the 998 zero bytes that makes the full 1000.
    expected.hex("0018" "00001f40" "0002").append(QByteArray(998, '\0')); // bus 9 of 8000
    expected.hex("00" "00" "00" "01" "0000");                         // Ethernet switches, output word

    EXPECT_EQ(devices_test::bytesOf(controller).toHex(), expected.bytes().toHex());

    // The other direction: the same bytes must fill the fields, and writing the result must give
    // them back unchanged.
    const Controller read = devices_test::readAs<Controller>(expected);
    EXPECT_EQ(devices_test::bytesOf(read), expected.bytes());
    EXPECT_EQ(read.daliInterface(), 4u);
    EXPECT_EQ(read.vlanTag(), 5);
    EXPECT_TRUE(read.hasEdmxBus(9));
    EXPECT_FALSE(read.hasEdmxBus(8));
    EXPECT_TRUE(read.kinetSyncEnabled());
}

// Sends a filled controller of each kind from 0 to 11 through the binary form, the text form and
// clone. Each copy is written as binary again and compared byte by byte, so a streamed field that
// goes missing shows up without a check of its own.
TEST(Controller, RoundTripsOfEveryKind)
{
    for (uint8_t kind = 0; kind <= 11; ++kind) {
        const Controller controller = sampleController(kind);
        const QByteArray bytes = devices_test::bytesOf(controller);

        const Controller binary = devices_test::readAs<Controller>(bytes);
        EXPECT_EQ(devices_test::bytesOf(binary), bytes) << int(kind);
        EXPECT_TRUE(binary.kindBlock() == controller.kindBlock()) << int(kind);
        EXPECT_EQ(binary.serialNumbers(), controller.serialNumbers()) << int(kind);

        QString file;
        // The text of the file is fetched as well, so that a mismatch can print it.
        const Controller text = devices_test::textCopy(controller, &file);
        EXPECT_EQ(devices_test::bytesOf(text), bytes) << int(kind) << file.toStdString();

        // clone hands back a new object as its base type. The unique_ptr takes ownership, and the
        // cast proves that the copy is a Controller and not just its base.
        const std::unique_ptr<Archive::ObjectBase> clone(controller.clone());
        const auto* copy = dynamic_cast<const Controller*>(clone.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(devices_test::bytesOf(*copy), bytes) << int(kind);
        // This byte is not part of the binary stream, so equal bytes say nothing about it.
        EXPECT_EQ(copy->serialPortSpare(), controller.serialPortSpare());
    }
}

TEST(Controller, SerialNumbersOfOldStreams)
{
    // Before 138 a single string, for the project itself.
    const Controller v137 = readController({.version = 137, .kind = 0});
    // The lone string of the old form lands under index 0 with VLAN tag 0.
    const std::map<uint32_t, ControllerSerial> single{{0, ControllerSerial(QStringLiteral("S"), 0)}};
    EXPECT_EQ(v137.serialNumbers(), single);

    // 138 to 185: a map of strings; a missing project entry is added empty.
    const Controller v150 = readController(
        {.version = 150, .kind = 0, .serials = StreamBytes().tag(8).u32(1).u32(4).string(QStringLiteral("R"))});
    EXPECT_EQ(v150.serialNumbers().size(), 2u);
    EXPECT_EQ(v150.serialNumber(4), QStringLiteral("R"));
    EXPECT_EQ(v150.serialNumber(0), QString());
    // serialNumber also gives an empty string for an index that is missing, so the map itself has
    // to show that the entry was added.
    EXPECT_TRUE(v150.serialNumbers().count(0));

    // From 186 the framed records; 200 without the project entry gains one.
    const Controller v200 = readController(
        {.version = 200,
         .kind = 0,
         .serials = StreamBytes().tag(8).u32(1).u32(2).tag(407).string(QStringLiteral("T")).u16(9)});
    EXPECT_EQ(v200.serialNumbers().size(), 2u);
    // From 186 each entry brings its own VLAN tag, here 9, while the added entry for index 0 has
    // neither a name nor a tag.
    EXPECT_EQ(v200.serialNumbers().at(2), ControllerSerial(QStringLiteral("T"), 9));
    EXPECT_EQ(v200.serialNumbers().at(0), ControllerSerial());
}

// Old flags are converted in two steps with different limits. Up to 693 a stored 255, every flag
// of the low byte, becomes 0xFFFF; up to 713 bit 0x100 is added to what was stored, so 3 becomes
// 0x103 and at 694 a 255 becomes 0x1FF. From 714 the stored value stands as it is.
TEST(Controller, FlagsByVersion)
{
    struct Row
    {
        uint16_t version;
        uint32_t stored;
        uint32_t expected;
    };
    const Row rows[] = {
        {80, 0, 386},        // not stored: the default, which already has bit 0x100
        {81, 255, 0xFFFF},   {693, 255, 0xFFFF},  {693, 3, 0x103},  {694, 255, 0x1FF},
        {713, 255, 0x1FF},   {714, 255, 255},     {791, 3, 3},
    };
    for (const Row& row : rows) {
        const Controller c = readController({.version = row.version, .kind = 0, .flags = row.stored});
        EXPECT_EQ(c.flags(), row.expected) << row.version;
    }
}

// Kind 1 block of a stream of version v, with the given stored mode and mirror bool.
QByteArray kind1Block(uint16_t v, uint8_t mode = 1, bool mirrored = false)
{
    StreamBytes b;
    b.u8(2).u8(9);                                   // refresh rate, unit byte
    // Before 104 the stream has no aux words, and they must read as 0.
    if (v >= 104)
        b.u16(0x0102).u16(0x0304);                   // aux words
    b.boolean(true);                                 // aux flag A
    if (v >= 126)
        b.boolean(false);                            // aux flag B
    b.boolean(true).u32(0x0A000002).u32(0xFF000000); // alternate IP
    // One word that exists below 112 and again from 120 to 124. The value is dropped, but the
    // reader has to step over it or the fields behind it shift by four bytes.
    if (v < 112 || (v >= 120 && v <= 124))
        b.u32(0xDEADBEEF);
    // In these versions the serial map holds plain strings, so the tag of index 0 travels in the
    // kind block; from 186 it is part of the framed serial record.
    if (v >= 153 && v <= 185)
        b.u16(42);                                   // VLAN tag of the project entry
    b.u32(6);                                        // second DMX port controller
    // Two pairs of receive mode and universe, then a word that both legacy buses receive as their
    // bus word.
    if (v < 691)
        b.u8(1).u16(0x0101).u8(2).u16(0x0202).u16(77); // legacy buses 1 and 2, shared word
    b.u8(4).u16(0x0044);                             // source pair
    b.u8(mode);
    if (v >= 713)
        b.boolean(mirrored);
    return b;
}

TEST(Controller, Kind1ByVersion)
{
    // Before 713 the mirror follows the patch capacity; from 713 the stored bool wins.
    EXPECT_TRUE(readController({.version = 700, .kind = 1, .block = kind1Block(700)}).dmxMirrored());
    // The same block as in the check before; just the capacity differs, so 1024 alone turns the
    // mirror off.
    EXPECT_FALSE(
        readController({.version = 700, .kind = 1, .patchCapacity = 1024, .block = kind1Block(700)}).dmxMirrored());
    EXPECT_FALSE(readController({.version = 713, .kind = 1, .block = kind1Block(713, 1, false)}).dmxMirrored());
    EXPECT_TRUE(readController({.version = 713, .kind = 1, .block = kind1Block(713, 1, true)}).dmxMirrored());

    // A stored mode 3 reads as 4 before 766.
    EXPECT_EQ(blockOf<Controller::Kind1Block>(readController({.version = 765, .kind = 1, .block = kind1Block(765, 3)}))
                  .modeValue,
              4);
    EXPECT_EQ(blockOf<Controller::Kind1Block>(readController({.version = 766, .kind = 1, .block = kind1Block(766, 3)}))
                  .modeValue,
              3);

    // An old stream: no aux words, flag B defaults to true, a dropped word, the VLAN tag
    // of the project entry and two legacy buses.
    for (const uint16_t version : {uint16_t(103), uint16_t(122), uint16_t(160)}) {
        // The three versions cover different gaps: 103 lacks the aux words and flag B and has the
        // dropped word, 122 has the aux words and the dropped word but no flag B, and 160 has both
        // aux parts and the VLAN tag.
        ControllerLegacyRecords legacy;
        const Controller c = readController({.version = version, .kind = 1, .block = kind1Block(version)}, &legacy);
        const auto& b = blockOf<Controller::Kind1Block>(c);
        EXPECT_EQ(b.aux.auxWordA, version >= 104 ? 0x0102 : 0) << version;
        EXPECT_TRUE(b.aux.auxFlagA) << version;
        // The block stores false from 126 on, so true in an older version can only be the default.
        EXPECT_EQ(b.aux.auxFlagB, version < 126) << version;
        EXPECT_EQ(b.alternateIpAddress, 0x0A000002u) << version;
        EXPECT_EQ(b.secondDmxPortController, 6u) << version;
        EXPECT_EQ(b.source, (Controller::SourcePair{4, 0x44})) << version;
        EXPECT_EQ(c.vlanTag(), version == 160 ? 42 : 0) << version;
        EXPECT_EQ(c.id(), UserObjectId(3, QStringLiteral("C"))) << version;
        // The map must have its two entries before the lookups with at, which throw for a missing
        // key.
        ASSERT_EQ(legacy.edmxBuses.size(), 2u) << version;
        EXPECT_EQ(legacy.edmxBuses.at(1).receiveMode(), 1);
        EXPECT_EQ(legacy.edmxBuses.at(1).receiveUniverse(), 0x0101);
        EXPECT_EQ(legacy.edmxBuses.at(2).receiveMode(), 2);
        EXPECT_EQ(legacy.edmxBuses.at(2).receiveUniverse(), 0x0202);
        EXPECT_EQ(legacy.edmxBuses.at(1).busWord(), 77);
        EXPECT_EQ(legacy.edmxBuses.at(2).busWord(), 77);
    }
}

TEST(Controller, Kind2ByVersion)
{
    const auto block = [](uint16_t v) {
        StreamBytes b;
        b.u8(1);
        // Versions up to 55 and the single version 62 have no such bool, and the second serial
        // port then counts as enabled. The stored value is false, which tells the two cases apart.
        if (v > 55 && v != 62)
            b.boolean(false);                       // second serial port enabled
        b.u32(9600).u8(7).u8(2).u8(1);              // second serial port
        b.u32(0x0A000003).u32(0xFFFF0000);          // alternate address and mask
        if (v < 112 || (v >= 120 && v <= 124))
            b.u32(0);
        b.boolean(false).u32(8);                    // alternate IP unused, DVI pixel matrix
        // The offsets are signed: 0xFFFFFFFE is -2 in two's complement and must not come back as a
        // large positive number.
        b.u32(0xFFFFFFFE).u32(5).u16(2);            // offsets -2 and 5, scale 2
        if (v >= 134)
            b.u8(6);
        b.u8(3).u16(0x33);                          // source pair
        if (v >= 192)
            b.u8(80);
        if (v >= 69)
            b.boolean(true).u16(1280).u16(720);
        if (v >= 483)
            b.u8(1).u8(2).u8(3);
        return QByteArray(b);
    };
    struct Row
    {
        uint16_t version;
        bool serial2Enabled;
        uint8_t videoByte, videoLevel;
        bool videoOutputEnabled;
        uint16_t width;
        uint8_t extra3;
    };
    // The rows stand on the limits of the block: 55 and 62 lack the port bool, 68 is the last
    // without an output size, 69 the first with one, and 134, 192 and 483 each add a field. Older
    // rows expect the defaults, such as level 100 and 1920 wide.
    const Row rows[] = {
        {55, true, 0, 100, false, 1920, 0},  {62, true, 0, 100, false, 1920, 0},  {68, false, 0, 100, false, 1920, 0},
        {69, false, 0, 100, true, 1280, 0},  {134, false, 6, 100, true, 1280, 0}, {192, false, 6, 80, true, 1280, 0},
        {483, false, 6, 80, true, 1280, 3},
    };
    for (const Row& row : rows) {
        const Controller c = readController({.version = row.version, .kind = 2, .block = block(row.version)});
        const auto& b = blockOf<Controller::Kind2Block>(c);
        EXPECT_EQ(b.serial2Enabled, row.serial2Enabled) << row.version;
        EXPECT_EQ(b.serial2Parity, 1) << row.version;
        EXPECT_EQ(b.videoOffsetX, -2) << row.version;
        EXPECT_EQ(b.videoByte, row.videoByte) << row.version;
        EXPECT_EQ(b.videoLevel, row.videoLevel) << row.version;
        EXPECT_EQ(b.videoOutputEnabled, row.videoOutputEnabled) << row.version;
        EXPECT_EQ(b.videoOutputWidth, row.width) << row.version;
        // Width and height enter the stream together, so the width tells which pair applies: 1920
        // by 1080 by default, 1280 by 720 when stored.
        EXPECT_EQ(b.videoOutputHeight, row.width == 1920 ? 1080 : 720) << row.version;
        EXPECT_EQ(b.videoExtra3, row.extra3) << row.version;
        // The pixel matrix is stored in each of these versions, behind several fields that are
        // not, so it also shows that the reader has kept its place.
        EXPECT_EQ(c.dviPixelMatrix(), 8u) << row.version;
    }
}

TEST(Controller, Kind3ByVersion)
{
    const auto block = [](uint16_t v) {
        StreamBytes b;
        b.u8(1).boolean(true).u32(0x0A000004).u32(0xFFFFFF00);
        if (v < 112 || (v >= 120 && v <= 124))
            b.u32(0);
        b.u8(2).u16(0x22);
        // One bus here, against two for kind 1. Versions before 10 store nothing, but the reader
        // still leaves a bus 1 with mode 0, universe 0xFFFF and word 0.
        if (v >= 10 && v < 691)
            b.u8(5).u16(0x0505).u16(55);             // legacy bus 1
        b.u8(60).u8(20).u32(2).u32(4).u8(0).u8(1);   // display settings
        b.boolean(true).u32(3);                      // kind-3 flag, DALI interface
        if (v >= 104)
            b.u16(1).u16(2);
        b.boolean(true);
        // Flag B starts at 129 for kind 3, not at 126 as in the kind 1 block.
        if (v >= 129)
            b.boolean(false);
        b.u32(17);
        return QByteArray(b);
    };
    for (const uint16_t version : {uint16_t(9), uint16_t(103), uint16_t(128), uint16_t(690), uint16_t(791)}) {
        ControllerLegacyRecords legacy;
        const Controller c = readController({.version = version, .kind = 3, .block = block(version)}, &legacy);
        const auto& b = blockOf<Controller::Kind3Block>(c);
        EXPECT_EQ(b.display, (DisplaySettings{60, 20, 2, 4, 0, 1})) << version;
        EXPECT_EQ(c.daliInterface(), 3u) << version;
        EXPECT_TRUE(c.kind3Flag()) << version;
        EXPECT_TRUE(c.kind3IdValid()) << version;
        EXPECT_EQ(c.kind3Id(), 17u) << version;
        EXPECT_EQ(b.aux.auxWordB, version >= 104 ? 2 : 0) << version;
        EXPECT_EQ(b.aux.auxFlagB, version < 129) << version;
        if (version < 10) {
            ASSERT_EQ(legacy.edmxBuses.size(), 1u);
            EXPECT_EQ(legacy.edmxBuses.at(1).receiveMode(), 0);
            EXPECT_EQ(legacy.edmxBuses.at(1).receiveUniverse(), 0xFFFF);
            EXPECT_EQ(legacy.edmxBuses.at(1).busWord(), 0);
        } else if (version < 691) {
            ASSERT_EQ(legacy.edmxBuses.size(), 1u) << version;
            EXPECT_EQ(legacy.edmxBuses.at(1).receiveMode(), 5);
            EXPECT_EQ(legacy.edmxBuses.at(1).receiveUniverse(), 0x0505);
            EXPECT_EQ(legacy.edmxBuses.at(1).busWord(), 55);
        } else {
            // From 691 the kind block holds no buses, so nothing is left over for the caller to
            // convert.
            EXPECT_TRUE(legacy.isEmpty());
        }
    }
}

TEST(Controller, Kinds4And5ByVersion)
{
    // Kinds 4 and 5 share this layout. It grew in steps, and the same limit of 66 is tested three
    // times because the dropped word and the fields of 124 lie between its parts.
    const auto block = [](uint16_t v) {
        StreamBytes b;
        if (v >= 66)
            b.u8(2).u32(0x0A000005).u32(0xFFFFFF00);
        if (v < 112 || (v >= 120 && v <= 124))
            b.u32(0);
        if (v >= 66)
            b.boolean(false);
        if (v >= 124)
            b.boolean(true).u32(1).u32(2).u16(3).u8(4);
        if (v >= 66)
            b.u8(1).u16(0x11);
        if (v >= 192)
            b.u8(90);
        if (v >= 582)
            b.u8(7).u8(8).u8(9);
        // The one field that all the versions have, read after all the optional ones except the
        // placements.
        b.u32(21);                                    // pixture container
        // A map of placements exists from 62 to 171. It has one-byte keys, and each record is
        // framed by tag 258; the text inside the record starts at 77.
        if (v >= 62 && v <= 171) {
            b.tag(8).u32(1).u8(2).tag(258);           // one old plan placement, key 2
            if (v >= 77)
                b.string(QStringLiteral("P"));
            b.hex("3ff0000000000000" "4000000000000000") // point (1, 2)
                .u32(30).u32(40)                      // size
                .u32(2)                               // angle
                .hex("4008000000000000" "4010000000000000") // point (3, 4)
                .u32(5).u32(6);
            // Four doubles in a row. 0.5 has an exact binary form, so the check for equality below
            // holds at any floating-point width.
            for (int i = 0; i < 4; ++i)
                b.hex("3fe0000000000000");            // 0.5
        }
        return QByteArray(b);
    };
    struct Row
    {
        uint16_t version;
        uint8_t refreshRate;
        bool alternateIpUnused;
        uint16_t videoScale;
        uint16_t sourceIndex;
        uint8_t videoLevel;
        uint8_t plusByte3;
        int32_t angle; // 0: no placements
    };
    // Each stored angle is 2. Before 150 it counts turns, so 2 * 360 = 720; at 150 it is already
    // in degrees and stays 2. Versions 61 and 172 lie just outside the range with placements.
    const Row rows[] = {
        {61, 1, true, 1, 0xFFFF, 100, 0, 0},   {65, 1, true, 1, 0xFFFF, 100, 0, 720},
        {100, 2, false, 1, 0x11, 100, 0, 720}, {150, 2, false, 3, 0x11, 100, 0, 2},
        {172, 2, false, 3, 0x11, 100, 0, 0},   {192, 2, false, 3, 0x11, 90, 0, 0},
        {582, 2, false, 3, 0x11, 90, 9, 0},
    };
    for (const uint8_t kind : {uint8_t(4), uint8_t(5)}) {
        for (const Row& row : rows) {
            ControllerLegacyRecords legacy;
            const Controller c =
                readController({.version = row.version, .kind = kind, .block = block(row.version)}, &legacy);
            const auto& b = blockOf<Controller::Kind4Or5Block>(c);
            EXPECT_EQ(uint8_t(b.refreshRate), row.refreshRate) << row.version;
            EXPECT_EQ(b.alternateIpUnused, row.alternateIpUnused) << row.version;
            EXPECT_EQ(b.videoScale, row.videoScale) << row.version;
            EXPECT_EQ(b.source.sourceIndex, row.sourceIndex) << row.version;
            EXPECT_EQ(b.videoLevel, row.videoLevel) << row.version;
            // The plus bytes are read for kind 4 as well as kind 5, although changing a controller
            // from kind 5 to kind 4 clears them.
            EXPECT_EQ(b.plusByte3, row.plusByte3) << row.version;
            EXPECT_EQ(c.pixtureContainerId(), 21u) << row.version;
            EXPECT_EQ(c.kind4or5Flag(), row.version >= 124) << row.version;
            // An angle of 0 marks the rows without placements, where the remaining checks have no
            // record to look at.
            if (row.angle == 0) {
                EXPECT_TRUE(legacy.planTransforms.empty()) << row.version;
                continue;
            }
            ASSERT_EQ(legacy.planTransforms.size(), 1u) << row.version;
            const ControllerPlanTransform& placement = legacy.planTransforms.at(2);
            EXPECT_EQ(placement.angle, row.angle) << row.version;
            EXPECT_EQ(placement.text, row.version >= 77 ? QStringLiteral("P") : QString()) << row.version;
            EXPECT_EQ(placement.pointB, QPointF(3, 4));
            EXPECT_EQ(placement.size, QSize(30, 40));
            EXPECT_EQ(placement.wordB, 6u);
            EXPECT_EQ(placement.values[3], 0.5f);
        }
    }
}

TEST(Controller, AnOldPlacementAngleIsReadInDegreesOrRefusedPastTheInt32)
{
    // Streams before 150 store whole turns; the degrees must fit the int32 the record keeps.
    const auto placement = [](int32_t turns) {
        StreamBytes b;
        b.string(QStringLiteral("P"))
            .hex("3ff0000000000000" "4000000000000000")
            .u32(30).u32(40)
            .u32(uint32_t(turns))
            .hex("4008000000000000" "4010000000000000")
            .u32(5).u32(6);
        for (int i = 0; i < 4; ++i)
            b.hex("3fe0000000000000");
        return QByteArray(b);
    };
    // Integer division rounds down to 5965232. Times 360 that is 2147483520, which still fits an
    // int32, while one turn more gives 2147483880, above the limit of 2147483647.
    const int32_t most = std::numeric_limits<int32_t>::max() / 360;
    struct Row
    {
        int32_t turns;
        std::optional<int32_t> degrees; // none: refused as a damaged stream
    };
    // The limit is tried from both sides and in both signs. For 1946180607 the product cut to 32
    // bits would be 545349272, a positive number that looks valid, so the sign of a wrapped result
    // cannot reveal the overflow.
    const Row rows[] = {
        {1, 360}, {-1, -360}, {0, 0}, {most, most * 360}, {-most, -most * 360},
        {most + 1, std::nullopt}, {-most - 1, std::nullopt}, {1946180607, std::nullopt},
        {std::numeric_limits<int32_t>::min(), std::nullopt},
    };
    for (const Row& row : rows) {
        ControllerPlanTransform record;
        const auto read = [&] {
            // 149 is the last version that stores turns.
            lx_objects_test::readBinary(placement(row.turns), 149, [&](InStream& in) { record.read(in); });
        };
        if (row.degrees) {
            EXPECT_EQ(lx_objects_test::runtimeErrorText(read), "(nothing raised)") << row.turns;
            EXPECT_EQ(record.angle, *row.degrees) << row.turns;
        } else {
            EXPECT_EQ(lx_objects_test::runtimeErrorText(read), StreamError::ReadingFromFile) << row.turns;
        }
    }
    // From 150 the stream holds degrees, read as they stand.
    ControllerPlanTransform degrees;
    // The number refused above as turns is accepted here, because no multiplication takes place.
    lx_objects_test::readBinary(placement(1946180607), 150, [&](InStream& in) { degrees.read(in); });
    EXPECT_EQ(degrees.angle, 1946180607);
}

TEST(Controller, Kinds7And10ByVersion)
{
    const auto block = [](uint16_t v) {
        StreamBytes b;
        b.u8(0);
        // The mirror bool starts at 400; without it the controller reads as not mirrored.
        if (v >= 400)
            b.boolean(true);
        b.boolean(true).u32(0x0A000007).u32(0xFF000000).u32(2);
        // The aux words and both flags arrive together at 366, so an older stream leaves the whole
        // group at its defaults.
        if (v >= 366)
            b.u16(3).u16(4).boolean(true).boolean(true);
        return QByteArray(b);
    };
    for (const uint16_t version : {uint16_t(365), uint16_t(399), uint16_t(400)}) {
        const Controller vgk = readController({.version = version, .kind = 7, .block = block(version)});
        EXPECT_EQ(vgk.dmxMirrored(), version >= 400) << version;
        EXPECT_EQ(vgk.daliInterface(), 2u) << version;
        EXPECT_EQ(blockOf<Controller::Kind7Or10Block>(vgk).aux,
                  version >= 366 ? (Controller::AuxQuad{3, 4, true, true}) : Controller::AuxQuad())
            << version;
        EXPECT_EQ(vgk.dmxRefreshRate(), DmxRefreshRate::Slow);

        // Kind 10 keeps the DALI slot, but nothing reads it.
        const Controller kdmx = readController({.version = version, .kind = 10, .block = block(version)});
        EXPECT_EQ(kdmx.daliInterface(), 0xFFFFFFFFu) << version;
        // The stored id stays in the block, so it is not lost when the controller later becomes
        // kind 7, whose accessor does report it.
        EXPECT_EQ(blockOf<Controller::Kind7Or10Block>(kdmx).daliInterfaceId, 2u) << version;
    }
}

TEST(Controller, StationKindsOfOldStreams)
{
    // A station record in the order of the stream: normal brightness 70, another byte, two words
    // of which the second is the off timeout, two more bytes and the trailing value 99.
    const QByteArray record = StreamBytes().u8(70).u8(10).u32(5).u32(6).u8(1).u8(0).u32(99);
    for (const uint8_t kind : {uint8_t(6), uint8_t(8), uint8_t(9)}) {
        ControllerLegacyRecords legacy;
        const Controller c = readController({.version = 500, .kind = kind, .block = record}, &legacy);
        // The controller keeps no block for these kinds; what was read exists in the legacy
        // records alone.
        EXPECT_EQ(c.kindBlock().index(), 0u);
        ASSERT_TRUE(legacy.station.has_value());
        EXPECT_EQ(legacy.station->leadingValue, std::optional<uint32_t>(0x11111111));
        EXPECT_EQ(legacy.station->normalBrightness, 70);
        EXPECT_EQ(legacy.station->offTimeout, 6u);
        EXPECT_EQ(legacy.station->trailingValue, 99u);
        // Written again it keeps nothing of the record but still writes one in its place,
        // as every reader expects after these kinds.
        const QByteArray written = devices_test::bytesOf(c);
        const QByteArray defaultRecord = StreamBytes().u8(50).u8(25).u32(1).u32(3).u8(1).u8(1).u32(0xFFFFFFFF);
        const QByteArray tail = StreamBytes().tag(24).u32(8000).append(QByteArray(1000, '\0'));
        // The search is for the default record directly followed by the bus bits, which pins both
        // its content and its place in the stream.
        EXPECT_NE(written.indexOf(defaultRecord + tail), -1) << written.toHex().constData();
        EXPECT_EQ(devices_test::bytesOf(devices_test::readAs<Controller>(written)), written);
    }
    ControllerLegacyRecords legacy;
    readController({.version = 700, .kind = 8, .block = record}, &legacy);
    ASSERT_TRUE(legacy.station.has_value());
    // 700 is past 617, so the stream has no leading word and the optional stays empty, which
    // differs from a stored 0.
    EXPECT_FALSE(legacy.station->leadingValue.has_value());

    // Other kinds drop the leading word.
    readController({.version = 500, .kind = 11}, &legacy);
    // The variable still held the station of the read before; the copy made by readController has
    // replaced it.
    EXPECT_TRUE(legacy.isEmpty());
}

TEST(Controller, EdmxBusesByVersion)
{
    // 691 to 699: buses held inside the controller, read and dropped; before 697 a word
    // follows them.
    const auto busMap = [](uint16_t v) {
        StreamBytes b;
        // A map with one bus under key 1, framed by tag 710. At 697 the word behind the map goes
        // away and each bus record gets one of its own, so 696 writes 0xAAAA after the map and 697
        // writes 3 inside the record.
        b.tag(8).u32(1).u32(1).tag(710).string(QStringLiteral("Bus")).u8(1).u16(2);
        if (v > 696)
            b.u16(3);
        if (v < 697)
            b.u16(0xAAAA);
        return QByteArray(b);
    };
    for (const uint16_t version : {uint16_t(691), uint16_t(696), uint16_t(697), uint16_t(699)}) {
        const Controller c = readController({.version = version, .kind = 0, .buses = busMap(version)});
        // The old buses set no bits, so the full set of 8000 is there and empty.
        EXPECT_EQ(c.edmxBuses().size(), 8000u) << version;
        EXPECT_TRUE(c.edmxBuses().none()) << version;
    }

    StreamBytes bits;
    // 0x80 is the highest bit of the first byte, which is bus 7.
    bits.tag(24).u32(8000).u8(0x80).append(QByteArray(999, '\0'));
    const Controller c700 = readController({.version = 700, .kind = 0, .buses = bits});
    EXPECT_TRUE(c700.hasEdmxBus(7));
    // 8000 is one past the last bus and reads as not set, without an exception.
    EXPECT_FALSE(c700.hasEdmxBus(8000));
}

TEST(Controller, EthernetSwitchesByVersion)
{
    struct Row
    {
        uint16_t version;
        bool artPollDisabled, artSyncEnabled;
        uint16_t outputWord;
    };
    // The builder stores true for all but the KiNET switch, so a false in the other columns means
    // that the version does not have the field. The rows are the first versions with each
    // addition, plus 77 just before them.
    const Row rows[] = {{77, false, false, 0}, {78, false, true, 0}, {257, true, true, 0}, {302, true, true, 0x1234}};
    for (const Row& row : rows) {
        const Controller c = readController({.version = row.version, .kind = 0});
        EXPECT_TRUE(c.artNetBroadcastDisabled()) << row.version;
        EXPECT_EQ(c.artPollDisabled(), row.artPollDisabled) << row.version;
        EXPECT_EQ(c.artSyncEnabled(), row.artSyncEnabled) << row.version;
        EXPECT_FALSE(c.kinetSyncEnabled()) << row.version;
        EXPECT_EQ(c.outputWord(), row.outputWord) << row.version;
        // These values precede the switches in the stream and must be the same in each of the
        // versions.
        EXPECT_EQ(c.serialBaudRate(), 19200u);
        EXPECT_EQ(c.serialParity(), 1);
        EXPECT_EQ(c.auxValue(), 0xABCDu);
        EXPECT_EQ(c.gpioInputConfig(7), (GpioInputConfig{1, 2, 3}));
    }
}

// 299 is the last version with the 16-bit number and no tag; the result must equal the identity
// read from the newer form.
TEST(Controller, OldIdentityForm)
{
    const Controller c = readController({.version = 299, .kind = 0});
    EXPECT_EQ(c.id(), UserObjectId(3, QStringLiteral("C")));
}

TEST(Controller, HugeSerialCountIsRejected)
{
    // The map claims 0x10000000 entries, over 268 million, in a stream of little more than a
    // thousand bytes. The reader must end with its read error and not go by the count.
    const QByteArray bytes =
        controllerStream({.kind = 0, .serials = StreamBytes().tag(8).u32(0x10000000).u32(0)});
    Controller controller;
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { controller.read(in); });
              }),
              "Error reading from file");
}

TEST(Controller, SetKindFillsTheNewBlock)
{
    struct Row
    {
        uint8_t kind;
        uint32_t patchCapacity;
    };
    // A change to kind 1, 2, 3, 7 or 10 sets the patch capacity of that model; kinds 0, 4, 5 and 6
    // leave it alone. The 777 set beforehand is no model's value, so it shows which of the two
    // happened.
    const Row rows[] = {{1, 1024}, {2, 10240}, {3, 512}, {4, 777}, {5, 777}, {7, 512}, {10, 512}, {0, 777}, {6, 777}};
    for (const Row& row : rows) {
        Controller c;
        c.setPatchCapacity(777);
        c.setKind(row.kind);
        EXPECT_EQ(c.kind(), row.kind);
        EXPECT_EQ(c.patchCapacity(), row.patchCapacity) << int(row.kind);
        const bool hasBlock = row.kind != 0 && row.kind != 6;
        EXPECT_EQ(c.dmxRefreshRate(), hasBlock ? DmxRefreshRate::Normal : DmxRefreshRate(0xFF)) << int(row.kind);
    }

    Controller kxr;
    kxr.setKind(Controller::Kxr);
    const auto& k3 = blockOf<Controller::Kind3Block>(kxr);
    EXPECT_EQ(k3.display, DisplaySettings());
    EXPECT_EQ(k3.source, (Controller::SourcePair{0, 0xFFFF}));
    EXPECT_EQ(kxr.daliInterface(), 0xFFFFFFFFu);
    EXPECT_FALSE(kxr.kind3IdValid());

    Controller hvsx;
    hvsx.setKind(Controller::HvsX);
    const auto& k2 = blockOf<Controller::Kind2Block>(hvsx);
    EXPECT_EQ(k2.serial2BaudRate, 38400u);
    // The flag is inverted, so true as its starting value means that no alternate address is in
    // use.
    EXPECT_TRUE(k2.alternateIpUnused);
    EXPECT_EQ(k2.videoOutputWidth, 1920);
    EXPECT_EQ(k2.videoOutputHeight, 1080);
    EXPECT_EQ(k2.videoLevel, 100);
    EXPECT_EQ(k2.videoScale, 1);

    Controller hvs;
    hvs.setKind(Controller::Hvs);
    EXPECT_EQ(blockOf<Controller::Kind1Block>(hvs).modeValue, 1);
    EXPECT_EQ(hvs.secondDmxPortController(), 0xFFFFFFFFu);

    // The same kind again changes nothing.
    hvs.setDmxRefreshRate(DmxRefreshRate::Fast);
    hvs.setKind(Controller::Hvs);
    EXPECT_EQ(hvs.dmxRefreshRate(), DmxRefreshRate::Fast);
}

TEST(Controller, SetKindCarriesSharedSettings)
{
    // 7 to 10 and back keeps every setting.
    Controller vgk = sampleController(Controller::Vgk);
    // The bytes stand for all streamed settings at once, so the way back can be compared without
    // listing them.
    const QByteArray before = devices_test::bytesOf(vgk);
    vgk.setKind(Controller::Kdmx3);
    vgk.setKind(Controller::Vgk);
    EXPECT_EQ(devices_test::bytesOf(vgk), before);

    // 1 to 2: VLAN tags cleared, address carried because the flag was set.
    Controller hvs = sampleController(Controller::Hvs);
    // The reference points into the variant. setKind puts another block type in its place, so k1
    // must not be used after that call.
    auto& k1 = std::get<Controller::Kind1Block>(hvs.kindBlock());
    k1.source = {1, 9};
    hvs.setKind(Controller::HvsX);
    EXPECT_EQ(hvs.vlanTag(5), 0);
    // vlanTag gives 0 for kinds without tags anyway, so the stored entry is looked at directly to
    // prove that the tag was cleared and not just hidden.
    EXPECT_EQ(hvs.serialNumbers().at(0).vlanTag, 0);
    EXPECT_EQ(hvs.alternateIpAddress(), 0x0A000001u);
    EXPECT_FALSE(blockOf<Controller::Kind2Block>(hvs).alternateIpUnused);
    EXPECT_EQ(blockOf<Controller::Kind2Block>(hvs).source, (Controller::SourcePair{1, 9}));
    // GPIO settings of a kind with inputs stay.
    EXPECT_EQ(hvs.gpioInputConfig(1).type, 0);

    // Without the flag, the address is not carried.
    Controller noFlag = sampleController(Controller::Hvs);
    // The address 0x0A000001 is still stored at this point; clearing the flag alone is enough to
    // keep it from being carried over.
    noFlag.setUseAlternateIp(false);
    noFlag.setKind(Controller::HvsX);
    EXPECT_EQ(noFlag.alternateIpAddress(), 0u);
    EXPECT_TRUE(blockOf<Controller::Kind2Block>(noFlag).alternateIpUnused);

    // 2 to 3: the flag is the inverse of "unused", a source of kind 1 is refused, and the
    // GPIO inputs start over.
    Controller fromKind2 = sampleController(Controller::HvsX);
    auto& k2 = std::get<Controller::Kind2Block>(fromKind2.kindBlock());
    k2.alternateIpAddress = 0x0B000001;
    k2.alternateIpUnused = false;
    k2.source = {1, 9};
    fromKind2.setGpioInputType(1, 0);
    fromKind2.setKind(Controller::Kxr);
    EXPECT_TRUE(fromKind2.useAlternateIp());
    EXPECT_EQ(fromKind2.alternateIpAddress(), 0x0B000001u);
    // The pair {1, 9} was valid for kind 2 but not for kind 3, so it falls back to the empty pair
    // {0, 0xFFFF}.
    EXPECT_EQ(blockOf<Controller::Kind3Block>(fromKind2).source, (Controller::SourcePair{0, 0xFFFF}));
    EXPECT_EQ(fromKind2.gpioInputConfig(1), GpioInputConfig());

    // Video output settings come only from kind 2; a trip through kind 4 resets them.
    Controller video = sampleController(Controller::HvsX);
    // 800 is not the default width, so finding 1920 afterwards proves that the trip through kind 4
    // rebuilt the setting.
    std::get<Controller::Kind2Block>(video.kindBlock()).videoOutputWidth = 800;
    video.setKind(Controller::Zmv);
    video.setKind(Controller::HvsX);
    EXPECT_EQ(blockOf<Controller::Kind2Block>(video).videoOutputWidth, 1920);

    // 3 to 7 carries flag, address, mask and aux quad, not the source pair.
    Controller kxr = sampleController(Controller::Kxr);
    std::get<Controller::Kind3Block>(kxr.kindBlock()).aux = {1, 2, true, false};
    kxr.setKind(Controller::Vgk);
    EXPECT_EQ(blockOf<Controller::Kind7Or10Block>(kxr).aux, (Controller::AuxQuad{1, 2, true, false}));
    EXPECT_TRUE(kxr.useAlternateIp());
    // Kinds 3 and 7 both have VLAN tags, so the tag survives, unlike in the change from 1 to 2
    // above.
    EXPECT_EQ(kxr.vlanTag(), 7);

    // 7 to 1: the source pair is not carried from kind 7.
    Controller vgkToHvs = sampleController(Controller::Vgk);
    vgkToHvs.setKind(Controller::Hvs);
    EXPECT_EQ(blockOf<Controller::Kind1Block>(vgkToHvs).source, (Controller::SourcePair{0, 0xFFFF}));
    EXPECT_EQ(vgkToHvs.vlanTag(), 7);

    // 4 to 1 carries nothing.
    Controller zmv = sampleController(Controller::Zmv);
    zmv.setKind(Controller::Hvs);
    EXPECT_FALSE(zmv.useAlternateIp());
    EXPECT_EQ(zmv.alternateIpAddress(), 0u);
}

// Kinds 4 and 5 share one block type, so a change between them keeps the block except for the plus
// bytes, which are cleared on the way from kind 5 to kind 4.
TEST(Controller, SetKindBetweenVideoModels)
{
    Controller zmvPlus;
    zmvPlus.setKind(Controller::ZmvPlus);
    auto& plus = std::get<Controller::Kind4Or5Block>(zmvPlus.kindBlock());
    plus.plusByte1 = 1;
    plus.plusByte2 = 2;
    plus.plusByte3 = 3;
    plus.videoLevel = 50;
    zmvPlus.setKind(Controller::Zmv);
    const auto& asZmv = blockOf<Controller::Kind4Or5Block>(zmvPlus);
    EXPECT_EQ(asZmv.plusByte1, 0);
    EXPECT_EQ(asZmv.plusByte3, 0);
    EXPECT_EQ(asZmv.videoLevel, 50);

    // Set while the kind is 4 and still there after the change to 5: going in that direction
    // clears nothing.
    std::get<Controller::Kind4Or5Block>(zmvPlus.kindBlock()).plusByte2 = 8;
    zmvPlus.setKind(Controller::ZmvPlus);
    EXPECT_EQ(blockOf<Controller::Kind4Or5Block>(zmvPlus).plusByte2, 8);
    EXPECT_EQ(blockOf<Controller::Kind4Or5Block>(zmvPlus).videoLevel, 50);
}

TEST(Controller, VlanTagsAndSerials)
{
    Controller c;
    // Kind 0 has no VLAN tags, so the call is ignored and must not create an entry either.
    c.setVlanTag(5);
    EXPECT_TRUE(c.serialNumbers().empty());
    c.setKind(Controller::Kxr);
    // For a kind with tags, a missing index gets a new entry with an empty serial number.
    c.setVlanTag(5, 3);
    EXPECT_EQ(c.vlanTag(3), 5);
    EXPECT_EQ(c.serialNumber(3), QString());
    EXPECT_EQ(c.vlanTag(4), 0);
    // Changes the serial number and leaves the tag of the entry at 5.
    c.setSerialNumber(QStringLiteral("X"), 3);
    EXPECT_EQ(c.serialNumbers().at(3), ControllerSerial(QStringLiteral("X"), 5));
    c.setKind(Controller::Zmv);
    EXPECT_EQ(c.vlanTag(3), 0);
    // Ignored again, since kind 4 has no tags; the entry itself remains, with tag 0.
    c.setVlanTag(6, 3);
    EXPECT_EQ(c.serialNumbers().at(3).vlanTag, 0);
}

TEST(Controller, MirrorAndPatchCapacity)
{
    Controller hvs;
    hvs.setKind(Controller::Hvs);
    EXPECT_FALSE(hvs.dmxMirrored());
    hvs.setDmxMirrored(true); // capacity 1024: no effect
    EXPECT_FALSE(blockOf<Controller::Kind1Block>(hvs).dmxMirrored);
    // Lowering the capacity to 512 turns the mirror on by itself for kind 1; setDmxMirrored can
    // then turn it off again.
    hvs.setPatchCapacity(512);
    EXPECT_TRUE(hvs.dmxMirrored());
    hvs.setDmxMirrored(false);
    EXPECT_FALSE(hvs.dmxMirrored());

    Controller vgk;
    vgk.setKind(Controller::Vgk);
    // For kind 7 the capacity has no say: the mirror stays off at 512 until it is set.
    vgk.setPatchCapacity(512);
    EXPECT_FALSE(vgk.dmxMirrored());
    vgk.setDmxMirrored(true);
    EXPECT_TRUE(vgk.dmxMirrored());
}

TEST(Controller, GpioInputSetters)
{
    Controller vgk;
    vgk.setKind(Controller::Vgk);
    // Kind 7 lets inputs 0 and 1 be set, so both calls for input 2 must leave it at its defaults.
    vgk.setGpioInputType(2, 0);
    vgk.setGpioInputLowThreshold(2, 9);
    EXPECT_EQ(vgk.gpioInputConfig(2), GpioInputConfig());
    vgk.setGpioInputType(1, 1);
    vgk.setGpioInputLowThreshold(1, 9);
    vgk.setGpioInputHighThreshold(0, 90);
    // The type and the low threshold were set, while 50 is the untouched default of the high
    // threshold.
    EXPECT_EQ(vgk.gpioInputConfig(1), (GpioInputConfig{1, 9, 50}));
    EXPECT_EQ(vgk.gpioInputConfig(0).highThreshold, 90);

    Controller hvs;
    hvs.setKind(Controller::Hvs);
    hvs.setGpioInputType(7, 0);
    // Kind 1 accepts inputs 0 to 7. The indexes 8 and -1 lie just outside on either side and are
    // ignored.
    hvs.setGpioInputType(8, 0);
    hvs.setGpioInputType(-1, 0);
    EXPECT_EQ(hvs.gpioInputConfig(7).type, 0);
    EXPECT_EQ(hvs.gpioInputCount(), 8);
}

TEST(Controller, EdmxBusBits)
{
    Controller c;
    c.setEdmxBus(0, true);
    // One past the last bus: the call is ignored, which the count of 1 below confirms.
    c.setEdmxBus(8000, true);
    EXPECT_TRUE(c.hasEdmxBus(0));
    EXPECT_FALSE(c.hasEdmxBus(8000));
    EXPECT_EQ(c.edmxBuses().count(), 1u);
    c.setEdmxBus(0, false);
    EXPECT_FALSE(c.hasEdmxBus(0));
}

// Gives each test its own scratch database, because displayName looks a controller up by its
// object id in a project and cannot work on a bare object.
class ControllerDisplayName : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    // Stores a copy, so the caller's controller stays independent of the database. The returned id
    // is the one to pass to displayName.
    Archive::ObjectId store(const Controller& controller)
    {
        Archive::EditContext context;
        auto object = Archive::ObjectPtr<Controller>::fromNewObject(new Controller(controller));
        // Starts as invalid and is filled in by the add below.
        Archive::ObjectId objectId = Archive::INVALID_OBJECT;
        Archive::add(Controller::ARRAY_ID, objectId, object, m_scratch.id());
        // The commit ends the edit before the id is given out, so the lookups that follow run
        // against a finished change.
        context.commit();
        return objectId;
    }
};

TEST_F(ControllerDisplayName, NamesNumbersAndModels)
{
    Controller unnamed;
    unnamed.setKind(Controller::Hvs);
    // With an empty name the number has to stand in: the text becomes "Controller 3", and the out
    // parameter reports that the name was empty.
    unnamed.setId(UserObjectId(3, QString()));
    const Archive::ObjectId unnamedId = store(unnamed);

    Controller named;
    named.setKind(Controller::Vgk);
    named.setId(UserObjectId(4, QStringLiteral("Lobby")));
    const Archive::ObjectId namedId = store(named);

    bool wasEmpty = false;
    EXPECT_EQ(Controller::displayName(unnamedId, true, 0, &wasEmpty, m_scratch.id()),
              QStringLiteral("3: Controller 3 (HVS)"));
    EXPECT_TRUE(wasEmpty);
    EXPECT_EQ(Controller::displayName(namedId, false, 0, &wasEmpty, m_scratch.id()),
              QStringLiteral("Lobby (Vantix Control)"));
    EXPECT_FALSE(wasEmpty);
    // The third argument picks the text in brackets: 0 takes the model of the stored kind, 2 names
    // another model, 255 gives the general word and 6 gives no brackets at all. The second
    // argument puts the number in front.
    EXPECT_EQ(Controller::displayName(namedId, true, 6, nullptr, m_scratch.id()), QStringLiteral("4: Lobby"));
    EXPECT_EQ(Controller::displayName(namedId, false, 255, nullptr, m_scratch.id()),
              QStringLiteral("Lobby (Controller)"));
    EXPECT_EQ(Controller::displayName(namedId, false, 2, nullptr, m_scratch.id()), QStringLiteral("Lobby (BDMX)"));

    EXPECT_EQ(Controller::displayName(Archive::INVALID_OBJECT, true, 0, nullptr, m_scratch.id()), QString());
    // An id without an object gives an empty text, but this does not count as an empty name, so
    // the flag is false.
    EXPECT_EQ(Controller::displayName(39, true, 0, &wasEmpty, m_scratch.id()), QString());
    EXPECT_FALSE(wasEmpty);
    EXPECT_EQ(Controller::displayName(100000, true, 0, nullptr, m_scratch.id()), QString());
}


TEST(Controller, OldLayoutsLeaveWhatTheyCarriedInTheLoadCollector)
{
    // At 160 the kind 1 block still has its two legacy buses, so there is something to leave in
    // the collector.
    const uint16_t version = 160;
    const auto collector = std::make_shared<LegacyStreamedData>();
    Controller controller;
    EXPECT_TRUE(lx_objects_test::readBinary(
        controllerStream({.version = version, .kind = 1, .block = kind1Block(version)}), version, [&](InStream& in) {
            // Context value 0 is the index of the object being loaded; the records are filed under
            // it, so it must be set before the read.
            in.setContextValue(0, QVariant(uint(17)));
            in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(collector));
            // This form of read takes no records argument and instead delivers what it finds to
            // the collector in the stream's context.
            controller.read(in);
        }));
    const auto* section = collector->findSection<ControllerLegacySection>();
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->records.count(17u), 1u);
    EXPECT_EQ(section->records.at(17u).edmxBuses.size(), 2u);

    // A current stream carries nothing of the kind, so nothing is deposited.
    const auto current = std::make_shared<LegacyStreamedData>();
    EXPECT_TRUE(lx_objects_test::readBinary(
        controllerStream({.version = currentStreamVersion, .kind = 1, .block = kind1Block(currentStreamVersion)}),
        currentStreamVersion, [&](InStream& in) {
            in.setContextValue(0, QVariant(uint(3)));
            in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(current));
            controller.read(in);
        }));
    // Not even an empty section may appear, so whether a section exists tells if the load met any
    // old data.
    EXPECT_EQ(current->findSection<ControllerLegacySection>(), nullptr);
}

} // namespace controller_test
