// The "Beacon" toggle of the controller and device pages: one engine action, following the
// project's selection, that makes the selected unit flash over the controller connection
// (a fake controller on loop-back here).

#include <gtest/gtest.h>

#include <QtGui/QAction>

#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "comms/node_beacon.h"
#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "comms/remote_site_node_record.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "loopback_comms.h"
#include "comms/net_frame.h"
#include "output/controller.h"
#include "output/node_key.h"
#include "output/remote_device.h"
#include "property_model_test_support.h"
#include "property_models/controller_property_model.h"
#include "property_models/remote_device_property_model.h"

namespace engine_beacon_test {
namespace {

using comms_test::waitFor;

// The fake is a member of this class while the engine belongs to the base, so the fake is
// destroyed first; TearDown therefore stops the node controller while the fake still exists.
class EngineBeaconTest : public property_model_test::EngineModelTest
{
protected:
    void SetUp() override
    {
        // The fake has to be listening before the settings are made, because they take its
        // discovery port. A fatal failure here also keeps the test body from running.
        ASSERT_TRUE(fake.listenForSessions());
        ASSERT_TRUE(fake.listenForDatagrams());
        ASSERT_TRUE(fake.listenForDiscovery());
        nodes().setSettings(loopback_comms::loopbackSettings(fake.discoveryPort()));
        nodes().interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
        // Forwards commits on the remote device array to the models, which the test that adds
        // devices relies on. The transponder is kept in the fixture's list because it must outlive
        // this function.
        arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
            RemoteDevice::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) { models().onArrayChanged(signal); }));
    }
    void TearDown() override { nodes().stop(); }

    NodeController& nodes() { return *engine.deviceServices().nodeController(); }
    QAction* beacon() { return engine.deviceServices().selectedNodeBeacon()->action(); }

    // The project's controller, assigned to the unit with the fake's key.
    void addController()
    {
        inContext([] {
            auto controller = Archive::create<Controller>();
            controller->setKind(7);
            controller->setSerialNumber(QStringLiteral("FAKE0001"), 0);
        });
    }

    // Clears first, so each call passes through an empty selection before the new object is
    // selected.
    void selectOnly(Archive::ArrayId array, Archive::ObjectId id)
    {
        engine.editingContext().selectionManager()->clearAll();
        engine.editingContext().selectionManager()->selectObject(array, id, SelectionManager::SelectExclusive);
    }

    // Filters everything the fake has received so far on each call, so the result only grows and
    // the tests can wait for a total of 1, 2 and then 3 frames.
    QList<QByteArray> beaconFrames() const
    {
        QList<QByteArray> result;
        for (const QByteArray& frame : fake.receivedFrames()) {
            if (NetFrame::isKind(frame, NetMessage::BEACON))
                result.append(frame);
        }
        return result;
    }

    FakeController fake;
};

// Compares pointers, not texts or states: with a single QAction behind both pages, a change made
// through one is at once the state of the other.
TEST_F(EngineBeaconTest, BothPagesHandOutTheEnginesOneToggle)
{
    ASSERT_NE(beacon(), nullptr);
    EXPECT_EQ(engine.workspaceServices().controllerPropertyModel()->action(ControllerPropertyModel::Beacon), beacon());
    EXPECT_EQ(models().remoteDevicePropertyModel()->action(RemoteDevicePropertyModel::BeaconAction), beacon());
    EXPECT_TRUE(beacon()->isCheckable());
    EXPECT_EQ(beacon()->text(), QStringLiteral("Beacon"));
    EXPECT_FALSE(beacon()->isEnabled()) << "nothing selected";
}

