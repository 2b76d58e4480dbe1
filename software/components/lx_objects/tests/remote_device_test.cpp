/*
 * Tests RemoteDevice and its two-byte key RDKey. The type code in the key decides which
 * alternative the variant from typeBlock() holds, and with it which bytes follow the common part
 * of the stream. The tests either build a stream by hand, read it at a given version and check the
 * fields, or write a device and check the bytes. header() gives the common part, to which a test
 * adds the bytes of one block. Type codes appear both as numbers and as letters, so 101 is 'e' and
 * 108 is 'l'.
 */
#include <gtest/gtest.h>

#include <memory>

#include "devices_test_support.h"
#include "output/remote_device.h"

namespace remote_device_test {

using devices_test::StreamBytes;

// Compares part by part through the getters, so a failure shows which part differs; `what` tells
// which copy was being compared.
void expectSameDevice(const RemoteDevice& a, const RemoteDevice& b, const char* what = "")
{
    EXPECT_EQ(a.key(), b.key()) << what;
    EXPECT_EQ(a.controllerId(), b.controllerId()) << what;
    EXPECT_EQ(a.name(), b.name()) << what;
    EXPECT_EQ(a.serialNumbers(), b.serialNumbers()) << what;
    EXPECT_TRUE(a.typeBlock() == b.typeBlock()) << what;
}

// Key frame, name (from version 300), controller and serial map.
StreamBytes header(uint8_t typeCode, uint8_t number, uint16_t version = currentStreamVersion)
{
    // Frame 162 holds the key and frame 8 the serial map, the 00a2 and 0008 of the hex streams.
    // Only the name depends on the version here. The map is put in every time, so a version that
    // had a single serial string needs its bytes built by hand.
    StreamBytes bytes;
    bytes.tag(162).u8(typeCode).u8(number);
    if (version >= 300)
        bytes.string(QStringLiteral("R"));
    bytes.u32(2);
    bytes.tag(8).u32(1).u32(0).string(QStringLiteral("S"));
    return bytes;
}

TEST(RDKey, PacksTypeCodeInTheLowByte)
{
    const RDKey key('f', 3);
    // 'f' is 0x66 and goes into the low byte, number 3 into the high byte: 3 * 256 + 102 = 870 =
    // 0x0366.
    EXPECT_EQ(key.value(), 0x0366);
    EXPECT_EQ(key.typeCode(), 102);
    EXPECT_EQ(key.number(), 3);
    // A default key has type code 255 and number 0.
    EXPECT_EQ(RDKey().value(), 0x00FF);
    RDKey edited(0x0366);
    // Each setter changes its own byte only: 0x0366 becomes 0x0966 with number 9, then 0x0965 with
    // type code 'e'.
    edited.setNumber(9);
    EXPECT_EQ(edited, RDKey('f', 9));
    edited.setTypeCode('e');
    EXPECT_EQ(edited.value(), 0x0965);
}

TEST(RDKey, OldFormWrapsTheTypeCode)
{
    RDKey key;
    // Frame 730 with a byte that is dropped, then the type code; then the number.
    const QByteArray old = StreamBytes().tag(730).u8(0x44).u8('j').u8(2);
    EXPECT_TRUE(lx_objects_test::readBinary(old, 700, [&](InStream& in) { key.read(in); }));
    EXPECT_EQ(key, RDKey('j', 2));
    // The key itself is written as type code and number alone; the frame 162 in a device's stream
    // is put around it.
    EXPECT_EQ(devices_test::bytesOf(key).toHex(), QByteArray("6a02"));
}

TEST(RemoteDevice, CurrentStreamFormOfAnIoUnit)
{
    RemoteDevice device(RDKey(RemoteDevice::Kuv44, 3));
    device.setName(QStringLiteral("R"));
    device.setControllerId(2);
    device.setSerialNumber(QStringLiteral("S"));
    // Only the name, controller and serial number were set, so the bytes from the port mode on pin
    // the default block of code 102. A string is its length in bytes followed by UTF-16 units, so
    // "R" is 00000002 0052. The 32 in each input is 50, that is 5.0 in tenths.
    const QByteArray expected = QByteArray::fromHex(
        "00a2" "66" "03"                     // key: 'f', number 3
        "00000002" "0052"                    // name "R"
        "00000002"                           // controller 2
        "0008" "00000001" "00000000" "00000002" "0053" // serials: 0 -> "S"
        "01" "00960000" "08" "01" "00"       // port mode, speed, data bits, stop bits, parity
        "020032" "020032" "020032" "020032"  // four inputs: contact closure, 0, 5.0
        "01" "01" "01" "01"                  // four outputs
        "0000" "0000" "00"                   // aux words, aux flag A
        "00" "00" "00");                     // aux flags B, C, D
    EXPECT_EQ(devices_test::bytesOf(device).toHex(), expected.toHex());
    expectSameDevice(devices_test::readAs<RemoteDevice>(expected), device);
}

TEST(RemoteDevice, BlockDefaultsByType)
{
    struct Row
    {
        uint8_t code;
        // The position in the variant's list of types, so moving an alternative there changes
        // these numbers.
        int blockIndex;
    };
    // 0 none, 1 I/O, 2 panel, 3 audio, 4 DALI gateway, 5 node, 6 station link, 7 touch station.
    const Row rows[] = {{101, 1}, {102, 1}, {103, 1}, {104, 2}, {105, 3}, {106, 4}, {107, 2}, {108, 0},
                        {109, 5}, {110, 5}, {111, 6}, {112, 6}, {113, 6}, {114, 5}, {115, 4}, {116, 7},
                        {117, 7}, {118, 7}, {119, 1}, {100, 0}, {120, 0}, {255, 0}};
    // 100 and 120 lie just outside the codes that have a block, 255 is the code of a default key,
    // and 108 has no block although its neighbours do.
    for (const Row& row : rows) {
        const RemoteDevice device{RDKey(row.code, 1)};
        EXPECT_EQ(int(device.typeBlock().index()), row.blockIndex) << int(row.code);
        EXPECT_EQ(device.controllerId(), -1);
        EXPECT_TRUE(device.serialNumbers().empty());
    }

    // std::get throws when the variant holds another alternative, so each call also checks that
    // the code gives an I/O block.
    const auto io = [](uint8_t code) { return std::get<RemoteDevice::IoBlock>(RemoteDevice::defaultBlock(code)); };
    EXPECT_EQ(io(101).inputs.size(), 8u);
    EXPECT_EQ(io(101).outputs.size(), 0u);
    EXPECT_EQ(io(102).inputs.size(), 4u);
    EXPECT_EQ(io(103).inputs.size(), 0u);
    EXPECT_EQ(io(103).outputs, std::vector<uint8_t>(8, 1));
    EXPECT_EQ(io(119).outputs.size(), 4u);
    EXPECT_EQ(io(101).portSpeed, 0x960000u);

    EXPECT_EQ(std::get<RemoteDevice::PanelBlock>(RemoteDevice::defaultBlock(104)).buttons.size(), 8u);
    EXPECT_EQ(std::get<RemoteDevice::PanelBlock>(RemoteDevice::defaultBlock(107)).buttons.size(), 16u);
    // All four interfaces of code 115 start out as NONE, not as 0.
    EXPECT_EQ(std::get<RemoteDevice::DaliGatewayBlock>(RemoteDevice::defaultBlock(115)).daliInterfaceIds,
              std::vector<uint32_t>(4, RemoteDevice::NONE));
    const auto touch = std::get<RemoteDevice::TouchStationBlock>(RemoteDevice::defaultBlock(117));
    EXPECT_EQ(touch.ipAddress, RemoteDevice::NONE);
    EXPECT_EQ(touch.display, DisplaySettings());
}

TEST(RemoteDevice, RoundTripsOfEveryBlock)
{
    // Takes in 100 and 120 as well, so devices without a block are also copied.
    for (uint8_t code = 100; code <= 120; ++code) {
        RemoteDevice device(RDKey(code, 2));
        // setName turns the line break into a space, so both stream forms carry "Dev ice".
        device.setName(QStringLiteral("Dev\nice"));
        device.setControllerId(7);
        device.setSerialNumber(QStringLiteral("A1"));
        device.setSerialNumber(QStringLiteral("B2"), 4);
        // Moves fields of the device's own block away from their defaults, so that a field lost on
        // the way shows as a difference. Alternatives without a branch stay as they are here.
        std::visit(
            [](auto& b) {
                using B = std::decay_t<decltype(b)>;
                // The lambda is compiled once for each alternative, and if constexpr drops the
                // branches whose fields that alternative lacks. A plain if would not compile.
                if constexpr (std::is_same_v<B, RemoteDevice::IoBlock>) {
                    b.portSpeed = 9600;
                    // Works for every I/O unit: code 101 has no outputs and 103 no inputs, and
                    // then the loop simply does nothing.
                    for (GpioInputConfig& input : b.inputs)
                        input = GpioInputConfig{0, 12, 34};
                    for (uint8_t& output : b.outputs)
                        output = 0;
                    b.auxFlagD = true;
                } else if constexpr (std::is_same_v<B, RemoteDevice::PanelBlock>) {
                    // back() needs a button to exist; the default panels have 8 or 16.
                    b.buttons.back().buttonByteA = 9;
                } else if constexpr (std::is_same_v<B, RemoteDevice::NodeBlock>) {
                    b.holdLastLook = true;
                    b.nodeByteB = 4;
                } else if constexpr (std::is_same_v<B, RemoteDevice::TouchStationBlock>) {
                    b.ipAddress = 0x0A00A8C0;
                    b.display.offTimeout = 30;
                }
            },
            device.typeBlock());
        // These reach the blocks that the visitor leaves alone, the DALI gateways and the station
        // links. Devices that have no slot or no primary value ignore the calls.
        device.setSlotValue(0, 11);
        device.setPrimaryValue(12);

        const QByteArray bytes = devices_test::bytesOf(device);
        const RemoteDevice binary = devices_test::readAs<RemoteDevice>(bytes);
        expectSameDevice(binary, device, "binary");
        // Writing the copy again must give the same bytes, which ties the reader and the writer to
        // each other.
        EXPECT_EQ(devices_test::bytesOf(binary), bytes) << int(code);

        QString file;
        const RemoteDevice text = devices_test::textCopy(device, &file);
        EXPECT_EQ(devices_test::bytesOf(text), bytes) << int(code) << file.toStdString();

        const std::unique_ptr<Archive::ObjectBase> clone(device.clone());
        EXPECT_EQ(devices_test::bytesOf(*dynamic_cast<const RemoteDevice*>(clone.get())), bytes);
    }
}

TEST(RemoteDevice, SerialNumbersOfOldStreams)
{
    // Version 137: one string for the project itself.
    const QByteArray v137 = StreamBytes().tag(162).u8('l').u8(1).u32(5).string(QStringLiteral("X9"));
    // The single string becomes entry 0 of the map, and the name stays empty because this version
    // has none.
    const RemoteDevice old = devices_test::readAs<RemoteDevice>(v137, 137);
    EXPECT_EQ(old.serialNumbers(), (std::map<uint32_t, QString>{{0, QStringLiteral("X9")}}));
    EXPECT_EQ(old.name(), QString());
    EXPECT_EQ(old.controllerId(), 5);

    // A map without the project's entry gains an empty one.
    const QByteArray v300 = StreamBytes()
                                .tag(162).u8('l').u8(1).string(QStringLiteral("N")).u32(0xFFFFFFFF)
                                .tag(8).u32(1).u32(3).string(QStringLiteral("Y"));
    const RemoteDevice map = devices_test::readAs<RemoteDevice>(v300, 300);
    // The stream holds entry 3 only; the reader adds entry 0, which makes two.
    EXPECT_EQ(map.serialNumbers().size(), 2u);
    EXPECT_EQ(map.serialNumber(0), QString());
    // serialNumber() gives an empty string for a missing entry too, so only the count shows that
    // entry 0 exists.
    EXPECT_TRUE(map.serialNumbers().count(0));
    EXPECT_EQ(map.serialNumber(3), QStringLiteral("Y"));
    // The controller is streamed as 32 bits and kept signed, so 0xFFFFFFFF comes back as -1.
    EXPECT_EQ(map.controllerId(), -1);
}

TEST(RemoteDevice, IoUnitsOfOldStreams)
{
    // A KUV 80 of version 92: no name, one serial string, no aux words, no aux flag A and
    // no flags C and D.
    StreamBytes kuv80;
    kuv80.tag(162).u8('e').u8(1).u32(0).string(QStringLiteral("S"));
    // Port mode 2, speed 1200, 7 data bits, 2 stop bits and parity 1, in the order of the current
    // form.
    kuv80.u8(2).u32(1200).u8(7).u8(2).u8(1);
    for (int i = 0; i < 8; ++i)
        kuv80.u8(1).u8(10).u8(20);
    kuv80.boolean(false); // aux flag B
    const RemoteDevice e = devices_test::readAs<RemoteDevice>(kuv80, 92);
    const auto& io = std::get<RemoteDevice::IoBlock>(e.typeBlock());
    EXPECT_EQ(io.portMode, 2);
    EXPECT_EQ(io.portSpeed, 1200u);
    EXPECT_EQ(io.inputs, std::vector<GpioInputConfig>(8, GpioInputConfig{1, 10, 20}));
    // Flags that the stream lacks read as true, while the aux words read as 0. That differs from a
    // new unit of code 102, which writes its flags as 00, so the values for old streams must not
    // be taken from there. Flag B is false because the stream says so.
    EXPECT_TRUE(io.auxFlagA);
    EXPECT_EQ(io.auxWordA, 0);
    EXPECT_EQ(io.auxWordB, 0);
    EXPECT_FALSE(io.auxFlagB);
    EXPECT_TRUE(io.auxFlagC);
    EXPECT_TRUE(io.auxFlagD);

    // A KUV 44 of version 750: each output takes three bytes, the first kept.
    StreamBytes kuv44 = header('f', 1);
    kuv44.u8(1).u32(0x960000).u8(8).u8(1).u8(0);
    for (int i = 0; i < 4; ++i)
        kuv44.hex("020032");
    for (int i = 0; i < 4; ++i)
        kuv44.u8(i).u8(0xAA).u8(0xBB);
    // The two aux words, then flags A, B, C and D in that order.
    kuv44.u16(1).u16(2).boolean(true).boolean(false).boolean(true).boolean(false);
    const RemoteDevice f = devices_test::readAs<RemoteDevice>(kuv44, 750);
    const auto& io44 = std::get<RemoteDevice::IoBlock>(f.typeBlock());
    // The outputs are 0, 1, 2 and 3; had AA and BB not been skipped, they would turn up as outputs
    // and shift all that follows.
    EXPECT_EQ(io44.outputs, (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(io44.auxWordA, 1);
    EXPECT_EQ(io44.auxWordB, 2);
    EXPECT_TRUE(io44.auxFlagA);
    EXPECT_TRUE(io44.auxFlagC);

    // A KUV 08 has no input extras at any version.
    StreamBytes kuv08 = header('g', 1);
    // Without inputs the port settings are followed directly by the outputs, one byte each in the
    // current version.
    kuv08.u8(1).u32(0x960000).u8(8).u8(1).u8(0);
    for (int i = 0; i < 8; ++i)
        kuv08.u8(5);
    // Flags B, C and D. The aux words and flag A are the extras that this unit does not stream.
    kuv08.boolean(true).boolean(true).boolean(false);
    const RemoteDevice g = devices_test::readAs<RemoteDevice>(kuv08);
    const auto& io08 = std::get<RemoteDevice::IoBlock>(g.typeBlock());
    EXPECT_EQ(io08.outputs, std::vector<uint8_t>(8, 5));
    EXPECT_TRUE(io08.auxFlagB);
    EXPECT_TRUE(io08.auxFlagC);
    EXPECT_FALSE(io08.auxFlagD);
}

TEST(RemoteDevice, AudioUnitStreamsBytesByMode)
{
    // The mode byte decides which bytes follow it. Mode 1 streams all six others in member order.
    // Mode 2 streams three, the first two swapped: 0b 0a 0f gives 10, 11 and, as the last member,
    // 15. Mode 3 streams the last member only. Members left out of the stream take 0, 5, 255, 5
    // and 1, in order.
    struct Row
    {
        uint8_t mode;
        const char* blockHex;
        RemoteDevice::AudioBlock expected;
    };
    const Row rows[] = {
        {1, "01" "0a" "0b" "0c" "0d" "0e" "0f", {1, 10, 11, 12, 13, 14, 15}},
        {2, "02" "0b" "0a" "0f", {2, 10, 11, 255, 5, 1, 15}},
        {3, "03" "0f", {3, 0, 5, 255, 5, 1, 15}},
    };
    for (const Row& row : rows) {
        const QByteArray bytes = StreamBytes(header('i', 1)).hex(row.blockHex);
        const RemoteDevice device = devices_test::readAs<RemoteDevice>(bytes);
        EXPECT_TRUE(std::get<RemoteDevice::AudioBlock>(device.typeBlock()) == row.expected) << int(row.mode);
        // The writer has to make the same choice by mode as the reader, including the swapped pair
        // of mode 2.
        EXPECT_EQ(devices_test::bytesOf(device).toHex(), bytes.toHex()) << int(row.mode);
    }
    const RemoteDevice audio = devices_test::readAs<RemoteDevice>(StreamBytes(header('i', 1)).hex("01" "0a0b0c0d0e0f"));
    // This is the byte after the mode, 0a here, and not the mode itself. A device without an audio
    // block gives 0.
    EXPECT_EQ(audio.audioModeByte(), 10);
    EXPECT_EQ(RemoteDevice(RDKey('e', 1)).audioModeByte(), 0);
}

TEST(RemoteDevice, NodeFieldsByVersion)
{
    struct Row
    {
        uint16_t version;
        const char* blockHex;
        uint8_t a, b;
        bool hold;
    };
    // The rows stand on both sides of each change: the two node bytes come in with version 269 and
    // the hold flag with 394. header() gets the same version, because the streams of 268 and 269
    // have no name.
    const Row rows[] = {
        {268, "", 0, 0, false},
        {269, "0304", 3, 4, false},
        {393, "0304", 3, 4, false},
        {394, "030401", 3, 4, true},
    };
    for (const Row& row : rows) {
        const QByteArray bytes = StreamBytes(header('m', 1, row.version)).hex(row.blockHex);
        const RemoteDevice device = devices_test::readAs<RemoteDevice>(bytes, row.version);
        const auto& node = std::get<RemoteDevice::NodeBlock>(device.typeBlock());
        EXPECT_EQ(node.nodeByteA, row.a) << row.version;
        EXPECT_EQ(node.nodeByteB, row.b) << row.version;
        EXPECT_EQ(node.holdLastLook, row.hold) << row.version;
        // None of these streams holds this field, so it stays at 1 at every version.
        EXPECT_EQ(node.nodeByteD, 1) << row.version;
    }
}

TEST(RemoteDevice, TouchStationAddress)
{
    RemoteDevice device(RDKey('t', 0));
    // A reference into the device's own block, so setting the address through it changes what the
    // device returns and writes.
    auto& touch = std::get<RemoteDevice::TouchStationBlock>(device.typeBlock());
    // A new touch station holds NONE, which counts as no address.
    EXPECT_FALSE(device.ipAddressIsSet());
    // 192.168.0.10 with its four bytes in network order in memory.
    touch.ipAddress = 0x0A00A8C0;
    EXPECT_TRUE(device.ipAddressIsSet());
    // The getter swaps the bytes, so the stored 0x0A00A8C0 comes back as 0xC0A8000A. The stream
    // takes the stored value as it is, 0a 00 a8 c0.
    EXPECT_EQ(device.ipAddress(), 0xC0A8000Au);
    // A device without a touch station block answers NONE and does not fail.
    EXPECT_EQ(RemoteDevice(RDKey('e', 1)).ipAddress(), RemoteDevice::NONE);
    EXPECT_FALSE(RemoteDevice(RDKey('e', 1)).ipAddressIsSet());

    // Address, brightnesses, time-outs as 32-bit values, display flags.
    const QByteArray block = QByteArray::fromHex("0a00a8c0" "32" "19" "00000001" "00000003" "01" "01");
    const QByteArray written = devices_test::bytesOf(device);
    // Only the end is compared, since key, name, controller and serials come first. The display
    // part was never set and shows its defaults, with brightnesses 0x32 = 50 and 0x19 = 25.
    EXPECT_TRUE(written.endsWith(block)) << written.toHex().constData();
    const RemoteDevice read = devices_test::readAs<RemoteDevice>(StreamBytes(header('t', 0)).append(block));
    EXPECT_EQ(read.ipAddress(), 0xC0A8000Au);
}

// A device goes by its serial number when its number is above typeLimit() of its code: with limit
// 15, 'e' 15 does not and 'e' 16 does. Stations do so even at number 0, as 't', 'q' and 'p' show,
// though a limit of 0 alone would say no. Codes without a known type, such as 'x' and 255, behave
// as with limit 0.
TEST(RemoteDevice, IdentifiedBySerial)
{
    struct Row
    {
        uint8_t code;
        uint8_t number;
        bool bySerial;
    };
    const Row rows[] = {
        {'e', 15, false}, {'e', 16, true}, {'s', 4, false}, {'s', 5, true}, {'r', 5, true},
        {'w', 15, false}, {'l', 0, false}, {'t', 0, true},  {'o', 1, true}, {'q', 0, true},
        {'d', 0, false},  {'d', 1, true},  {255, 0, false}, {255, 3, true}, {'p', 0, true},
        {'v', 200, true}, {'x', 0, false}, {'x', 1, true},
    };
    for (const Row& row : rows) {
        const RemoteDevice device{RDKey(row.code, row.number)};
        EXPECT_EQ(device.identifiedBySerial(), row.bySerial) << row.code << " " << int(row.number);
        // For a new device without any serial number both questions must have the same answer.
        EXPECT_EQ(device.hasValidSetting(), row.bySerial) << row.code << " " << int(row.number);
    }
    // The limit is the highest number that is still not identified by serial.
    EXPECT_EQ(RemoteDevice::typeLimit('e'), 15);
    EXPECT_EQ(RemoteDevice::typeLimit('n'), 15);
    EXPECT_EQ(RemoteDevice::typeLimit('w'), 15);
    EXPECT_EQ(RemoteDevice::typeLimit('r'), 4);
    EXPECT_EQ(RemoteDevice::typeLimit('o'), 0);
    EXPECT_EQ(RemoteDevice::typeLimit('d'), 0);
}

TEST(RemoteDevice, TypeQueries)
{
    for (uint8_t code : {'o', 'p', 'q', 't', 'u', 'v'})
        EXPECT_TRUE(RemoteDevice(RDKey(code, 0)).isStation()) << code;
    for (uint8_t code : {'e', 'n', 'r', 's', 'w', 'd'})
        EXPECT_FALSE(RemoteDevice(RDKey(code, 0)).isStation()) << code;

    const RemoteDevice e{RDKey('e', 1)}, f{RDKey('f', 1)}, w{RDKey('w', 1)}, l{RDKey('l', 1)};
    // Inputs count from 0, so the 8 inputs of 'e' are 0 to 7 and the 4 of 'f' are 0 to 3. A device
    // without an I/O block has none, and a negative index is refused.
    EXPECT_TRUE(e.hasInput(7));
    EXPECT_FALSE(e.hasInput(8));
    EXPECT_TRUE(w.hasInput(7));
    EXPECT_TRUE(f.hasInput(3));
    EXPECT_FALSE(f.hasInput(4));
    EXPECT_FALSE(l.hasInput(0));
    EXPECT_FALSE(e.hasInput(-1));

    RemoteDevice link{RDKey('p', 0)};
    EXPECT_EQ(link.primaryValue(), RemoteDevice::NONE);
    link.setPrimaryValue(6);
    EXPECT_EQ(link.primaryValue(), 6u);
    RemoteDevice notLink{RDKey('t', 0)};
    // Only the station link 'p' keeps a primary value here; the touch station drops it without an
    // error and still answers NONE.
    notLink.setPrimaryValue(6);
    EXPECT_EQ(notLink.primaryValue(), RemoteDevice::NONE);
}

TEST(RemoteDevice, DaliSlots)
{
    // Code 'j' has one slot and 's' has four. A value set past the last slot is dropped, reading
    // there gives NONE, and the dropped value is not found by slotMatches().
    RemoteDevice j{RDKey('j', 1)};
    j.setSlotValue(0, 4);
    j.setSlotValue(1, 5);
    EXPECT_EQ(j.slotValue(0), 4u);
    EXPECT_EQ(j.slotValue(1), RemoteDevice::NONE);
    EXPECT_TRUE(j.slotMatches(4));
    EXPECT_FALSE(j.slotMatches(5));

    RemoteDevice s{RDKey('s', 1)};
    s.setSlotValue(3, 8);
    s.setSlotValue(4, 9);
    EXPECT_EQ(s.slotValue(3), 8u);
    EXPECT_EQ(s.slotValue(4), RemoteDevice::NONE);
    // The 8 is in the last slot, so the search has to go through all four.
    EXPECT_TRUE(s.slotMatches(8));
    EXPECT_FALSE(s.slotMatches(9));

    // An I/O unit has no slots, so it takes nothing and matches nothing.
    RemoteDevice e{RDKey('e', 1)};
    e.setSlotValue(0, 4);
    EXPECT_EQ(e.slotValue(0), RemoteDevice::NONE);
    EXPECT_FALSE(e.slotMatches(4));
}

TEST(RemoteDevice, SerialNumberEditing)
{
    RemoteDevice device{RDKey('e', 1)};
    // Without a second argument the serial number goes to entry 0, the one for the project itself.
    device.setSerialNumber(QStringLiteral("P"));
    device.setSerialNumber(QStringLiteral("Q"), 3);
    EXPECT_EQ(device.serialNumber(3), QStringLiteral("Q"));
    EXPECT_EQ(device.serialNumber(9), QString());

    // Clearing entry 0 only empties it, so the map keeps the entry that the reader also adds when
    // a stream lacks it. Any other entry is removed, as 3 is below.
    device.clearSerialNumber(0);
    EXPECT_TRUE(device.serialNumbers().count(0));
    EXPECT_EQ(device.serialNumber(0), QString());
    device.clearSerialNumber(3);
    EXPECT_FALSE(device.serialNumbers().count(3));

    device.setName(QStringLiteral("a\nb"));
    EXPECT_EQ(device.name(), QStringLiteral("a b"));
    // Changes the number alone; the type code stays, and with it the block.
    device.setNumber(9);
    EXPECT_EQ(device.key(), RDKey('e', 9));
}

TEST(RemoteDevice, HugeSerialCountIsRejected)
{
    // The serial map claims 2147483647 entries and then the stream ends. Reading has to stop with
    // the general read error.
    const QByteArray bytes = StreamBytes().tag(162).u8('l').u8(1).string(QString()).u32(0).tag(8).u32(0x7FFFFFFF);
    RemoteDevice device;
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { device.read(in); });
              }),
              "Error reading from file");
}

} // namespace remote_device_test
