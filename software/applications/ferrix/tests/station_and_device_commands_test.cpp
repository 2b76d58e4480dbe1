/*
 * Tests the commands that create, copy and delete stations and remote devices, together with the
 * universes and DALI interfaces that come and go with them. The fixture adds these objects to the
 * textual project state that the base compares. Most successful commands pass through
 * pushAndCheck, which runs the command, looks at the result, undoes and redoes it, and checks the
 * device index against a rebuild. Refusals are checked by calling prepare directly or by pushing
 * and reading the collected messages. The tests read new ids from the command after it has run,
 * since the command decides them.
 */
#include "fixture_commands_test_support.h"

#include "commands/remote_device_commands.h"
#include "commands/station_creation_commands.h"
#include "dali/dali_interface.h"
#include "models/station_library.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/universe_operations.h"
#include "device_index_facts.h"
#include "output/remote_device.h"
#include "ru_dev/operations/remote_device_operations.h"
#include "ru_dev/operations/station_operations.h"
#include "stations/station.h"
#include "stations/touch_station.h"
#include "view_states/tab_bar_view_states.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "appengine/developer_mode.h"
#include "appengine/theme_library.h"

namespace station_and_device_commands_test {
namespace {

using namespace fixture_commands_test;

// The station model used throughout. The library resolves it to a touch model, so creating it
// gives a TouchStation and a remote device along with it.
const QUuid REZAR5 = QUuid::fromString(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));

// The fixture commands' project with stations, devices, their universes and DALI
// interfaces in the compared state, and the device index checked against a rebuild.
class StationAndDeviceCommandsTest : public FixtureCommandsContextTest
{
protected:
    // Each object gives one line with its id and main fields. Because the ids are part of the
    // text, a redo that brings an object back under another id shows up as a difference.
    QStringList extraStateRows() const override
    {
        QStringList rows;
        for (auto it = Archive::iterate<Station>(); it.advance();) {
            QString pages;
            // Other stations have no page sets and leave this part of their row empty.
            if (const auto* touch = dynamic_cast<const TouchStation*>(it.current().get()))
                for (const PageSet& set : touch->pageSets)
                    for (const auto& [key, list] : set.fixturePages)
                        pages += QStringLiteral(" page %1:%2").arg(key.kind).arg(key.id);
            rows << QStringLiteral("station %1 #%2 in %3%4")
                        .arg(it.current().objectId())
                        .arg(it->userObjectId.number())
                        .arg(int32_t(it->location.spaceId))
                        .arg(pages);
        }
        for (auto it = Archive::iterate<RemoteDevice>(); it.advance();)
            rows << QStringLiteral("device %1 key %2 of %3 station %4 slot %5")
                        .arg(it.current().objectId())
                        .arg(it->key().value())
                        .arg(it->controllerId())
                        .arg(int64_t(it->primaryValue()))
                        .arg(int64_t(it->slotValue(0)));
        for (auto it = Archive::iterate<Universe>(); it.advance();)
            rows << QStringLiteral("universe %1 of %2 kind %3 value %4 port %5")
                        .arg(it.current().objectId())
                        .arg(int32_t(it->ownerValue()))
                        .arg(it->address().kind())
                        .arg(it->address().value())
                        .arg(it->address().port());
        for (auto it = Archive::iterate<DaliInterface>(); it.advance();)
            rows << QStringLiteral("dali %1 #%2").arg(it.current().objectId()).arg(it->id().number());
        return rows;
    }

    // checkFirst looks at the first run's result (the selection, which later runs leave).
    void pushAndCheck(StackableCommand* command, const std::function<void()>& checkFirst = {})
    {
        // The state is taken before the push, since it is what an undo has to return to. The
        // command stays alive on the stack, so callers can still ask it for ids afterwards.
        const std::string before = state();
        ASSERT_TRUE(undo.push(command));
        if (checkFirst)
            checkFirst();
        device_test::expectDeviceIndexAsRebuilt("after the first run");
        // Undoes and redoes the command, so what callers see after this helper is the result of a
        // redo and not of the first run. Anything that holds for the first run alone belongs in
        // checkFirst.
        compareUndoAndRedo(*undo.baseStack(), before);
        device_test::expectDeviceIndexAsRebuilt("after the last redo");
    }

