/*
 * Checks a DALI interface object: its identity, groups for each frame type, devices with their
 * instances, a flag and the test settings. Small builder functions put together the expected
 * streams piece by piece, in the order the reader consumes them. Older versions are read from such
 * streams and written again to show how they turn into the current layout. Very old streams also
 * carry a list that does not belong to the interface; it goes to a collector passed in the
 * stream's context. The last tests cover device instances on their own and an interface stored in
 * a database.
 */
#include <gtest/gtest.h>

#include <memory>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/legacy_streamed_data.h"
#include "archive/object_ptr.h"
#include "dali/dali_interface.h"
#include "devices_test_support.h"

namespace dali_interface_test {

using devices_test::StreamBytes;
using Dali::FrameType;

// Frame tags of the parts that make up an interface stream. The builders and the tests share them,
// so each frame is spelled the same way throughout.
constexpr int kUserObjectIdTag = 441;
constexpr int kGroupTag = 132;
constexpr int kDeviceTag = 671;
constexpr int kInstanceTag = 672;
constexpr int kTestSettingsTag = 206;
constexpr int kScheduleTag = 188;
constexpr int kMapTag = 8;
constexpr int kBitsetTag = 19;

// A group as a map entry: its number, then the group framed by 132.
StreamBytes& group(StreamBytes& bytes, uint32_t number, const QString& name = QString(),
                   const char* members = "0000000000000000")
{
    // The members are a 64-bit set written lowest byte first. In "0102000000000000" the byte 01 is
    // bit 0 and the byte 02 is bit 9, so it stands for short addresses 0 and 9.
    return bytes.u32(number).tag(kGroupTag).string(name).tag(kBitsetTag).hex(members);
}

// The settings of a new interface, framed by 206: both switches off, both schedules at
// their defaults.
StreamBytes& defaultTestSettings(StreamBytes& bytes)
{
    // The first two bytes are the switches; the two schedule frames have the same default content.
    return bytes.tag(kTestSettingsTag)
        .hex("0000")
        .tag(kScheduleTag)
        .hex("00000201000100")
        .tag(kScheduleTag)
        .hex("00000201000100");
}

// The 32 device groups of a new interface, without the frame-type byte.
StreamBytes& constructedDeviceGroups(StreamBytes& bytes)
{
    // The frame-type byte is left to the caller because it precedes the map, as in u8(24) followed
    // by this function.
    bytes.tag(kMapTag).u32(32);
    for (uint32_t number = 0; number < 32; ++number)
        group(bytes, number);
    return bytes;
}

TEST(DaliInterface, NewInterfaceBytes)
{
    // A const object makes the lookups go through the const accessors, which cannot add a missing
    // frame type.
    const DaliInterface fresh;
    EXPECT_EQ(fresh.id(), UserObjectId());
    // Only the control device frame type has a map after construction. Asking for the control gear
    // groups still gives an empty map, not an error.
    EXPECT_EQ(fresh.groupMaps().size(), 1u);
    EXPECT_EQ(fresh.groups(FrameType::ControlDevice).size(), 32u);
    EXPECT_TRUE(fresh.groups(FrameType::ControlGear).empty());
    EXPECT_TRUE(fresh.deviceInstances().empty());
    EXPECT_FALSE(fresh.interfaceFlag());
    EXPECT_EQ(fresh.testSettings(), DaliTestSettings());

    StreamBytes expected;
    // The parts follow in the fixed order of the stream: identity, frame types with their groups,
    // devices, flag, test settings.
    expected.tag(kUserObjectIdTag).u32(0).string(QString()); // identity
    expected.u8(1).u8(24);                                   // one frame type: control devices
    constructedDeviceGroups(expected);
    expected.tag(kMapTag).u32(0); // no devices
    expected.u8(0);               // flag
    defaultTestSettings(expected);
    EXPECT_EQ(devices_test::bytesOf(fresh).toHex(), expected.bytes().toHex());
}

TEST(DaliInterface, CurrentStreamWithDevices)
{
    // Interface 2 "Bus", frame type 16 holding group 5 "Hall" with short addresses 0 and
    // 9, frame type 24 holding nothing, one device at short address 7 with two instances
    // reported and instance 1 recorded, the flag set, switch B on.
    StreamBytes bytes;
    bytes.tag(kUserObjectIdTag).u32(2).string(QStringLiteral("Bus"));
    bytes.u8(2);
    bytes.u8(16).tag(kMapTag).u32(1);
    group(bytes, 5, QStringLiteral("Hall"), "0102000000000000");
    bytes.u8(24).tag(kMapTag).u32(0);
    // One device, at key 7. Its record begins with the reported instance count, 2, which is
    // independent of the number of instance records that follow.
    bytes.tag(kMapTag).u32(1).u8(7).tag(kDeviceTag).u8(2);
    // A map with a single record under instance number 1, so only one of the two reported
    // instances is described.
    bytes.tag(kMapTag).u32(1).u8(1).tag(kInstanceTag);
    bytes.u8(3).boolean(false).u8(9).u32(2).u8(5).u32(0x00112233); // type, enabled, group, scheme, priority, filter
    bytes.u8(0x41);                                               // capabilities
    bytes.boolean(true);
    // Bytes 00 01 mean switch A off and switch B on. The second schedule takes five bytes instead
    // of seven: how long a schedule is depends on what it holds.
    bytes.tag(kTestSettingsTag).hex("0001").tag(kScheduleTag).hex("00000201000100").tag(kScheduleTag).hex("0102000102");

    const auto read = devices_test::readAs<DaliInterface>(bytes);
    EXPECT_EQ(read.id(), UserObjectId(2, QStringLiteral("Bus")));
    EXPECT_EQ(read.userNumber(), 2);
    // Frame type 16 in the stream is ControlGear, and 24 is ControlDevice.
    ASSERT_TRUE(read.hasGroup(FrameType::ControlGear, 5));
    const DaliGroup& hall = read.groups(FrameType::ControlGear).at(5);
    EXPECT_EQ(hall.name, QStringLiteral("Hall"));
    EXPECT_EQ(hall.members.to_ullong(), (1ull << 0) | (1ull << 9));
    EXPECT_TRUE(read.groups(FrameType::ControlDevice).empty()) << "the stream's map replaces the constructed one";
    // A new interface has group 0 for control devices; the empty map in the stream has removed it.
    EXPECT_FALSE(read.hasGroup(FrameType::ControlDevice, 0));

    EXPECT_EQ(read.instanceCount(7), 2);
    // A device that is not in the map reports zero instances.
    EXPECT_EQ(read.instanceCount(8), 0);
    // An instance address carries the instance number in its high byte, so 0x01FF means instance
    // 1.
    const DaliDeviceInstances::Instance instance = read.instance(7, 0x01FF);
    EXPECT_EQ(instance.instanceType(), 3);
    EXPECT_FALSE(instance.enabled());
    EXPECT_EQ(instance.primaryGroup(), 9);
    EXPECT_EQ(instance.eventScheme(), 2);
    EXPECT_EQ(instance.eventPriority(), 5);
    EXPECT_EQ(instance.eventFilter(), 0x00112233u);
    EXPECT_EQ(read.deviceInstances().at(7).capabilities(), 0x41);
    EXPECT_TRUE(read.interfaceFlag());
    EXPECT_TRUE(read.testSettings().testSwitchB);
    EXPECT_EQ(read.testSettings().scheduleB.kind, 0);
    EXPECT_EQ(read.testSettings().scheduleB.word, 0x0102);

    // Writing gives back the bytes that were read, so no field is lost or normalised on the way.
    EXPECT_EQ(devices_test::bytesOf(read).toHex(), bytes.bytes().toHex());
}

TEST(DaliInterface, FrameTypesTheStreamDoesNotMentionKeepWhatTheObjectHeld)
{
    DaliInterface interface;
    // Prepares state that the stream does not mention, in a frame type and in the device map, to
    // tell apart what reading clears and what it keeps.
    interface.groupMaps()[FrameType::ControlGear][1].name = QStringLiteral("kept");
    interface.deviceInstances()[3].setInstanceCount(1);

    StreamBytes bytes;
    bytes.tag(kUserObjectIdTag).u32(1).string(QString());
    // Mentions frame type 24 only, with the single group 31.
    bytes.u8(1).u8(24).tag(kMapTag).u32(1);
    group(bytes, 31, QStringLiteral("only"));
    bytes.tag(kMapTag).u32(0).u8(0);
    defaultTestSettings(bytes);
    devices_test::readInto(interface, bytes);

    EXPECT_EQ(interface.groups(FrameType::ControlGear).at(1).name, QStringLiteral("kept"));
    // Without the clearing, the 32 constructed groups would still be there, with group 31 merely
    // renamed.
    ASSERT_EQ(interface.groups(FrameType::ControlDevice).size(), 1u) << "a mentioned frame type is cleared first";
    EXPECT_EQ(interface.groups(FrameType::ControlDevice).at(31).name, QStringLiteral("only"));
    EXPECT_TRUE(interface.deviceInstances().empty()) << "the device map is cleared first";
}

TEST(DaliInterface, Version610GroupsAreControlGearGroups)
{
    // In this version one group map stands directly after the identity, with no frame-type count
    // and no device map.
    StreamBytes bytes;
    bytes.tag(kUserObjectIdTag).u32(4).string(QStringLiteral("Old"));
    bytes.tag(kMapTag).u32(2);
    group(bytes, 0, QStringLiteral("A"), "ff00000000000000");
    group(bytes, 3, QString(), "0000000000000080");
    // The flag follows the groups at once.
    bytes.u8(0);
    defaultTestSettings(bytes);

    const auto read = devices_test::readAs<DaliInterface>(bytes, 610);
    const DaliInterface::GroupMap& gear = read.groups(FrameType::ControlGear);
    ASSERT_EQ(gear.size(), 2u);
    EXPECT_EQ(gear.at(0).name, QStringLiteral("A"));
    EXPECT_EQ(gear.at(0).members.to_ullong(), 0xFFull);
    // The byte 80 is the last of the eight, so it sets the highest bit, 63.
    EXPECT_EQ(gear.at(3).members.to_ullong(), 1ull << 63);
    // The stream says nothing about control device groups, so those of the constructor remain.
    EXPECT_EQ(read.groups(FrameType::ControlDevice).size(), 32u) << "as constructed";
    EXPECT_TRUE(read.deviceInstances().empty());

    // Written again: two frame types, 16 first.
    StreamBytes expected;
    // The old single map now appears under frame type 16, followed by the constructed device
    // groups under 24 and an empty device map.
    expected.tag(kUserObjectIdTag).u32(4).string(QStringLiteral("Old"));
    expected.u8(2).u8(16).tag(kMapTag).u32(2);
    group(expected, 0, QStringLiteral("A"), "ff00000000000000");
    group(expected, 3, QString(), "0000000000000080");
    expected.u8(24);
    constructedDeviceGroups(expected);
    expected.tag(kMapTag).u32(0).u8(0);
    defaultTestSettings(expected);
    EXPECT_EQ(devices_test::bytesOf(read).toHex(), expected.bytes().toHex());
}

TEST(DaliInterface, Version688DevicesLackCapabilities)
{
    StreamBytes bytes;
    bytes.tag(kUserObjectIdTag).u32(1).string(QString());
    // No frame types at all, which leaves the 32 constructed groups in place; they appear again in
    // the expected output.
    bytes.u8(0);
    bytes.tag(kMapTag).u32(2);
    // Device 0 with a count of 0 and no records. In this version the record ends after the map,
    // without a capabilities byte.
    bytes.u8(0).tag(kDeviceTag).u8(0).tag(kMapTag).u32(0);
    bytes.u8(63).tag(kDeviceTag).u8(4).tag(kMapTag).u32(0);
    bytes.u8(0);
    defaultTestSettings(bytes);

    DaliInterface interface;
    // Sets a value on a device that the stream also contains, so that a reader reusing the old
    // entry would be noticed.
    interface.deviceInstances()[0].setCapabilities(9);
    devices_test::readInto(interface, bytes, 688);
    ASSERT_EQ(interface.deviceInstances().size(), 2u);
    EXPECT_EQ(interface.deviceInstances().at(0).capabilities(), 0) << "not what the object held";
    EXPECT_EQ(interface.deviceInstances().at(63).capabilities(), 0);
    // The reported count is kept even though there are no instance records.
    EXPECT_EQ(interface.instanceCount(63), 4);

    // Each device record ends with the byte 0 when written again.
    StreamBytes expected;
    expected.tag(kUserObjectIdTag).u32(1).string(QString());
    expected.u8(1).u8(24);
    constructedDeviceGroups(expected);
    expected.tag(kMapTag).u32(2);
    expected.u8(0).tag(kDeviceTag).u8(0).tag(kMapTag).u32(0).u8(0);
    expected.u8(63).tag(kDeviceTag).u8(4).tag(kMapTag).u32(0).u8(0);
    expected.u8(0);
    defaultTestSettings(expected);
    EXPECT_EQ(devices_test::bytesOf(interface).toHex(), expected.bytes().toHex());
}

TEST(DaliInterface, Version299IdentityIsUnframed)
{
    StreamBytes bytes;
    // Number and name come without the 441 frame. The number is larger than 65535, so it also
    // shows that it is not cut to 16 bits.
    bytes.u32(70000).string(QStringLiteral("Basement"));
    bytes.tag(6).u32(0); // the legacy list, empty
    // This is the group map; the flag and the test settings follow.
    bytes.tag(kMapTag).u32(0);
    bytes.u8(0);
    defaultTestSettings(bytes);
    const auto read = devices_test::readAs<DaliInterface>(bytes, 299);
    EXPECT_EQ(read.id(), UserObjectId(70000, QStringLiteral("Basement")));
    EXPECT_EQ(read.userNumber(), 70000);
}

// Reads an old interface stream as the database load does: with the collector and the
// ObjectId in the stream's context.
DaliInterface readWithCollector(const QByteArray& bytes, uint16_t version,
                                const std::shared_ptr<LegacyStreamedData>& collector, uint objectId)
{
    // Returned by value, so a test can examine the interface separately from what went to the
    // collector.
    DaliInterface interface;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, version, [&](InStream& in) {
        // Both context values must be in place before read runs, since the reader looks for them
        // when it meets the old list. Index 0 holds the id under which the list is filed.
        in.setContextValue(0, QVariant(objectId));
        in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(collector));
        interface.read(in);
    }));
    return interface;
}