TEST_F(EngineBeaconTest, TheSelectedControllerFlashesOverItsConnection)
{
    addController();
    nodes().start();
    // The session is set up asynchronously, so the test has to wait here; only then does the
    // disabled toggle below show that a connection without a selection is not enough.
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake.key()); }));
    EXPECT_FALSE(beacon()->isEnabled()) << "the controller is not selected yet";

    // addController returns no id, so this relies on its controller having received id 0.
    selectOnly(Controller::ARRAY_ID, 0);
    EXPECT_EQ(engine.deviceServices().selectedNodeBeacon()->watchedKey(), fake.key());
    ASSERT_TRUE(beacon()->isEnabled()) << "found on the local network";

    beacon()->setChecked(true);
    // Fatal on timeout, so that indexing the list below never meets a missing frame. Byte 12 is 1
    // in the frame for switching on and 0 in the one for switching off.
    ASSERT_TRUE(waitFor([&] { return beaconFrames().size() == 1; }));
    EXPECT_EQ(beaconFrames()[0].at(12), 1);
    EXPECT_EQ(nodes().beaconNode(), fake.key());
    EXPECT_TRUE(engine.deviceServices().nodeBeacon()->isBeaconOn(fake.key()));

    beacon()->setChecked(false);
    ASSERT_TRUE(waitFor([&] { return beaconFrames().size() == 2; }));
    EXPECT_EQ(beaconFrames()[1].at(12), 0);
    EXPECT_TRUE(nodes().beaconNode().isNull());

    // Turned on again, then the selection moves away: the toggle leaves that unit.
    beacon()->setChecked(true);
    // Waits until the unit has really been told to flash. The checks after clearAll do not wait,
    // so the toggle has to follow the selection within that call.
    ASSERT_TRUE(waitFor([&] { return beaconFrames().size() == 3; }));
    engine.editingContext().selectionManager()->clearAll();
    EXPECT_FALSE(beacon()->isChecked());
    EXPECT_FALSE(beacon()->isEnabled());
    EXPECT_TRUE(engine.deviceServices().selectedNodeBeacon()->watchedKey().isNull());
}

TEST_F(EngineBeaconTest, ARemoteDeviceIsFollowedByItsSerialNumberAndOnlyWhenItHasABeacon)
{
    Archive::ObjectId dmx = Archive::INVALID_OBJECT;
    Archive::ObjectId app = Archive::INVALID_OBJECT;
    inContext([&] {
        // The first element names std::tuple so that the list's type can be deduced, and the
        // second is converted to it. Both devices get the same serial number, so only the type 'r'
        // or 'q' can explain why one is followed and the other not. The new ids come back through
        // the pointers.
        for (auto [type, number, id] : {std::tuple{uint8_t('r'), uint8_t(30), &dmx}, {uint8_t('q'), uint8_t(1), &app}}) {
            auto* device = new RemoteDevice(RDKey(type, number));
            device->setSerialNumber(QStringLiteral("R30"));
            auto handle = Archive::ObjectPtr<RemoteDevice>::fromNewObject(device);
            Archive::add(RemoteDevice::ARRAY_ID, *id, handle);
        }
    });
    // Known through the remote site only: followed, but not on this network.
    const NodeKey key = NodeKey::ownModel('r', QStringLiteral("R30"));
    nodes().onRemoteSiteNodeAdded(key, 0, SoftwareVersion(3, 2, 1), 0, RemoteSiteNodeRecord{});

    selectOnly(RemoteDevice::ARRAY_ID, dmx);
    EXPECT_EQ(engine.deviceServices().selectedNodeBeacon()->watchedKey(), key);
    EXPECT_FALSE(beacon()->isEnabled()) << "reached through the remote site only";

    // Edits a copy, writes it back through the entry and emits the signal by hand, since plain
    // assignment notifies nobody. The selection stays as it was, so the local address alone
    // accounts for the toggle becoming enabled.
    NodeInfo info = nodes().nodeInfo(key);
    info.senderAddress.setIp(QHostAddress(QHostAddress::LocalHost));
    nodes().entry(key)->info() = info;
    emit nodes().nodeConfigChanged(key);
    EXPECT_TRUE(beacon()->isEnabled()) << "heard on the local network";

    selectOnly(RemoteDevice::ARRAY_ID, app);
    EXPECT_TRUE(engine.deviceServices().selectedNodeBeacon()->watchedKey().isNull())
        << "a device type without a beacon";
    EXPECT_FALSE(beacon()->isEnabled());
}

} // namespace
} // namespace engine_beacon_test
