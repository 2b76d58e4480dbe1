/*
 * Checks what the remote device property model reports for none, one or several selected devices,
 * and what its edits and actions do. The fixture wires selection changes and archive commits to
 * the model by hand, so a test adds devices, selects them, optionally reports network nodes, and
 * then reads values, flags and actions. An invalid value generally stands for something the
 * selection cannot answer with one value. Devices with a serial number follow the node of that
 * serial, while those without one match nodes by type.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtGui/QAction>
#include <QtGui/QUndoStack>

#include "command_test_support.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine_test_support.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "comms/remote_site_node_record.h"
#include "helper_context_test_support.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "output/node_key.h"
#include "output/remote_device.h"
#include "project/application_folders.h"
#include "property_models/remote_device_property_model.h"
#include "ru_dev/commands/command_usage_tracking.h"

namespace remote_device_property_model_test {
namespace {

using Model = RemoteDevicePropertyModel;
// Flags are compared for equality with this, so a further bit, such as the firmware mismatch,
// would fail the comparison.
constexpr int SHOWN = AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible;

// The model over an editing context and a node controller of its own, without an engine,
// told of the selection and of the commits of array 20 as the engine's fan-out tells it.
class RemoteDevicePropertyModelTest : public ::testing::Test
{
protected:
    // The usage tracker is created in an edit of its own before any device exists, because
    // addDevice() updates it. The members are complete by the time this body runs, so both
    // callbacks may refer to the model.
    RemoteDevicePropertyModelTest()
    {
        inContext([] { UsageTracker::getOrCreateAll(); });
        // The model is the context object of the connection, so Qt drops the connection when the
        // model is destroyed.
        QObject::connect(&editing.selectionManager, &ZelvoSelectionManager::selectionChanged, &devices,
                         [this](const IdChangeSet& deselected, const IdChangeSet& selected) {
                             devices.onSelectionChanged(deselected, selected);
                         });
        arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
            RemoteDevice::ARRAY_ID, [this](const Archive::ArrayChangeSignal&) { devices.onRemoteDevicesChanged(); }));
    }

    template <class Function>
    static void inContext(Function&& function)
    {
        // These edits bypass the undo stack: MixedTypesAndTheStationApp adds three devices and
        // still finds the stack empty. Whatever is on the stack therefore came from the model.
        command_test::commitEditWithUsage(std::forward<Function>(function));
    }

    Model& model() { return devices; }
    ZelvoSelectionManager& selection() { return editing.selectionManager; }
    NodeController& nodes() { return nodeController; }
    QUndoStack& stack() { return *editing.undoManager.baseStack(); }

    // Creates, numbers and indexes the device in a single edit, so the model hears of it once it
    // is complete. The id starts as invalid and is filled in by the add. An empty serial leaves
    // the device to be matched by type.
    Archive::ObjectId addDevice(uint8_t type, uint8_t number, const QString& serial = {})
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto* device = new RemoteDevice(RDKey(type, number));
            if (!serial.isEmpty())
                device->setSerialNumber(serial);
            auto handle = Archive::ObjectPtr<RemoteDevice>::fromNewObject(device);
            Archive::add(RemoteDevice::ARRAY_ID, id, handle);
            UsageTracker::updateRemoteDevice(*handle);
        });
        return id;
    }

    // A node as the network reports it, at a loopback address.
    void report(uint8_t type, const QString& serial, const SoftwareVersion& version, uint32_t flags = 0)
    {
        const NodeKey key = NodeKey::ownModel(type, serial);
        // A repeated report for the same type and serial updates the known node instead of adding
        // a second one.
        if (!nodes().isNodeKnown(key))
            nodes().onRemoteSiteNodeAdded(key, 0, version, 0, RemoteSiteNodeRecord{});
        NodeInfo info;
        info.model = key.type();
        info.version = version;
        // The remote device flag is set for each report; callers pass just the extra ones, such as
        // WrongNetwork.
        info.flags = flags | NodeInfo::RemoteDevice;
        info.senderAddress.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
        nodes().entry(key)->info() = info;
        // The info was assigned in place, so the change is announced by hand, and after the write
        // so that listeners read the new values.
        emit nodes().nodeConfigChanged(key);
    }

    void select(std::initializer_list<Archive::ObjectId> devices)
    {
        SelectionManager::Bits bits(selection().selectionOfKind(RemoteDevice::ARRAY_ID));
        for (const Archive::ObjectId id : devices)
            bits.set(id);
        // Exclusive, so that a later call replaces an earlier choice: the mixed type test goes
        // from two devices to the station app alone this way.
        selection().select(RemoteDevice::ARRAY_ID, bits, SelectionManager::SelectExclusive);
    }

    QAction* action(int id) { return model().action(id); }

    // Members are built in this order and destroyed in reverse. The database has to come first and
    // outlive the rest, and the model needs the editing context and node controller declared above
    // it.
    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    helper_context_test::EditingContextFixture editing;
    NodeController nodeController;
    Model devices{editing.editing, &nodeController};
    // Last, so the transponders go before the model that their callback calls.
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> arrays;
};

TEST_F(RemoteDevicePropertyModelTest, NothingSelected)
{
    EXPECT_EQ(model().value(Model::SelectionCount).toUInt(), 0u);
    EXPECT_EQ(model().value(Model::OnlineCount).toUInt(), 0u);
    const NodeKey key = model().value(Model::DeviceKey).value<NodeKey>();
    // With nothing selected the key is a placeholder of type 255 with an empty serial, not an
    // invalid value. Mixed types give the same placeholder.
    EXPECT_EQ(key, NodeKey::ownModel(255, QString()));
    for (const int id : {1, 3, 4, 7, 8, 9, 10, 11})
        EXPECT_FALSE(model().value(id).isValid()) << id;
    EXPECT_FALSE(action(Model::DeleteAction)->isEnabled());
    EXPECT_FALSE(action(Model::ChangeDeviceAction)->isVisible());
    EXPECT_FALSE(action(Model::ReloadFirmwareAction)->isEnabled());
    EXPECT_FALSE(action(Model::ConfigureDeviceAction)->isEnabled());
    // The list differs from the ids read above: 8 and 11 have no value here and are not listed,
    // while 0 and 5 are listed.
    EXPECT_EQ(model().propertyIds(), (QList<int>{0, 1, 3, 4, 5, 7, 9, 10}));
    EXPECT_EQ(action(Model::DeleteAction)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
}

TEST_F(RemoteDevicePropertyModelTest, MixedTypesAndTheStationApp)
{
    // The types are character codes: 'r' is 114, 'e' is 101 and 'q' is 113. Both nodes carry
    // number 30, which is allowed because their types differ.
    const Archive::ObjectId dmx = addDevice('r', 30, QStringLiteral("R30"));
    const Archive::ObjectId io = addDevice('e', 30, QStringLiteral("E30"));
    const Archive::ObjectId app = addDevice('q', 1);
    select({dmx});
    EXPECT_TRUE(action(Model::ChangeDeviceAction)->isVisible()) << "numbered above its type's limit";
    EXPECT_EQ(int(model().flags(Model::SerialNumber)), SHOWN);
    EXPECT_EQ(model().value(Model::SerialNumber).toString(), QStringLiteral("R30"));
    EXPECT_TRUE(action(Model::ReloadFirmwareAction)->isEnabled());
    EXPECT_FALSE(model().value(Model::HoldLastLook).toBool());

    select({dmx, io});
    // The two types disagree, so there is no single value to give.
    EXPECT_FALSE(model().value(Model::Type).isValid());
    EXPECT_EQ(model().value(Model::DeviceKey).value<NodeKey>(), NodeKey::ownModel(255, QString()));
    EXPECT_FALSE(action(Model::ChangeDeviceAction)->isVisible());
    // Still visible but no longer editable, since one number cannot be given to two devices.
    EXPECT_EQ(int(model().flags(Model::Number)), int(AbstractPropertyModel::Visible));
    EXPECT_EQ(int(model().flags(Model::SingleSelection)), int(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(model().setValue(Model::Number, 40u)) << "two devices selected";
    EXPECT_EQ(stack().count(), 0);
    // Valid although one device is an I/O unit: it counts as false, the DMX node is false too, and
    // so the two agree.
    EXPECT_TRUE(model().value(Model::HoldLastLook).isValid()) << "others count as not holding";

    select({app});
    // The serial number loses its visible bit for this type, and the key below is invalid rather
    // than the type 255 placeholder.
    EXPECT_EQ(int(model().flags(Model::SerialNumber)), int(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(model().value(Model::DeviceKey).isValid());
    EXPECT_FALSE(action(Model::ChangeDeviceAction)->isVisible());
    EXPECT_FALSE(action(Model::ReloadFirmwareAction)->isVisible());
    EXPECT_FALSE(action(Model::ConfigureDeviceAction)->isVisible());
    EXPECT_TRUE(action(Model::DeleteAction)->isEnabled());
}

TEST_F(RemoteDevicePropertyModelTest, TypeMatchedDevicesCountEveryNodeOfTheirType)
{
    const Archive::ObjectId dmx = addDevice('r', 2);
    select({dmx});
    EXPECT_EQ(model().value(Model::OnlineCount).toUInt(), 0u);
    EXPECT_FALSE(model().value(Model::Online).toBool());
    EXPECT_EQ(model().value(Model::SerialNumber).toString(), QString());
    const SoftwareVersion version(1, 2, 3);
    // With one matching node the device takes over that node's serial and address, though it has
    // no serial of its own.
    report('r', QStringLiteral("A1"), version);
    EXPECT_EQ(model().value(Model::SerialNumber).toString(), QStringLiteral("A1"));
    EXPECT_TRUE(model().value(Model::Online).toBool());
    EXPECT_EQ(model().value(Model::IpAddress).toString(), QStringLiteral("127.0.0.1"));
    report('r', QStringLiteral("A2"), version);
    report('r', QStringLiteral("A3"), version);
    report('e', QStringLiteral("E1"), version);
    // A1, A2 and A3 count; E1 is of another type and does not. The serials now differ and become
    // invalid, while the version stays valid because all three nodes report 1.2.3.
    EXPECT_EQ(model().value(Model::OnlineCount).toUInt(), 3u);
    EXPECT_FALSE(model().value(Model::SerialNumber).isValid()) << "the nodes' serials differ";
    EXPECT_EQ(model().value(Model::FirmwareVersion).value<SoftwareVersion>(), version);
    EXPECT_FALSE(action(Model::ChangeDeviceAction)->isVisible()) << "within its type's limit";
}

TEST_F(RemoteDevicePropertyModelTest, SerialDevicesShowTheirNodeAndFirmwareMismatch)
{
    const Archive::ObjectId dmx = addDevice('r', 30, QStringLiteral("R30"));
    select({dmx});
    EXPECT_FALSE(model().value(Model::Online).toBool());
    EXPECT_FALSE(model().value(Model::FirmwareVersion).isValid()) << "offline";
    // A device with a serial number counts as 1 before its node has reported, so Online has to be
    // read to learn whether it is there.
    EXPECT_EQ(model().value(Model::OnlineCount).toUInt(), 1u);
    // A node on the wrong network is still online; it only loses AddressedCorrectly.
    report('r', QStringLiteral("R30"), SoftwareVersion(0, 0, 1), NodeInfo::WrongNetwork);
    EXPECT_TRUE(model().value(Model::Online).toBool());
    EXPECT_FALSE(model().value(Model::AddressedCorrectly).toBool());
    // Asked of the same table at run time, so the test holds whichever firmware version is
    // expected for this type.
    const bool expected = ApplicationFolders::expectedFirmwareMatches('r', SoftwareVersion(0, 0, 1));
    EXPECT_EQ(bool(model().flags(Model::FirmwareVersion) & Model::FirmwareMismatch), !expected);
    EXPECT_EQ(model().value(Model::DeviceKey).value<NodeKey>(), NodeKey::ownModel('r', QStringLiteral("R30")));
}

TEST_F(RemoteDevicePropertyModelTest, EditsAreOneCommandEach)
{
    const Archive::ObjectId dmx = addDevice('r', 30, QStringLiteral("R30"));
    const Archive::ObjectId io = addDevice('e', 30, QStringLiteral("E30"));
    select({dmx});
    ASSERT_TRUE(model().setValue(Model::Number, 31u));
    EXPECT_EQ(Archive::get<RemoteDevice>(dmx)->number(), 31);
    EXPECT_EQ(model().value(Model::Number).toUInt(), 31u);
    // The sum is 287, which does not fit a uint8_t and would wrap to 31, the number the device
    // already has.
    EXPECT_FALSE(model().setValue(Model::Number, 256u + 31u)) << "not a device number";

    select({dmx, io});
    // Both devices count as false, so the edit would change nothing and is refused.
    EXPECT_FALSE(model().setValue(Model::HoldLastLook, false)) << "every device already holds that";
    ASSERT_TRUE(model().setValue(Model::HoldLastLook, true));
    // The type block is a variant, and std::get throws unless it holds a NodeBlock, as it does for
    // type 'r'.
    EXPECT_TRUE(std::get<RemoteDevice::NodeBlock>(Archive::get<RemoteDevice>(dmx)->typeBlock()).holdLastLook);
    // After the edit the DMX node is true and the I/O unit still counts as false, so the shared
    // value becomes invalid.
    EXPECT_FALSE(model().value(Model::HoldLastLook).isValid()) << "the I/O unit holds nothing";
    // The type cannot be changed by an edit, not even to one that a selected device already has.
    EXPECT_FALSE(model().setValue(Model::Type, uint('e')));
}

// Each device action runs the helper installed for it on the one selected device; an action
// whose helper is not installed opens nothing.
TEST_F(RemoteDevicePropertyModelTest, EachDeviceActionRunsItsOwnHelperOnTheSelectedDevice)
{
    const Archive::ObjectId first = addDevice('r', 30, QStringLiteral("R30"));
    const Archive::ObjectId second = addDevice('r', 31, QStringLiteral("R31"));
    QStringList runs;
    // Makes a helper that appends its name and the device id to one shared list, so the final
    // comparison covers which helper ran, for which device and in what order.
    const auto recorder = [&runs](const QString& name) {
        return [&runs, name](int32_t deviceId) { runs << QStringLiteral("%1 %2").arg(name).arg(deviceId); };
    };
    select({second});
    action(Model::ReloadFirmwareAction)->trigger();
    EXPECT_TRUE(runs.isEmpty()) << "no helper installed";

    model().setChangeDeviceHelper(recorder(QStringLiteral("change")));
    model().setReloadFirmwareHelper(recorder(QStringLiteral("reload")));
    model().setConfigureDeviceHelper(recorder(QStringLiteral("configure")));
    action(Model::ReloadFirmwareAction)->trigger();
    action(Model::ConfigureDeviceAction)->trigger();
    // The helpers stay installed while the selection moves; the change action must pass the id of
    // the device selected when it is triggered, not when the helper was set.
    select({first});
    action(Model::ChangeDeviceAction)->trigger();
    EXPECT_EQ(runs, (QStringList{QStringLiteral("reload %1").arg(int32_t(second)),
                                 QStringLiteral("configure %1").arg(int32_t(second)),
                                 QStringLiteral("change %1").arg(int32_t(first))}));
}

} // namespace
} // namespace remote_device_property_model_test