TEST(DaliInterface, LegacyListsGoToTheLoadCollector)
{
    // Everything after the old list is the same in these versions: an empty group map, the flag
    // and the test settings.
    const auto tail = [](StreamBytes& bytes) -> StreamBytes& {
        bytes.tag(kMapTag).u32(0).u8(0);
        return defaultTestSettings(bytes);
    };
    // Version 363: framed pairs.
    StreamBytes pairs;
    pairs.tag(kUserObjectIdTag).u32(1).string(QString());
    // Two entries, each in a 400 frame holding a pair of numbers.
    pairs.tag(6).u32(2).tag(400).u32(10).u32(20).tag(400).u32(11).u32(0);
    tail(pairs);
    // Version 165: an unframed identity and bare values, each becoming the pair (v, 1).
    StreamBytes values;
    values.u32(1).string(QString());
    // Two entries without frames and with one number each; 5 becomes the pair (5, 1).
    values.tag(6).u32(2).u32(5).u32(6);
    tail(values);

    // Both reads share the collector. Their object ids, 17 and 4, keep the lists apart within the
    // one section.
    const auto collector = std::make_shared<LegacyStreamedData>();
    const DaliInterface fromPairs = readWithCollector(pairs, 363, collector, 17);
    readWithCollector(values, 165, collector, 4);
    const auto* section = collector->findSection<DaliInterfaceLegacySection>();
    // The section exists only once a list has been collected, so the pointer has to be checked
    // before use.
    ASSERT_NE(section, nullptr);
    using List = DaliInterfaceLegacySection::List;
    EXPECT_EQ(section->lists.at(17), (List{{10, 20}, {11, 0}}));
    EXPECT_EQ(section->lists.at(4), (List{{5, 1}, {6, 1}}));

    // The interface keeps no trace of the list.
    DaliInterface plain;
    plain.setId(UserObjectId(1, QString()));
    plain.groupMaps()[FrameType::ControlGear];
    EXPECT_EQ(devices_test::bytesOf(fromPairs).toHex(), devices_test::bytesOf(plain).toHex());

    // Without a collector the list is read and dropped.
    devices_test::readAs<DaliInterface>(pairs, 363);

    // From 364 there is no list.
    StreamBytes current;
    current.tag(kUserObjectIdTag).u32(1).string(QString());
    tail(current);
    const auto none = std::make_shared<LegacyStreamedData>();
    readWithCollector(current, 364, none, 3);
    // Reading a stream without the list leaves the collector empty rather than adding an empty
    // section.
    EXPECT_EQ(none->findSection<DaliInterfaceLegacySection>(), nullptr);
}