    static int32_t stationCount()
    {
        int32_t count = 0;
        for (auto it = Archive::iterate<Station>(); it.advance();)
            ++count;
        return count;
    }
    // The station models and touch themes the creation commands read.
    StationLibrary stations;
    // Starts without installed themes. A test that adds a folder changes what later creation
    // commands choose.
    ThemeLibrary themes{developerMode};
};

TEST_F(StationAndDeviceCommandsTest, ATouchStationComesWithItsDeviceAndBackUnderItsIdsOnRedo)
{
    auto* command = new CreateStationCommand(REZAR5, SpaceLocation(Archive::ObjectId(space), QPointF(20, 30)),
                                             editing(), &stations, &themes);
    // The model is already looked up when the command is constructed, before it is pushed.
    ASSERT_TRUE(command->model());
    pushAndCheck(command, [&] {
        EXPECT_TRUE(selectionManager().isSelected(Station::ARRAY_ID, Archive::ObjectId(command->stationId())));
    });
    const int32_t stationId = command->stationId();
    const int32_t deviceId = command->remoteDeviceId();
    ASSERT_GE(stationId, 0);
    ASSERT_GE(deviceId, 0);
    const auto station = Archive::get<TouchStation>(Archive::ObjectId(stationId));
    ASSERT_TRUE(station) << "a touch model makes a touch station";
    EXPECT_EQ(station->userObjectId.number(), 1);
    const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(deviceId));
    ASSERT_TRUE(device);
    // The device's key carries the station's number, 1, and its primary value carries the
    // station's object id. The usage index has to give the same link in the opposite direction.
    EXPECT_EQ(device->key(), RDKey(RemoteDevice::Vgw5, 1));
    EXPECT_EQ(device->primaryValue(), uint32_t(stationId));
    EXPECT_EQ(UsageTracker::remoteDeviceOfStation(stationId), deviceId);
    EXPECT_FALSE(selectionManager().isSelected(Station::ARRAY_ID, Archive::ObjectId(stationId)))
        << "an undo deselected it, the redo does not select it again";

    // The next one takes the next number; undo frees it.
    auto* second = new CreateStationCommand(REZAR5, SpaceLocation(Archive::ObjectId(space), QPointF(5, 5)),
                                            editing(), &stations, &themes);
    ASSERT_TRUE(undo.push(second));
    // The first station still holds number 1, so this one gets 2. Its undo has to give the number
    // back as well as remove the object.
    EXPECT_EQ(Archive::get<Station>(Archive::ObjectId(second->stationId()))->userObjectId.number(), 2);
    undo.baseStack()->undo();
    EXPECT_TRUE(UsageTracker::isNumberFree(50, 2, -1));
}

TEST_F(StationAndDeviceCommandsTest, ANewTouchStationShowsTheDefaultOfTheInstalledThemes)
{
    // Without installed themes a new touch station has none.
    auto* plain = new CreateStationCommand(REZAR5, SpaceLocation(Archive::ObjectId(space), QPointF(1, 1)),
                                           editing(), &stations, &themes);
    ASSERT_TRUE(undo.push(plain));
    EXPECT_TRUE(Archive::get<TouchStation>(Archive::ObjectId(plain->stationId()))->theme.first.isNull());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString themeFolder = folder.filePath(QStringLiteral("lobby"));
    ASSERT_TRUE(QDir().mkpath(themeFolder));
    QFile manifest(themeFolder + QStringLiteral("/theme.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // The uuid and revision written here are the two halves of the station's theme pair checked
    // below, so revision 4 has to come back as theme.second.
    manifest.write(R"({"uuid": "{0c000000-0000-4000-8000-00000000000c}", "name": "Lobby", "revision": 4})");
    manifest.close();
    // The resource file may be empty for this test: addFolder accepts the folder as long as the
    // two files are there as written.
    QFile resources(themeFolder + QStringLiteral("/theme.rcc"));
    ASSERT_TRUE(resources.open(QIODevice::WriteOnly));
    resources.close();
    ASSERT_TRUE(themes.addFolder(themeFolder));

    auto* themed = new CreateStationCommand(REZAR5, SpaceLocation(Archive::ObjectId(space), QPointF(2, 2)),
                                            editing(), &stations, &themes);
    // The theme has to survive undo and redo as well, since the station is read after the helper
    // has finished.
    pushAndCheck(themed);
    const auto station = Archive::get<TouchStation>(Archive::ObjectId(themed->stationId()));
    ASSERT_TRUE(station);
    EXPECT_EQ(station->theme.first, QUuid::fromString(QStringLiteral("{0c000000-0000-4000-8000-00000000000c}")));
    EXPECT_EQ(station->theme.second, 4u);
    // The temporary folder is deleted when the test body ends, while the library lives on as a
    // member of the fixture. The theme is dropped first, so the library does not outlast the files
    // it refers to.
    themes.clear();
}

TEST_F(StationAndDeviceCommandsTest, AnUnknownModelOrAFullProjectIsRefused)
{
    // A fresh random id matches no model in the library. prepare is called on a temporary command,
    // so nothing reaches the undo stack.
    EXPECT_FALSE(CreateStationCommand(QUuid::createUuid(), SpaceLocation(0, {}), editing(), &stations,
                                      &themes).prepare());
    EXPECT_FALSE(CopyStationCommand(55, SpaceLocation(0, {}), editing(),
                                    &stations).prepare()) << "a missing source has no model";

    // 32 touch devices are the most a project holds.
    inContext([] { UsageTracker::editRecord<StationUsage>()->touchStationCount = 32; });
    // The count was written straight into the usage record, which saves creating 32 stations. The
    // check therefore reads that record and not the number of station objects, which is still 0.
    EXPECT_FALSE(undo.push(new CreateStationCommand(REZAR5, SpaceLocation(0, {}), editing(), &stations,
                                                    &themes)));
    // Compares the whole list, so it also shows that the two refusals above were silent.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Maximum number of touch devices reached. "
                                                   "You cannot create any more touch devices in this project.")});
    EXPECT_EQ(stationCount(), 0);
    // Brings the record back in line with the project, which holds no touch station.
    inContext([] { UsageTracker::editRecord<StationUsage>()->touchStationCount = 0; });
}

