#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "audio_buses/audio_buses.h"
#include "dali/dali_integration_settings.h"
#include "dali/dali_interface.h"
#include "device_index_facts.h"
#include "output/edmx_pass_through_bus.h"
#include "output/rd_key.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "patch_test_support.h"
#include "project/gui_features.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "ru_dev/operations/dali_interface_operations.h"
#include "ru_dev/operations/remote_device_operations.h"
#include "ru_dev/operations/removed_objects.h"
#include "ru_dev/operations/universe_operations.h"
#include "step_command.h"
#include "timecode_buses/timecode_buses.h"
#include "view_states/tab_bar_view_states.h"

namespace remote_device_operations_test {

using namespace PellixOperations;

constexpr int32_t DALI_FEATURE = int32_t(GuiFeature::Dali);

int32_t featureUses(int32_t feature)
{
    const auto record = UsageTracker::currentRecord<GuiFeatureUsage>();
    const auto it = record->inUseCounts.find(feature);
    return it == record->inUseCounts.end() ? 0 : it->second;
}

Archive::ConstObjectPtr<RemoteDevice> device(int32_t id)
{
    return Archive::getCurrent<RemoteDevice>(Archive::ObjectId(id));
}

Archive::ConstObjectPtr<Universe> universe(int32_t id)
{
    return Archive::getCurrent<Universe>(Archive::ObjectId(id));
}

// A stored device of the type and number, indexed as a command would leave it.
int32_t addDevice(uint8_t typeCode, uint8_t number, int32_t controllerId = 0)
{
    return createRemoteDevices({typeCode, number, controllerId, {}, QString()});
}

class RemoteDeviceOperationsTest : public patch_test::OpenContextTest
{
protected:
    // The project's bus objects, every bus free.
    static void addBuses()
    {
        addNewObject(TimecodeBuses::OBJECT_ID, new TimecodeBuses());
        addNewObject(AudioBuses::OBJECT_ID, new AudioBuses());
    }
    static const TimecodeBuses& timecode() { return *Archive::getCurrent<TimecodeBuses>(TimecodeBuses::OBJECT_ID); }
    static const AudioBuses& audio() { return *Archive::getCurrent<AudioBuses>(AudioBuses::OBJECT_ID); }