TEST(DaliInterface, OldLayoutInTheTextForm)
{
    // A version 363 text file: the legacy list's entries are named by their registered
    // name, which several legacy records share.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("interface.dolkt"));
    {
        // The stream is told to write as version 363, while the old layout itself is spelled out
        // by hand below.
        TextOutStream out(363);
        out.open(path);
        // 134 is the interface's own type number. The reader at the end consumes this outer frame
        // along with the content.
        out.openTag(134, true);
        Archive::writeFramed(out, UserObjectId(6, QStringLiteral("Old")));
        // The list has one entry, the pair (8, 2), with its count written ahead of it.
        out.openTag(6, true);
        out << quint32(1);
        out.openTag(400, true);
        out << quint32(8) << quint32(2);
        out.closeTag(400);
        out.closeTag(6);
        // One group under number 2, then the flag.
        out << DaliInterface::GroupMap{{2, DaliGroup()}} << false;
        Archive::writeFramed(out, DaliTestSettings());
        out.closeTag(134);
        out.close();
    }
    const auto collector = std::make_shared<LegacyStreamedData>();
    DaliInterface interface;
    TextInStream in;
    // The version passed here is not the one that counts: the file states its own, and the check
    // below sees 363. Without that the current layout would be expected.
    in.open(path, currentStreamVersion);
    ASSERT_EQ(in.version(), 363);
    // The list must be filed under this id, 5, and not under the interface's user number 6.
    in.setContextValue(0, QVariant(uint(5)));
    in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(collector));
    readStreamValue(in, interface);
    EXPECT_EQ(interface.id(), UserObjectId(6, QStringLiteral("Old")));
    // The single group map of the old layout ends up under control gear here too, as in the binary
    // form.
    EXPECT_TRUE(interface.hasGroup(FrameType::ControlGear, 2));
    ASSERT_NE(collector->findSection<DaliInterfaceLegacySection>(), nullptr);
    EXPECT_EQ(collector->findSection<DaliInterfaceLegacySection>()->lists.at(5),
              (DaliInterfaceLegacySection::List{{8, 2}}));
}

