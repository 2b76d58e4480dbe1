// RDM discovery on one universe against the stand-in controller on loop-back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include "comms/net_frame_builders.h"
#include "comms/node_watcher.h"
#include "comms/rdm_device_discovery.h"
#include "fake_controller_frames.h"
#include "node_controller_test_support.h"

namespace rdm_discovery_test {

using namespace node_test;

Rdm::DeviceInfo device(uint16_t manufacturer, uint32_t id)
{
    Rdm::DeviceInfo info;
    info.id = Rdm::DeviceId{manufacturer, 0, id};
    info.deviceModelId = 7;
    info.dmxStartAddress = 1;
    return info;
}

TEST(RdmDiscoveryProgress, IsTheShareOfTheUidSpaceSearched)
{
    struct Row
    {
        uint16_t manufacturer;
        uint32_t id;
        uint progress;
    } rows[] = {
        {0x0000, 0x00000001, 0},
        {0x7FFF, 0xFFFFFFFF, 49},
        {0x8000, 0x00000000, 50},
        {0xFFFF, 0x00000000, 99},
        {0xFFFF, 0xFFFFFFFE, 99},
        {0xFFFF, 0xFFFFFFFF, 100},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RdmDeviceDiscovery::progressOf(Rdm::DeviceId{row.manufacturer, 0, row.id}), row.progress)
            << std::hex << row.manufacturer << ':' << row.id;
}

// The fake, connected and reporting a status of the same network and firmware, with the
// discovery on its DMX output 0.
class RdmDiscoveryTest : public NodeControllerFixture
{
protected:
    void SetUp() override
    {
        NodeControllerFixture::SetUp();
        StatusRecord status;
        status.users = {{QStringLiteral("ann"), 7}};
        status.byte3 = 4;
        fake.setStatus(status);
        fake.addUser(QStringLiteral("ann"), QStringLiteral("secret1"), 4);
        startAndConnect();
        comms = std::make_shared<RdmUniverseCommsInterface>(&controller);
        comms->setUniverseKey(universe);
        discovery.setInterface(comms);
    }
    void TearDown() override { controller.stop(); }

    void makeReady()
    {
        comms->setNodeKey(fake.key());
        ASSERT_EQ(controller.login(fake.key(), QStringLiteral("ann"), QStringLiteral("secret1")),
                  NodeController::LoginOk);
        ASSERT_TRUE(waitFor([&] { return discovery.status() == RdmDeviceDiscovery::Ready; })) << discovery.status();
    }
    QList<QByteArray> rdmFrames() const { return framesOfKind(fake, NetMessage::RDM); }
    void report(const Rdm::DeviceInfo& info, const Rdm::UniverseKey& at)
    {
        fake.sendToSessions(FakeFrames::rdmDeviceFound(at, info));
    }

    const Rdm::UniverseKey universe = Rdm::UniverseKey::dmxOutput(0);
    std::shared_ptr<RdmUniverseCommsInterface> comms;
    RdmDeviceDiscovery discovery;
};

TEST_F(RdmDiscoveryTest, StatusFollowsTheControllerAndItsLogin)
{
    EXPECT_EQ(discovery.status(), RdmDeviceDiscovery::NoController);
    comms->setNodeKey(NodeKey::ownModel(7, QStringLiteral("NOBODY")));
    EXPECT_EQ(discovery.status(), RdmDeviceDiscovery::Offline);
    comms->setNodeKey(fake.key());
    EXPECT_EQ(discovery.status(), RdmDeviceDiscovery::NotAuthenticated);
    discovery.start();
    EXPECT_EQ(discovery.status(), RdmDeviceDiscovery::NotAuthenticated) << "start outside Ready does nothing";
    makeReady();
    discovery.setInterface(nullptr);
    EXPECT_EQ(discovery.status(), RdmDeviceDiscovery::NoController);
}

TEST_F(RdmDiscoveryTest, ReportsGiveDevicesAndProgressUntilTheLastUid)
{
    makeReady();
    QSignalSpy status(&discovery, &RdmDeviceDiscovery::statusChanged);
    QSignalSpy progress(&discovery, &RdmDeviceDiscovery::discoveryProgress);
    QSignalSpy found(&discovery, &RdmDeviceDiscovery::deviceDiscovered);
    discovery.start();
    ASSERT_EQ(discovery.status(), RdmDeviceDiscovery::Discovering);
    EXPECT_EQ(discovery.timer()->interval(), RdmDeviceDiscovery::SILENCE_MS);
    EXPECT_TRUE(discovery.timer()->isActive());
    ASSERT_TRUE(waitFor([&] { return !rdmFrames().isEmpty(); }));
    EXPECT_EQ(rdmFrames().front(), NetFrame::buildRdmDiscover(universe, true));

    // In UID order, with a search position (0xFFFF) between the devices; reports for
    // another universe of this controller are not passed on.
    report(device(0x0000, 0x00000001), universe);
    report(device(0x4A42, 0x00001234), Rdm::UniverseKey::dmxOutput(1));
    report(device(0x4A42, 0x00001234), universe);
    report(device(0xFFFF, 0x00000000), universe);
    ASSERT_TRUE(waitFor([&] { return progress.size() >= 4; }));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0][0].value<Rdm::DeviceInfo>().id, (Rdm::DeviceId{0, 0, 1}));
    EXPECT_EQ(found[1][0].value<Rdm::DeviceInfo>().id, (Rdm::DeviceId{0x4A42, 0, 0x1234}));
    const QList<uint> expected{0, 0, 29, 99}; // 0x4A42 / 0x10000 = 29.007 %
    QList<uint> seen;
    for (const auto& args : progress)
        seen.append(args[0].toUInt());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(discovery.status(), RdmDeviceDiscovery::Discovering);

    report(device(0xFFFF, 0xFFFFFFFF), universe);
    ASSERT_TRUE(waitFor([&] { return discovery.status() == RdmDeviceDiscovery::Ready; }));
    EXPECT_EQ(progress.last()[0].toUInt(), 100u);
    EXPECT_EQ(found.size(), 2) << "the last position is no device";
    EXPECT_FALSE(discovery.timer()->isActive());
    ASSERT_EQ(status.size(), 2);
    EXPECT_EQ(status[1][0].value<RdmDeviceDiscovery::Status>(), RdmDeviceDiscovery::Ready);
    spin(100);
    EXPECT_EQ(rdmFrames().size(), 1) << "an end by the last UID sends no stop";
}