    // An audio unit in the mode, holding the slot, the audio value and the further bus.
    static int32_t addAudioUnit(uint8_t mode, uint8_t slot, uint8_t value, uint8_t further)
    {
        const int32_t id = addDevice(RemoteDevice::KuvA, 1);
        auto unit = Archive::edit<RemoteDevice>(Archive::ObjectId(id));
        auto& block = std::get<RemoteDevice::AudioBlock>(unit->typeBlock());
        block.audioMode = mode;
        block.audioByte1 = slot;
        block.audioByte = value;
        block.audioByte5 = further;
        return id;
    }
};

TEST_F(RemoteDeviceOperationsTest, ADeviceIsMadeFromItsDescriptionByType)
{
    const int32_t interface = createDaliInterface();
    const int32_t gateway = createRemoteDevices({RemoteDevice::KuvD, 3, 0, {uint32_t(interface)}, QString()});
    EXPECT_EQ(device(gateway)->key(), RDKey(RemoteDevice::KuvD, 3));
    EXPECT_EQ(device(gateway)->controllerId(), 0);
    EXPECT_EQ(device(gateway)->slotValue(0), uint32_t(interface));
    EXPECT_EQ(int32_t(universe(UsageTracker::universeOfDaliInterface(interface))->ownerValue()), 0)
        << "the interface's universe belongs to the device's controller";
    EXPECT_EQ(UsageTracker::daliInterfaceHost(interface).providerId, gateway);

    // Fewer slot values than the gateway has slots: none is taken.
    const int32_t shortList = createRemoteDevices({RemoteDevice::KuvD4, 1, 0, {7, 8}, QString()});
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(device(shortList)->slotValue(slot), RemoteDevice::NONE) << slot;

    const int32_t link = createRemoteDevices({RemoteDevice::Vgw8, 4, 2, {9}, QString()});
    EXPECT_EQ(device(link)->primaryValue(), 9u);
    EXPECT_EQ(device(link)->controllerId(), 2);
    commit();
    EXPECT_EQ(UsageTracker::remoteDeviceOfStation(9), link);
    EXPECT_EQ(UsageTracker::remoteDevicesOfOwner(2), UsageIdSet{uint32_t(link)});

    const int32_t touch = createRemoteDevices({RemoteDevice::Sdw5, 0, 0, {}, QStringLiteral("SN-77")});
    EXPECT_EQ(device(touch)->serialNumber(), QStringLiteral("SN-77"));
    commit();
    EXPECT_EQ(UsageTracker::deviceOfSerial(RemoteDevice::Sdw5, QStringLiteral("SN-77")).first, touch);
}

TEST_F(RemoteDeviceOperationsTest, TheFirstFreeNumberIsRefusedOnceAllTwoHundredAreTaken)
{
    for (const uint8_t number : {1, 2, 4})
        addDevice(RemoteDevice::Kuv80, number);
    addDevice(RemoteDevice::Kuv44, 3);
    commit();
    EXPECT_EQ(firstFreeRemoteDeviceNumber(RemoteDevice::Kuv80), std::optional<uint8_t>(3));
    EXPECT_EQ(firstFreeRemoteDeviceNumber(RemoteDevice::Kuv44), std::optional<uint8_t>(1));

    for (unsigned number = 1; number <= 200; ++number)
        UsageTracker::setRemoteDeviceKey(RDKey(RemoteDevice::Gvn, uint8_t(number)).value(), int32_t(number));
    commit();
    EXPECT_EQ(firstFreeRemoteDeviceNumber(RemoteDevice::Gvn), std::nullopt)
        << "201 is no number a unit can be given";
    UsageTracker::setRemoteDeviceKey(RDKey(RemoteDevice::Gvn, 200).value(), -1);
    commit();
    EXPECT_EQ(firstFreeRemoteDeviceNumber(RemoteDevice::Gvn), std::optional<uint8_t>(200));
}

TEST_F(RemoteDeviceOperationsTest, TheModeByteIsSetWhereATypeHasOne)
{
    const int32_t io = addDevice(RemoteDevice::Kuv80, 1);
    const int32_t audioUnit = addDevice(RemoteDevice::KuvA, 1);
    const int32_t link = addDevice(RemoteDevice::Vgw5, 1);
    EXPECT_EQ(setRemoteDeviceMode(uint32_t(io), 3), std::optional<uint8_t>(1));
    EXPECT_EQ(std::get<RemoteDevice::IoBlock>(device(io)->typeBlock()).portMode, 3);
    EXPECT_EQ(setRemoteDeviceMode(uint32_t(io), 1), std::optional<uint8_t>(3));
    EXPECT_EQ(setRemoteDeviceMode(uint32_t(audioUnit), 2), std::optional<uint8_t>(1));
    EXPECT_EQ(std::get<RemoteDevice::AudioBlock>(device(audioUnit)->typeBlock()).audioMode, 2);

    // A missing device, or one without a mode byte, has no mode (not the audio mode 1).
    EXPECT_EQ(setRemoteDeviceMode(39, 3), std::nullopt);
    EXPECT_EQ(setRemoteDeviceMode(uint32_t(link), 3), std::nullopt);
}

TEST_F(RemoteDeviceOperationsTest, AnAudioUnitReleasesItsBusesAndTakesThemBack)
{
    addBuses();
    struct Row
    {
        const char* what;
        uint8_t mode;
        uint8_t slot;
        uint8_t further;
        int audioBus;
        int timecodeBus;
        int furtherBus;
    };
    const Row rows[] = {
        {"audio mode with a further timecode bus", 1, 201, 105, 1, -1, 5},
        {"timecode mode", 2, 111, 0, -1, 11, -1},
        {"a slot of the other range holds nothing", 1, 105, 0, -1, -1, -1},
        {"mode 3 holds only its further bus", 3, 200, 100, -1, -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int32_t unit = addAudioUnit(row.mode, row.slot, 8, row.further);
        auto timecodeBuses = Archive::edit<TimecodeBuses>(TimecodeBuses::OBJECT_ID);
        auto audioBuses = Archive::edit<AudioBuses>(AudioBuses::OBJECT_ID);
        for (const int bus : {row.timecodeBus, row.furtherBus})
            if (bus >= 0)
                timecodeBuses->acquire(unsigned(bus));
        if (row.audioBus >= 0) {
            audioBuses->acquire(unsigned(row.audioBus));
            audioBuses->setValue(unsigned(row.audioBus), 8);
        }
        commit();

        const auto removed = deleteRemoteDevice(uint32_t(unit));
        ASSERT_TRUE(removed);
        EXPECT_FALSE(device(unit));
        for (unsigned bus = 0; bus < TimecodeBuses::BUS_COUNT; ++bus)
            EXPECT_FALSE(timecode().settings[bus].isUsed) << bus;
        for (unsigned bus = 0; bus < AudioBuses::BUS_COUNT; ++bus) {
            EXPECT_FALSE(audio().settings[bus].isUsed) << bus;
            EXPECT_EQ(audio().value(bus), 0) << bus;
        }
        commit();

        restoreRemoteDevice(removed);
        EXPECT_TRUE(device(unit));
        for (unsigned bus = 0; bus < TimecodeBuses::BUS_COUNT; ++bus)
            EXPECT_EQ(timecode().settings[bus].isUsed, int(bus) == row.timecodeBus || int(bus) == row.furtherBus)
                << bus;
        for (unsigned bus = 0; bus < AudioBuses::BUS_COUNT; ++bus) {
            EXPECT_EQ(audio().settings[bus].isUsed, int(bus) == row.audioBus) << bus;
            EXPECT_EQ(audio().value(bus), int(bus) == row.audioBus ? 8 : 0) << bus;
        }
        deleteRemoteDevice(uint32_t(unit));
        commit();
    }
    EXPECT_FALSE(deleteRemoteDevice(38)) << "a missing device gives no handle";
}

TEST_F(RemoteDeviceOperationsTest, ANewDaliInterfaceHasItsNumberUniverseAndTab)
{
    addNewObject(DaliViewState::OBJECT_ID, new DaliViewState());
    const int32_t first = createDaliInterface();
    const int32_t second = createDaliInterface();
    const auto interface = Archive::getCurrent<DaliInterface>(Archive::ObjectId(second));
    EXPECT_EQ(Archive::getCurrent<DaliInterface>(Archive::ObjectId(first))->id().number() + 1,
              interface->id().number());
    const int32_t universeId = UsageTracker::universeOfDaliInterface(second);
    ASSERT_NE(universeId, -1);
    EXPECT_EQ(universe(universeId)->address(), UniverseAddress(UniverseAddress::Dali, uint32_t(second)));
    EXPECT_EQ(int32_t(universe(universeId)->ownerValue()), -1) << "no controller until one is given";
    const auto tabs = Archive::getCurrent<DaliViewState>(DaliViewState::OBJECT_ID);
    EXPECT_EQ(tabs->openIds, (std::vector<uint32_t>{uint32_t(first), uint32_t(second)}));
    EXPECT_EQ(tabs->currentId, uint32_t(second));
    EXPECT_EQ(featureUses(DALI_FEATURE), 2);
}

TEST_F(RemoteDeviceOperationsTest, DeletingADaliInterfaceKeepsWhatWent)
{
    addNewObject(DaliViewState::OBJECT_ID, new DaliViewState());
    addNewObject(DaliIntegrationSettings::OBJECT_ID, new DaliIntegrationSettings());
    const int32_t first = createDaliInterface();
    const int32_t second = createDaliInterface();
    const int32_t universeId = UsageTracker::universeOfDaliInterface(first);
    commit();

    DeletedDaliInterface deleted;
    deleted.interfaceId = first;
    deleteDaliInterface(deleted);
    EXPECT_FALSE(Archive::getCurrent<DaliInterface>(Archive::ObjectId(first)));
    ASSERT_TRUE(deleted.interface);
    EXPECT_EQ(deleted.interface.objectId(), uint32_t(first));
    EXPECT_FALSE(universe(universeId));
    EXPECT_EQ(deleted.universe.universe->objectId(), uint32_t(universeId));
    EXPECT_EQ(UsageTracker::universeOfDaliInterface(first), -1);
    EXPECT_EQ(deleted.tabPosition, 0);
    EXPECT_EQ(Archive::getCurrent<DaliViewState>(DaliViewState::OBJECT_ID)->openIds,
              std::vector<uint32_t>{uint32_t(second)});
    EXPECT_EQ(featureUses(DALI_FEATURE), 1);
}

TEST_F(RemoteDeviceOperationsTest, AUniverseIsHandedToAControllerAndBack)
{
    const int32_t id = createUniverse(0, UniverseAddress(UniverseAddress::ArtNet, 4));
    auto* bus = new EdmxPassThroughBus();
    bus->addUniverse(uint32_t(id));
    addNewObject(1, bus);
    addNewObject(2, new EdmxPassThroughBus());
    commit();

    std::pair<int32_t, int32_t> target{3, 2};
    reassignUniverse(*Archive::edit<Universe>(Archive::ObjectId(id)), target);
    EXPECT_EQ(target, (std::pair<int32_t, int32_t>{0, 1})) << "the pair holds where it was";
    EXPECT_EQ(universe(id)->ownerValue(), 3u);
    EXPECT_TRUE(Archive::getCurrent<EdmxPassThroughBus>(1)->universes().empty());
    EXPECT_EQ(Archive::getCurrent<EdmxPassThroughBus>(2)->universes(), std::vector<uint32_t>{uint32_t(id)});
    EXPECT_EQ(UsageTracker::universesOf(3), UsageIdSet{uint32_t(id)});
    EXPECT_TRUE(UsageTracker::universesOf(0).empty());

    reassignUniverse(*Archive::edit<Universe>(Archive::ObjectId(id)), target);
    EXPECT_EQ(universe(id)->ownerValue(), 0u);
    EXPECT_EQ(Archive::getCurrent<EdmxPassThroughBus>(1)->universes(), std::vector<uint32_t>{uint32_t(id)});
    EXPECT_TRUE(Archive::getCurrent<EdmxPassThroughBus>(2)->universes().empty());
    EXPECT_EQ(UsageTracker::universesOf(0), UsageIdSet{uint32_t(id)});

    // An interface without a universe changes nothing.
    assignDaliInterfaceUniverse(9, 3);
    EXPECT_EQ(UsageTracker::universesOf(3), UsageIdSet{});
}

// --- Through commands: the usage index after apply, undo and redo --------------------

// A command that makes its change once and then replays, as the device commands do.
class SnapshotCommand : public ArchiveCommand
{
public:
    explicit SnapshotCommand(std::function<void()> edit)
        : ArchiveCommand(QStringLiteral("Snapshot")), m_edit(std::move(edit))
    {
    }
    void apply() override { m_snapshot.run(*this, m_edit); }
    void revert() override { m_snapshot.replay(*this); }

private:
    std::function<void()> m_edit;
    UndoSnapshot m_snapshot;
};

class RemoteDeviceCommandTest : public device_test::DeviceCommandTest
{
protected:
    // The devices, universes and DALI interfaces as stored.
    static std::string state()
    {
        std::string text;
        for (auto it = Archive::iterateCurrent<RemoteDevice>(); it.advance();)
            text += "d" + std::to_string(it->objectId()) + ":" + std::to_string(it->key().value()) + "/"
                  + std::to_string(it->controllerId()) + "/" + std::to_string(it->slotValue(0)) + " ";
        for (auto it = Archive::iterateCurrent<Universe>(); it.advance();)
            text += "u" + std::to_string(it->objectId()) + ":" + std::to_string(int32_t(it->ownerValue())) + "/"
                  + std::to_string(it->address().kind()) + "/" + std::to_string(it->address().value()) + " ";
        for (auto it = Archive::iterateCurrent<DaliInterface>(); it.advance();)
            text += "i" + std::to_string(it->objectId()) + ":" + std::to_string(it->id().number()) + " ";
        if (const auto tabs = Archive::getCurrent<DaliViewState>(DaliViewState::OBJECT_ID))
            for (const uint32_t tab : tabs->openIds)
                text += "t" + std::to_string(tab) + " ";
        return text;
    }
};

TEST_F(RemoteDeviceCommandTest, AGatewayWithItsInterfacesKeepsTheIndexThroughUndoAndRedo)
{
    inContext([] { addNewObject(DaliViewState::OBJECT_ID, new DaliViewState()); });
    pushAndCheckIndex(new SnapshotCommand([] {
                          std::vector<uint32_t> interfaces;
                          for (int i = 0; i < 4; ++i)
                              interfaces.push_back(uint32_t(createDaliInterface()));
                          createRemoteDevices({RemoteDevice::KuvD4, 1, 0, interfaces, QString()});
                      }),
                      &state);
}

TEST_F(RemoteDeviceCommandTest, DeletingAndRestoringDevicesKeepsTheIndex)
{
    int32_t gateway = -1;
    int32_t interface = -1;
    inContext([&] {
        addNewObject(DaliViewState::OBJECT_ID, new DaliViewState());
        interface = createDaliInterface();
        gateway = createRemoteDevices({RemoteDevice::KuvD, 1, 0, {uint32_t(interface)}, QString()});
        addDevice(RemoteDevice::Sdw, 0);
    });
    Archive::ConstObjectPtr<RemoteDevice> removed;
    DeletedDaliInterface deletedInterface;
    pushAndCheckIndex(new command_test::StepCommand(
                          [&] {
                              removed = deleteRemoteDevice(uint32_t(gateway));
                              deletedInterface = DeletedDaliInterface();
                              deletedInterface.interfaceId = interface;
                              deleteDaliInterface(deletedInterface);
                          },
                          [&] {
                              restoreUniverse(deletedInterface.universe);
                              restoreRemoved(deletedInterface.interface);
                              UsageTracker::addGuiFeatureUse(DALI_FEATURE);
                              restoreRemoteDevice(removed);
                              // The tab comes back where it was.
                              auto tabs = Archive::edit<DaliViewState>(DaliViewState::OBJECT_ID);
                              tabs->openIds.insert(tabs->openIds.begin() + deletedInterface.tabPosition,
                                                   uint32_t(interface));
                              tabs->currentId = uint32_t(interface);
                          }),
                      &state);
}

TEST_F(RemoteDeviceCommandTest, AKuvDmxUniverseComesBackWithItsDeviceModeAndBusPlace)
{
    int32_t device = -1;
    int32_t universeId = -1;
    std::vector<uint32_t> others;
    inContext([&] {
        device = addDevice(RemoteDevice::Kuv44, 2);
        // The port was set to a mode of its own; undo must not turn it into another.
        setRemoteDeviceMode(uint32_t(device), 2);
        others.push_back(uint32_t(createUniverse(0, UniverseAddress(UniverseAddress::Dmx, 0))));
        universeId = createUniverse(0, UniverseAddress(UniverseAddress::KuvDmx, uint32_t(device)));
        others.push_back(uint32_t(createUniverse(0, UniverseAddress(UniverseAddress::Dmx, 1))));
        auto* bus = new EdmxPassThroughBus();
        for (const uint32_t id : {others[0], uint32_t(universeId), others[1]})
            bus->addUniverse(id);
        addNewObject(0, bus);
    });
    const auto busState = [&] {
        std::string text = state();
        for (const uint32_t id : Archive::getCurrent<EdmxPassThroughBus>(0)->universes())
            text.append(1, 'b').append(std::to_string(id)).append(1, ' ');
        text.append("mode").append(std::to_string(
            std::get<RemoteDevice::IoBlock>(Archive::getCurrent<RemoteDevice>(Archive::ObjectId(device))->typeBlock())
                .portMode));
        return text;
    };
    DeletedUniverse deleted;
    pushAndCheckIndex(new command_test::StepCommand([&] { deleted = removeUniverse(universeId); },
                                                    [&] { restoreUniverse(deleted); }),
                      busState);
    stack().undo();
    EXPECT_EQ(Archive::get<EdmxPassThroughBus>(0)->universes(),
              (std::vector<uint32_t>{others[0], uint32_t(universeId), others[1]}))
        << "back at its own place";
    EXPECT_EQ(std::get<RemoteDevice::IoBlock>(Archive::get<RemoteDevice>(Archive::ObjectId(device))->typeBlock()).portMode,
              2);
}

} // namespace remote_device_operations_test