TEST(DaliInterface, DamagedCountsAreRefused)
{
    // 200 frame types announced, none following.
    StreamBytes frameTypes;
    // The stream ends right after the count, so the reader must stop with an error instead of
    // filling in frame types.
    frameTypes.tag(kUserObjectIdTag).u32(1).string(QString()).u8(200);
    // A legacy list claiming a billion entries.
    StreamBytes legacy;
    // The count is followed by nothing. Reserving room for it before reading any entry would ask
    // for a very large block of memory.
    legacy.tag(kUserObjectIdTag).u32(1).string(QString()).tag(6).u32(1000000000);
    const struct
    {
        const char* what;
        QByteArray bytes;
        uint16_t version;
    } rows[] = {{"frame types", frameTypes, currentStreamVersion}, {"legacy list", legacy, 300}};
    for (const auto& row : rows) {
        // The interface is read into a new object for each row, and any raised error counts as a
        // refusal.
        DaliInterface interface;
        EXPECT_NE(lx_objects_test::runtimeErrorText([&] {
                      lx_objects_test::readBinary(row.bytes, row.version, [&](InStream& in) { interface.read(in); });
                  }),
                  "(nothing raised)")
            << row.what;
    }
}

TEST(DaliInterface, RoundTripsAndCopies)
{
    DaliInterface interface;
    // Angle brackets, an ampersand and quotes check that the text form keeps characters that could
    // be mistaken for markup.
    interface.setId(UserObjectId(12, QStringLiteral("Ground <floor> & \"stairs\"")));
    interface.groupMaps()[FrameType::ControlGear][15].name = QStringLiteral("Exit");
    // The highest member bit for one frame type and, on the next line, the lowest for the other
    // cover both ends of the set.
    interface.groupMaps()[FrameType::ControlGear][15].members.set(63);
    interface.groupMaps()[FrameType::ControlDevice][2].members.set(0);
    DaliDeviceInstances& device = interface.deviceInstances()[12];
    device.setInstanceCount(3);
    device.setCapabilities(0xFF);
    // Each of the three setters addresses a different instance, 2, 0 and 1, so the device gets
    // three records, each with the other fields at their defaults.
    device.setInstanceType(0x0200, 31);
    device.setInstanceEventFilter(0x0000, 0xFFFFFFFF);
    // A negative scheme shows that the sign is kept in both stream forms.
    device.setInstanceEventScheme(0x0100, -7);
    interface.setInterfaceFlag(true);
    interface.testSettings().testSwitchA = true;
    interface.testSettings().scheduleA.kind = 3;
    interface.testSettings().scheduleA.subKind = 1;

    // The copies are compared through their bytes, which covers the whole streamed state at once.
    const QByteArray bytes = devices_test::bytesOf(interface);
    QString text;
    for (const DaliInterface& copy :
         {devices_test::readAs<DaliInterface>(bytes), devices_test::textCopy(interface, &text)})
        EXPECT_EQ(devices_test::bytesOf(copy).toHex(), bytes.toHex());
    EXPECT_TRUE(text.contains(QStringLiteral("DaliDeviceInstances"))) << text.toStdString();

    // The caller owns the clone; the pointer obtained from the cast below is only a view of it.
    const std::unique_ptr<Archive::ObjectBase> clone(interface.clone());
    auto* cloned = dynamic_cast<DaliInterface*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    // The clone has the same content but no place in a database yet.
    EXPECT_EQ(cloned->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(devices_test::bytesOf(*cloned), bytes);
    // Changes a group and a device in the clone; if either map were shared, the bytes of the
    // original would change as well.
    cloned->groupMaps()[FrameType::ControlGear][15].name.clear();
    cloned->deviceInstances()[12].setInstanceCount(0);
    EXPECT_EQ(devices_test::bytesOf(interface), bytes) << "the clone is deep";
    EXPECT_EQ(clone->typeNumber(), 134);
}

TEST(DaliInterface, LookupsOfAbsentDevicesAndInstances)
{
    DaliInterface interface;
    interface.deviceInstances()[5].setInstanceCount(2);
    interface.deviceInstances()[5].setInstanceType(0x0000, 1);
    const DaliDeviceInstances::Instance defaults;
    // Two ways to miss: device 6 does not exist, and device 5 exists but has no record for
    // instance 1. Both give a default instance, so a caller cannot tell them apart from the
    // result.
    for (const auto& [address, instanceAddress] : {std::pair<uint8_t, uint16_t>{6, 0x0000}, {5, 0x0100}}) {
        const DaliDeviceInstances::Instance found = interface.instance(address, instanceAddress);
        EXPECT_EQ(found, defaults);
        EXPECT_EQ(found.instanceType(), 255);
        EXPECT_TRUE(found.enabled());
        EXPECT_EQ(found.primaryGroup(), 255);
        EXPECT_EQ(found.eventScheme(), 0);
        EXPECT_EQ(found.eventPriority(), 4);
        EXPECT_EQ(found.eventFilter(), 0u);
    }
    // 0x00AB still means instance 0, whose type was set to 1 above.
    EXPECT_EQ(interface.instance(5, 0x00AB).instanceType(), 1)
        << "the low byte of an instance address is not looked at";
    // Constructed group numbers run from 0 to 31, so 32 is the first one missing.
    EXPECT_FALSE(interface.hasGroup(FrameType::ControlDevice, 32));
    EXPECT_TRUE(interface.hasGroup(FrameType::ControlDevice, 31));
    // A frame type without any map is answered with false too.
    EXPECT_FALSE(interface.hasGroup(FrameType(0), 0));
}

TEST(DaliDeviceInstances, SettersAndInstanceRecords)
{
    DaliDeviceInstances device;
    // Asking for a record creates it when it is missing, which gives four records for numbers 0 to
    // 3.
    for (uint8_t number = 0; number < 4; ++number)
        device.instanceRecord(number).setEventPriority(number);
    ASSERT_EQ(device.instances().size(), 4u);
    // The order of calls matters: set the count first and the instances afterwards, because
    // setting it discards the records.
    device.setInstanceCount(2);
    EXPECT_EQ(device.instanceCount(), 2);
    EXPECT_TRUE(device.instances().empty()) << "a new count drops every record";

    // Group 7's address is 0x0780: the marker low, the number high.
    device.setInstancePrimaryGroup(0x0300, 0x0780);
    const DaliDeviceInstances::Instance three = device.instance(0x0300);
    EXPECT_EQ(three.primaryGroup(), 7);
    EXPECT_EQ(three.primaryGroupAddress(), 0x0780);
    // A setter on a missing instance inserts a record first; the fields it does not set keep their
    // defaults, here type 255.
    EXPECT_EQ(three.instanceType(), 255) << "inserted with the defaults";

    device.setInstanceType(0x0300, 4);
    device.setInstanceEventFilter(0x0300, 0xAB123456);
    EXPECT_EQ(device.instance(0x0300).eventFilter(), 0xAB123456u) << "stored unchanged";
    // The full 32-bit filter is stored, but this accessor returns the low 24 bits: 0xAB123456
    // becomes 0x00123456.
    EXPECT_EQ(device.instance(0x0300).typeAndFilter(), std::make_pair(uint8_t(4), uint32_t(0x00123456)));
    // 0x0301 and 0x03FF below differ from 0x0300 in the low byte only, so all of these calls edit
    // instance 3 and one record remains.
    device.setInstanceEnabled(0x0301, false);
    device.setInstanceEventScheme(0x03FF, 3);
    device.setInstanceEventPriority(0x0300, 0);
    const DaliDeviceInstances::Instance edited = device.instance(0x0300);
    EXPECT_FALSE(edited.enabled());
    EXPECT_EQ(edited.eventScheme(), 3);
    EXPECT_EQ(edited.eventPriority(), 0);
    EXPECT_EQ(device.instances().size(), 1u);
}

// Gives each test its own database with one binary array for interfaces, made current so that
// objects can be added without naming the database.
class DaliInterfaceInDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Archive::DatabaseDescriptor descriptor;
        descriptor.name = QStringLiteral("Dali");
        m_databaseId = Archive::createDatabase(
            descriptor, {{DaliInterface::ARRAY_ID, Archive::ArrayDescriptor::Binary, QStringLiteral("dali"), 100}});
        Archive::setCurrentDatabase(m_databaseId);
    }

    // Destroys the database after each test, so its objects do not carry over into the next one.
    void TearDown() override { Archive::destroyDatabase(m_databaseId); }

    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

TEST_F(DaliInterfaceInDatabase, DaliUniversesAreNumberedByTheirInterface)
{
    Archive::EditContext context;
    auto object = Archive::ObjectPtr<DaliInterface>::fromNewObject(new DaliInterface());
    object->setId(UserObjectId(9, QStringLiteral("Roof")));
    // Passed to add as a variable because the new object's id comes back in it; the universe
    // address below is built from that id.
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::add(DaliInterface::ARRAY_ID, id, object);
    // The new interface is committed before the address looks it up.
    context.commit();
    // The number comes from the interface's user id, 9, and not from its position in the array.
    EXPECT_EQ(UniverseAddress(UniverseAddress::Dali, id).number(), 9);
}

} // namespace dali_interface_test
