/*
 * Pushes the commands that change a device's name, number or serial number on an undo stack and
 * compares what they leave behind. The fixture puts stations and remote devices into the archive
 * and enters them in the UsageTracker by hand, so a test starts with archive and index in step.
 * Two texts are compared: state() for the stored objects and facts() for the index. A refused
 * command shows as push returning false. Steps inside a test build on one another, since the push
 * helpers leave their command applied.
 */
#include <gtest/gtest.h>

#include <string>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "output/remote_device.h"
#include "ru_dev/commands/device_identity_commands.h"
#include "stations/station.h"

namespace device_setting_commands_test {
namespace {

// Goes to claimNumber in addStation and to isNumberFree in facts(); both sides must use the same
// value, or the claimed numbers would not show up in the facts.
constexpr int32_t STATION_KIND = 50;

// Ids must not be negative, since the cast turns -1 into a huge position. The size belongs to the
// value that a test compares: the expected set is built with the same 100 as the set handed to the
// command.
bitvector idSet(size_t size, std::initializer_list<int32_t> ids)
{
    bitvector set(size);
    for (const int32_t id : ids)
        set.set(size_t(id));
    return set;
}

// Stations and remote devices added by each test; the compared state lists every device
// and station with its name, number and serial number.
class DeviceSettingCommandsTest : public command_test::CommandTest
{
protected:
    int32_t addStation(int32_t number, const QString& name)
    {
        int32_t id = -1;
        inContext([&] {
            auto handle = Archive::ObjectPtr<Station>::fromNewObject(new Station(), 0, 0);
            handle->userObjectId = UserObjectId(number, name);
            Archive::ObjectId stationId = Archive::INVALID_OBJECT;
            Archive::add(Station::ARRAY_ID, stationId, handle);
            UsageTracker::updateStation(*handle);
            // The claim needs stationId, which holds INVALID_OBJECT until Archive::add has filled
            // it in, so it has to come after the add.
            UsageTracker::claimNumber(STATION_KIND, uint32_t(number), false, int32_t(stationId));
            id = int32_t(stationId);
        });
        return id;
    }

    // A device of the type and number; a station link names the station.
    int32_t addDevice(uint8_t typeCode, uint8_t number, const QString& name, const QString& serial = {},
                      int32_t stationId = -1)
    {
        int32_t id = -1;
        inContext([&] {
            auto handle = Archive::ObjectPtr<RemoteDevice>::fromNewObject(new RemoteDevice(RDKey(typeCode, number)));
            handle->setName(name);
            if (!serial.isEmpty())
                handle->setSerialNumber(serial);
            // Zero is a real station id here and makes a link; a negative id means none. The value
            // is set ahead of add and updateRemoteDevice, so that the index is told of a device
            // that already has its link.
            if (stationId >= 0)
                handle->setPrimaryValue(uint32_t(stationId));
            Archive::ObjectId deviceId = Archive::INVALID_OBJECT;
            Archive::add(RemoteDevice::ARRAY_ID, deviceId, handle);
            UsageTracker::updateRemoteDevice(*handle);
            id = int32_t(deviceId);
        });
        return id;
    }