TEST_F(RdmDiscoveryTest, ReportsFromAnotherControllerOrOutsideADiscoveryAreDropped)
{
    makeReady();
    QSignalSpy found(&discovery, &RdmDeviceDiscovery::deviceDiscovered);
    report(device(0x4A42, 1), universe);
    spin(100);
    EXPECT_EQ(found.size(), 0) << "no discovery running";
    discovery.start();
    emit controller.rdmDeviceFound(NodeKey::ownModel(7, QStringLiteral("OTHER")), universe, device(0x4A42, 2));
    EXPECT_EQ(found.size(), 0);
    emit controller.rdmDeviceFound(fake.key(), universe, device(0x4A42, 3));
    EXPECT_EQ(found.size(), 1);
}

TEST_F(RdmDiscoveryTest, SilenceEndsTheDiscoveryWithAStopRequest)
{
    makeReady();
    QSignalSpy progress(&discovery, &RdmDeviceDiscovery::discoveryProgress);
    discovery.start();
    discovery.timer()->start(50);
    ASSERT_TRUE(waitFor([&] { return discovery.status() == RdmDeviceDiscovery::Ready; }));
    EXPECT_EQ(progress.last()[0].toUInt(), 100u);
    ASSERT_TRUE(waitFor([&] { return rdmFrames().size() >= 2; }));
    EXPECT_EQ(rdmFrames()[1], NetFrame::buildRdmDiscover(universe, false));

    // An Art-Net universe waits longer; a kind without RDM does not start.
    comms->setUniverseKey(Rdm::UniverseKey::artNetUniverse(3));
    discovery.start();
    EXPECT_EQ(discovery.timer()->interval(), RdmDeviceDiscovery::ART_NET_SILENCE_MS);
    discovery.stop();
    comms->setUniverseKey(Rdm::UniverseKey());
    discovery.start();
    EXPECT_EQ(discovery.status(), RdmDeviceDiscovery::Ready);
}

TEST_F(RdmDiscoveryTest, SettingsAreAnnouncedAtOnceAndDescriptionsCachedByVariant)
{
    comms->setNodeKey(fake.key());
    const Rdm::DeviceId uid{0x4A42, 0, 9};
    QSignalSpy address(comms.get(), &RdmUniverseCommsInterface::deviceStartAddressChanged);
    EXPECT_TRUE(comms->setDeviceStartAddress(uid, 0));
    ASSERT_EQ(address.size(), 1);
    EXPECT_EQ(address[0][1].toUInt(), 1u);
    ASSERT_TRUE(waitFor([&] { return !rdmFrames().isEmpty(); }));
    EXPECT_EQ(rdmFrames().front(), NetFrame::buildRdmSetStartAddress(universe, uid, 1));

    const Rdm::DeviceVariant variant(0x4A42, 7, 1);
    EXPECT_TRUE(comms->modelDescription(variant).isNull());
    EXPECT_EQ(comms->personalityDescription(variant, 3), QStringLiteral("3"));
    QSignalSpy model(comms.get(), &RdmUniverseCommsInterface::deviceModelDescriptionChanged);
    QSignalSpy personality(comms.get(), &RdmUniverseCommsInterface::devicePersonalityDescriptionChanged);
    // From another universe: descriptions belong to the variant.
    const auto elsewhere = Rdm::UniverseKey::dmxOutput(5);
    fake.sendToSessions(FakeFrames::rdmDescription(elsewhere, {variant, 128}, "Wash"));
    fake.sendToSessions(FakeFrames::rdmDescription(elsewhere, {variant, 128}, "Wash"));
    fake.sendToSessions(FakeFrames::rdmDescription(universe, {variant, 225, 3}, "16-bit"));
    ASSERT_TRUE(waitFor([&] { return personality.size() == 1; }));
    spin(50);
    EXPECT_EQ(model.size(), 1) << "the same text again is no change";
    EXPECT_TRUE(comms->modelDescription(variant).startsWith(QStringLiteral("Wash")));
    EXPECT_TRUE(comms->personalityDescription(variant, 3).startsWith(QStringLiteral("16-bit")));
    EXPECT_EQ(personality[0][1].toUInt(), 3u);
}

} // namespace rdm_discovery_test
