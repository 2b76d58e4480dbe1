#include <gtest/gtest.h>

#include <QtCore/QTimer>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "comms/node_watcher.h"
#include "comms/rdm_device_discovery.h"
#include "comms/rdm_universe_comms_interface.h"
#include "core/progress_handler.h"
#include "fake_controller_frames.h"
#include "fixture_library/fixture_library.h"
#include "models/rdm_device_model.h"
#include "node_controller_test_support.h"
#include "output/universe_address.h"
#include "scratch_project_database.h"
#include "widgets/rdm_discovery_device_interface.h"

namespace rdm_discovery_run_test {

// The manufacturer is a parameter because the UID that ends a run needs 0xFFFF there as well as
// the highest device id.
Rdm::DeviceInfo device(uint16_t manufacturer, uint32_t id)
{
    Rdm::DeviceInfo info;
    info.id = Rdm::DeviceId{manufacturer, 0, id};
    info.deviceModelId = 0x0100;
    info.currentPersonality = 1;
    info.personalityCount = 1;
    info.dmxFootprint = 4;
    info.dmxStartAddress = 1;
    return info;
}

// The stand-in controller on loopback, logged in, with the device interface on its DMX
// output 0 and an empty project for the device model to read.
class RdmDiscoveryRunTest : public node_test::NodeControllerFixture
{
protected:
    void SetUp() override
    {
        NodeControllerFixture::SetUp();
        {
            Archive::EditContext context;
            UsageTracker::getOrCreateAll();
            context.commit();
        }
        StatusRecord status;
        status.users = {{QStringLiteral("ann"), 7}};
        status.byte3 = 4;
        fake.setStatus(status);
        fake.addUser(QStringLiteral("ann"), QStringLiteral("secret1"), 4);
        startAndConnect();
        devices = std::make_unique<RdmDiscoveryDeviceInterface>(&library, UniverseAddress(UniverseAddress::Dmx, 0),
                                                                std::make_shared<RdmUniverseCommsInterface>(&controller));
        ASSERT_EQ(fake.key(), NodeKey::ownModel(7, fake.key().identifier())) << "discovery runs on model 7";
        ASSERT_TRUE(devices->setController(fake.key().identifier()));
        ASSERT_EQ(controller.login(fake.key(), QStringLiteral("ann"), QStringLiteral("secret1")),
                  NodeController::LoginOk);
        // Permission to discover may arrive some time after login returns, so this waits for it;
        // otherwise a test could start a run too early.
        ASSERT_TRUE(comms_test::waitFor([&] { return devices->canDiscover(); })) << devices->discovery()->status();
    }
    // The interface goes first because its comms object was given a pointer to the controller.
    void TearDown() override
    {
        devices.reset();
        controller.stop();
    }
    void report(const Rdm::DeviceInfo& info)
    {
        fake.sendToSessions(FakeFrames::rdmDeviceFound(Rdm::UniverseKey::dmxOutput(0), info));
    }

    ScratchProjectDatabase database;
    FixtureLibrary library{QString(), QString(), QString()};
    std::unique_ptr<RdmDiscoveryDeviceInterface> devices;
};

TEST_F(RdmDiscoveryRunTest, ARunListsTheDevicesFoundUntilTheLastUid)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    // Puts a leftover device into the list without a run, so the count of 1 at the end also proves
    // that the list was cleared.
    emit devices->discovery()->deviceDiscovered(device(0x0001, 1));
    ASSERT_EQ(devices->deviceModel()->rowCount(), 1);
    // The real device is sent ahead of 0xFFFF:0xFFFFFFFF, the highest 48-bit UID, because that one
    // ends the run.
    QTimer::singleShot(20, [this] {
        report(device(0x4f52, 5));
        report(device(0xFFFF, 0xFFFFFFFF));
    });
    devices->discover(progress);
    EXPECT_TRUE(progress.text().startsWith(QStringLiteral("Searching on "))) << progress.text().toStdString();
    EXPECT_TRUE(progress.text().endsWith(devices->nodeWatcher()->displayName()));
    // The model was cleared before the run; the last possible UID only ends it.
    ASSERT_EQ(devices->devices().size(), 1u);
    EXPECT_EQ(devices->devices()[0].id, (Rdm::DeviceId{0x4f52, 0, 5}));
    EXPECT_EQ(progress.detailText(), QStringLiteral("1 device(s) discovered."));
}

TEST_F(RdmDiscoveryRunTest, CancellingStopsTheDiscoveryAndKeepsWhatWasFound)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    // A device is found while the run waits; the user cancels once it is listed.
    QObject listed;
    // Cancelling from the row signal guarantees that the device is already listed. No final UID is
    // sent here, so the run is ended by the cancel.
    QObject::connect(devices->deviceModel(), &QAbstractItemModel::rowsInserted, &listed,
                     [&progress] { progress.cancel(); });
    QTimer::singleShot(0, [this] { report(device(0x4f52, 5)); });
    devices->discover(progress);
    EXPECT_NE(devices->discovery()->status(), RdmDeviceDiscovery::Discovering);
    ASSERT_EQ(devices->devices().size(), 1u);
    EXPECT_EQ(devices->devices()[0].id, (Rdm::DeviceId{0x4f52, 0, 5}));
}

TEST_F(RdmDiscoveryRunTest, ARunEndedBySilenceIsToldFromOneThatSearchedEveryUid)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    // The controller sends one device and then nothing: its silence ends the run.
    QObject listed;
    // Restarting the silence timer at 0 ms makes it expire as soon as the event loop runs again,
    // which spares the test the normal wait.
    QObject::connect(devices->deviceModel(), &QAbstractItemModel::rowsInserted, &listed,
                     [this] { devices->discovery()->timer()->start(0); });
    QTimer::singleShot(0, [this] { report(device(0x4f52, 5)); });
    devices->discover(progress);
    // Removes the shortcut, so a row in the second run could not cut that run short as well.
    QObject::disconnect(devices->deviceModel(), nullptr, &listed, nullptr);
    EXPECT_TRUE(devices->lastRunFellSilent());
    EXPECT_EQ(devices->devices().size(), 1u) << "what it found is kept";

    // The second run gets the final UID and ends properly, which shows that the silence result
    // describes the latest run and does not stick.
    QTimer::singleShot(0, [this] { report(device(0xFFFF, 0xFFFFFFFF)); });
    devices->discover(progress);
    EXPECT_FALSE(devices->lastRunFellSilent());
}

} // namespace rdm_discovery_run_test