TEST_F(StationAndDeviceCommandsTest, ACopyKeepsOnlyThePagesItsNewSpaceReaches)
{
    int32_t inner = -1;
    int32_t sibling = -1;
    uint32_t source = 0;
    // Everything the copy starts from is made outside the undo stack, so the state compared by
    // pushAndCheck already contains the source station and both spaces.
    inContext([&] {
        inner = PellixOperations::createSpace({10, 10}, QPolygonF(QRectF(0, 0, 50, 50)), space);
        sibling = PellixOperations::createSpace({100, 100}, QPolygonF(QRectF(0, 0, 50, 50)), space);
        PellixOperations::StationDescription description;
        description.model = *stations.findModel(REZAR5);
        description.number = 1;
        description.location = SpaceLocation(Archive::ObjectId(inner), {});
        PageSet pages;
        // The source gets one page for the inner space it stands in and one for the enclosing
        // space. The copy goes to the sibling, from which neither can be reached.
        pages.fixturePages[Touch::FixturePageKey{Touch::PageKey::SPACE, uint32_t(inner)}] = {};
        pages.fixturePages[Touch::FixturePageKey{Touch::PageKey::SPACE, uint32_t(space)}] = {};
        description.pageSets = {pages};
        source = PellixOperations::createStation(description);
    });
    auto* copy = new CopyStationCommand(source, SpaceLocation(Archive::ObjectId(sibling), {1, 1}),
                                        editing(), &stations);
    pushAndCheck(copy);
    const auto copied = Archive::get<TouchStation>(Archive::ObjectId(copy->stationId()));
    ASSERT_TRUE(copied);
    // The page set itself is copied; it is merely empty. Pages are filtered one by one and do not
    // take their set with them.
    ASSERT_EQ(copied->pageSets.size(), 1u);
    EXPECT_EQ(copied->pageSets[0].fixturePages.size(), 0u) << "neither the inner space nor the parent is reached";
    // The source took number 1, so the copy gets the next one instead of repeating it. A device of
    // its own comes along too, as for a newly created touch station.
    EXPECT_EQ(copied->userObjectId.number(), 2);
    EXPECT_GE(copy->remoteDeviceId(), 0);
}

TEST_F(StationAndDeviceCommandsTest, ADmxNodeBringsOneUniversePerPort)
{
    auto* command = new CreateRemoteDeviceCommand(CreateRemoteDeviceCommand::DMX_NODE_MODEL, editing());
    // The selection is looked at after the first run, because undoing removes it and a redo does
    // not bring it back.
    pushAndCheck(command, [&] {
        EXPECT_TRUE(
            selectionManager().isSelected(RemoteDevice::ARRAY_ID, Archive::ObjectId(command->deviceId())));
    });
    // The bits are the ids of the universes that the index assigns to this device, so the count of
    // 4 is one for each port.
    const bitvector universes = UsageTracker::universesOfRemoteDevice(command->deviceId());
    EXPECT_EQ(universes.count(), 4u);
}

TEST_F(StationAndDeviceCommandsTest, ADaliGatewayBringsFourInterfacesWithTheirUniverses)
{
    inContext([] { addNewObject(DaliViewState::OBJECT_ID, new DaliViewState()); });
    auto* command = new CreateRemoteDeviceCommand(CreateRemoteDeviceCommand::DALI_GATEWAY_MODEL,
                                                  editing());
    pushAndCheck(command);
    const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(command->deviceId()));
    ASSERT_TRUE(device);
    for (int slot = 0; slot < 4; ++slot) {
        // Follows the chain from the device slot to the interface and from there to its universe.
        // The slot is compared with NONE before it is used as an id, and the index must know a
        // universe for each interface.
        const uint32_t interface = device->slotValue(slot);
        ASSERT_NE(interface, RemoteDevice::NONE) << slot;
        const int32_t universeId = UsageTracker::universeOfDaliInterface(int32_t(interface));
        ASSERT_GE(universeId, 0) << slot;
        EXPECT_EQ(Archive::get<Universe>(Archive::ObjectId(universeId))->ownerValue(), 0u) << "the device's controller";
    }
}