    static std::string state()
    {
        // Gives lines such as: device 0 e1 'A' serial 'S1'. The name and the serial number go
        // through one arg call with two values, which fills both places in a single pass, so a
        // name containing a percent sign and a digit is not expanded again.
        QStringList rows;
        for (auto it = Archive::iterate<RemoteDevice>(); it.advance();)
            rows << QStringLiteral("device %1 %2%3 '%4' serial '%5'")
                        .arg(it.current().objectId())
                        .arg(QChar(it->typeCode()))
                        .arg(it->number())
                        .arg(it->name(), it->serialNumber());
        for (auto it = Archive::iterate<Station>(); it.advance();)
            rows << QStringLiteral("station %1 #%2 '%3'")
                        .arg(it.current().objectId())
                        .arg(it->userObjectId.number())
                        .arg(it->userObjectId.name());
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    // The device keys, serial numbers and station numbers the usage index holds for the
    // numbers 0-25 and the serial numbers S1-S3 of types e and o.
    static QStringList facts()
    {
        // Looks at types e and o alone, so a device of type f shows up in state() but not here. A
        // taken key gives a line such as key e3, and a held serial number is listed with its
        // device and index.
        QStringList rows;
        for (const uint8_t type : {uint8_t('e'), uint8_t('o')}) {
            for (uint8_t number = 0; number <= 25; ++number)
                if (UsageTracker::isRemoteDeviceNumberUsed(RDKey(type, number).value()))
                    rows << QStringLiteral("key %1%2").arg(QChar(type)).arg(number);
            for (const char* serial : {"S1", "S2", "S3"}) {
                const auto [device, index] = UsageTracker::deviceOfSerial(type, QString::fromLatin1(serial));
                if (device >= 0)
                    rows << QStringLiteral("serial %1 %2 at %3/%4").arg(QChar(type)).arg(serial).arg(device).arg(index);
            }
        }
        for (uint32_t number = 1; number <= 25; ++number)
            if (!UsageTracker::isNumberFree(STATION_KIND, number, -1))
                rows << QStringLiteral("station number %1").arg(number);
        return rows;
    }
};

// --- Names --------------------------------------------------------------------------------

TEST_F(DeviceSettingCommandsTest, RenamingStationsSkipsTheOnesThatHaveTheNameAndIsRefusedWhenAllHaveIt)
{
    const int32_t first = addStation(1, QStringLiteral("Hall"));
    const int32_t second = addStation(2, QStringLiteral("Lobby"));
    const int32_t third = addStation(3, QStringLiteral("Stairs"));

    auto* command = new SetDeviceNameCommand(bitvector(40), idSet(100, {first, second, third}),
                                             QStringLiteral("Lobby"));
    // Read before the push: the second station already has the name and drops out before the
    // command has run, which leaves two of the three.
    EXPECT_EQ(command->stations(), idSet(100, {first, third}));
    pushAndCompareTwice(command, &state, [&] {
        EXPECT_EQ(Archive::get<Station>(first)->userObjectId.name(), QStringLiteral("Lobby"));
        EXPECT_EQ(Archive::get<Station>(third)->userObjectId.name(), QStringLiteral("Lobby"));
    });
    EXPECT_EQ(stack().count(), 1);

    // Both stations carry the name by now, the first through the command above, which the helper
    // leaves applied. Nothing remains to rename, so the push returns false and the count stays at
    // 1.
    EXPECT_FALSE(undo.push(new SetDeviceNameCommand(bitvector(40), idSet(100, {first, second}),
                                                    QStringLiteral("Lobby"))));
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(DeviceSettingCommandsTest, RenamingDevicesLeavesAStationLinkUnchangedAndReplacesLineBreaks)
{
    const int32_t station = addStation(5, QStringLiteral("Entrance"));
    const int32_t io = addDevice('e', 1, QStringLiteral("Inputs"));
    // The station id makes this device a link. The command gets it along with the other two and
    // has to pass over it without refusing the whole edit.
    const int32_t link = addDevice('o', 5, QStringLiteral("Entrance link"), {}, station);
    const int32_t other = addDevice('e', 2, QStringLiteral("Outputs"));

    pushAndCompareTwice(new SetDeviceNameCommand(idSet(40, {io, link, other}), bitvector(100),
                                                 QStringLiteral("Front\ndesk")),
                        &state, [&] {
                            EXPECT_EQ(Archive::get<RemoteDevice>(io)->name(), QStringLiteral("Front desk"));
                            EXPECT_EQ(Archive::get<RemoteDevice>(other)->name(), QStringLiteral("Front desk"));
                            EXPECT_EQ(Archive::get<RemoteDevice>(link)->name(), QStringLiteral("Entrance link"));
                        });
    // The stored form of the name is what counts as "already named".
    EXPECT_FALSE(undo.push(new SetDeviceNameCommand(idSet(40, {io, other}), bitvector(100),
                                                    QStringLiteral("Front\ndesk"))));
}

// --- Ethernet output messages ---------------------------------------------------------------

// --- Numbers --------------------------------------------------------------------------------

TEST_F(DeviceSettingCommandsTest, ANumberHeldByADeviceOfTheSameTypeIsRefused)
{
    const int32_t first = addDevice('e', 1, QStringLiteral("A"));
    addDevice('e', 2, QStringLiteral("B"));
    // Number 3 is free for type e although this device holds it. As facts() does not cover type f,
    // state() alone shows that this device stays as it was.
    addDevice('f', 3, QStringLiteral("C"));

    // Three refusals for three reasons: e2 already holds number 2, number 1 is the one the device
    // has, and -1 names no device.
    EXPECT_FALSE(undo.push(new SetRemoteDeviceNumberCommand(first, 2)));
    EXPECT_FALSE(undo.push(new SetRemoteDeviceNumberCommand(first, 1)));
    EXPECT_FALSE(undo.push(new SetRemoteDeviceNumberCommand(-1, 4)));
    // Another type's number is no obstacle.
    pushAndCompareWithIndex(new SetRemoteDeviceNumberCommand(first, 3), &state, &facts);
}

TEST_F(DeviceSettingCommandsTest, TwoNumberChangesOfOneDeviceAreOneUndoEntry)
{
    const int32_t device = addDevice('e', 1, QStringLiteral("A"));
    // Taken before either push, so the single undo below must go from 9 straight back to 1 and not
    // stop at 4.
    const std::string before = state();
    ASSERT_TRUE(undo.push(new SetRemoteDeviceNumberCommand(device, 4)));
    ASSERT_TRUE(undo.push(new SetRemoteDeviceNumberCommand(device, 9)));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(Archive::get<RemoteDevice>(device)->number(), 9);
    // Exactly one row: had e1 or the e4 of the first step stayed claimed, the list would be
    // longer.
    EXPECT_EQ(facts(), QStringList{QStringLiteral("key e9")});
    stack().undo();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(facts(), QStringList{QStringLiteral("key e1")});
    stack().redo();
    EXPECT_EQ(Archive::get<RemoteDevice>(device)->number(), 9);
    EXPECT_EQ(facts(), QStringList{QStringLiteral("key e9")});
}

TEST_F(DeviceSettingCommandsTest, MovingADeviceWithinItsTypeLimitTakesItsSerialNumberAndUndoGivesItBack)
{
    // Number 20 lies above the limit of type e and 3 within it, so going from 20 to 3 drops S1,
    // while going from 20 to 21 keeps it. The limit itself is not pinned down further than that.
    const int32_t device = addDevice('e', 20, QStringLiteral("A"), QStringLiteral("S1"));
    pushAndCompareWithIndex(new SetRemoteDeviceNumberCommand(device, 3), &state, &facts, [&] {
        EXPECT_EQ(Archive::get<RemoteDevice>(device)->serialNumber(), QString());
        EXPECT_EQ(facts(), QStringList{QStringLiteral("key e3")});
    });
    stack().undo();
    EXPECT_EQ(Archive::get<RemoteDevice>(device)->number(), 20);
    EXPECT_EQ(Archive::get<RemoteDevice>(device)->serialNumber(), QStringLiteral("S1"));

    // Above the limit on both sides the serial number stays.
    pushAndCompareWithIndex(new SetRemoteDeviceNumberCommand(device, 21), &state, &facts,
                            [&] { EXPECT_EQ(Archive::get<RemoteDevice>(device)->serialNumber(), QStringLiteral("S1")); });
}

TEST_F(DeviceSettingCommandsTest, AStationLinkTakesItsStationsNumberAlong)
{
    const int32_t station = addStation(5, QStringLiteral("Entrance"));
    addStation(7, QStringLiteral("Exit"));
    const int32_t link = addDevice('o', 5, QStringLiteral("Link"), {}, station);

    // Number 7 is free for links but taken by a station.
    EXPECT_FALSE(undo.push(new SetRemoteDeviceNumberCommand(link, 7)));
    // Afterwards the facts read key o6, station number 6 and station number 7: the key of the link
    // and the number of its station moved together.
    pushAndCompareWithIndex(new SetRemoteDeviceNumberCommand(link, 6), &state, &facts, [&] {
        EXPECT_EQ(Archive::get<Station>(station)->userObjectId.number(), 6);
        EXPECT_TRUE(UsageTracker::isNumberFree(STATION_KIND, 5, -1));
    });
}

// --- Serial numbers -------------------------------------------------------------------------

TEST_F(DeviceSettingCommandsTest, ASerialNumberHeldByAnotherDeviceOfTheTypeMovesAndUndoGivesItBack)
{
    // Three holders: e20 has S1, e21 has S2 and o1 has S3. The e21 device then goes from S2 to S1,
    // to S3 and to none, each step starting from the one before.
    const int32_t holder = addDevice('e', 20, QStringLiteral("Holder"), QStringLiteral("S1"));
    const int32_t device = addDevice('e', 21, QStringLiteral("Device"), QStringLiteral("S2"));
    const int32_t otherType = addDevice('o', 1, QStringLiteral("Other"), QStringLiteral("S3"));

    EXPECT_FALSE(undo.push(new SetRemoteDeviceSerialNumberCommand(device, QStringLiteral("S2"))));
    EXPECT_FALSE(undo.push(new SetRemoteDeviceSerialNumberCommand(-1, QStringLiteral("S9"))));
    pushAndCompareWithIndex(new SetRemoteDeviceSerialNumberCommand(device, QStringLiteral("S1")), &state, &facts, [&] {
        EXPECT_EQ(Archive::get<RemoteDevice>(holder)->serialNumber(), QString());
        EXPECT_EQ(Archive::get<RemoteDevice>(device)->serialNumber(), QStringLiteral("S1"));
    });
    // The same text under another type belongs to nobody here.
    pushAndCompareWithIndex(new SetRemoteDeviceSerialNumberCommand(device, QStringLiteral("S3")), &state, &facts, [&] {
        // An e device and an o device both hold S3 now, since the index looks serial numbers up by
        // type and text together.
        EXPECT_EQ(Archive::get<RemoteDevice>(otherType)->serialNumber(), QStringLiteral("S3"));
        EXPECT_EQ(Archive::get<RemoteDevice>(device)->serialNumber(), QStringLiteral("S3"));
    });
    // Clearing the serial number removes its index entry.
    pushAndCompareWithIndex(new SetRemoteDeviceSerialNumberCommand(device, QString()), &state, &facts);
}

} // namespace
} // namespace device_setting_commands_test