TEST_F(StationAndDeviceCommandsTest, CreatingADeviceIsRefusedWithTheReason)
{
    // This device kind cannot be created by the command, and no message explains it, unlike the
    // two refusals further down.
    EXPECT_FALSE(CreateRemoteDeviceCommand(RemoteDevice::Kuv80, editing()).prepare()) << "silently";
    EXPECT_TRUE(messages.isEmpty());

    // Four nodes are allowed and are created here; the fifth push is the one that has to fail with
    // a message.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(undo.push(new CreateRemoteDeviceCommand(CreateRemoteDeviceCommand::DMX_NODE_MODEL,
                                                            editing())));
    EXPECT_FALSE(undo.push(new CreateRemoteDeviceCommand(CreateRemoteDeviceCommand::DMX_NODE_MODEL,
                                                         editing())));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The maximum of 4 "))) << messages[0].toStdString();
    // Emptied so that the comparison at the end sees the universe message alone.
    messages.clear();

    // With three places left in the universe array, four universes do not fit.
    const uint64_t left = PellixOperations::capacityLeft(Universe::ARRAY_ID);
    inContext([&] {
        // Starting at 3 fills all but three places: with 10 left, i runs from 3 to 9 and creates
        // seven universes. The counter also gives each one its own address.
        for (uint64_t i = 3; i < left; ++i)
            PellixOperations::createUniverse(1, UniverseAddress(UniverseAddress::Dmx, uint32_t(i)));
    });
    ASSERT_EQ(PellixOperations::capacityLeft(Universe::ARRAY_ID), 3u);
    // A gateway brings four universes and three places are left, so the command has to be refused
    // as a whole and not create a part of them.
    EXPECT_FALSE(undo.push(new CreateRemoteDeviceCommand(CreateRemoteDeviceCommand::DALI_GATEWAY_MODEL,
                                                         editing())));
    EXPECT_EQ(messages, QStringList{QStringLiteral("There is insufficent capacity to add any more universes. ")});
}

TEST_F(StationAndDeviceCommandsTest, DeletingDevicesTakesStationsInterfacesAndUniversesAlong)
{
    inContext([] { addNewObject(DaliViewState::OBJECT_ID, new DaliViewState()); });
    auto* station = new CreateStationCommand(REZAR5, SpaceLocation(Archive::ObjectId(space), {}),
                                             editing(), &stations, &themes);
    ASSERT_TRUE(undo.push(station));
    auto* gateway = new CreateRemoteDeviceCommand(CreateRemoteDeviceCommand::DALI_GATEWAY_MODEL,
                                                  editing());
    ASSERT_TRUE(undo.push(gateway));
    auto* node = new CreateRemoteDeviceCommand(CreateRemoteDeviceCommand::DMX_NODE_MODEL, editing());
    ASSERT_TRUE(undo.push(node));

    // One bit per object id. The ids of the three devices have to be below 40 for this size to
    // suffice.
    bitvector devices(40);
    for (const int32_t id : {station->remoteDeviceId(), gateway->deviceId(), node->deviceId()})
        devices.set(size_t(id));
    auto* command = new DeleteRemoteDevicesCommand(devices, editing());
    // A device that belongs to a touch station is not deleted as a device: the command lists its
    // station instead, and the device goes with it. That is why the same id is missing from
    // devices() below.
    EXPECT_TRUE(command->stations().test(size_t(station->stationId()))) << "through its touch station";
    EXPECT_FALSE(command->devices().test(size_t(station->remoteDeviceId())));
    EXPECT_EQ(command->daliInterfaces().count(), 4u);
    // Four universes of the gateway's interfaces and four of the node's ports make 8.
    EXPECT_EQ(command->universes().count(), 8u);
    pushAndCheck(command);
    EXPECT_EQ(stationCount(), 0);
    EXPECT_FALSE(Archive::get<RemoteDevice>(Archive::ObjectId(gateway->deviceId())));
    // The fixture project had this universe before the test. It belongs to none of the deleted
    // devices, so it has to stay.
    EXPECT_TRUE(UsageTracker::universesOf(0).count(uint32_t(universe))) << "other universes stay";

    // With no bit set there is nothing to delete, and the command refuses to run instead of
    // leaving an empty step on the stack.
    EXPECT_FALSE(DeleteRemoteDevicesCommand(bitvector(40), editing()).prepare());
}

} // namespace
} // namespace station_and_device_commands_test
