#include <gtest/gtest.h>

#include <QtNetwork/QTcpServer>

#include "comms/remote_site_node_record.h"
#include "comms/net_frame_readers.h"
#include "device_types/device_model.h"
#include "fake_controller_frames.h"
#include "node_controller_test_support.h"
#include "project/build_info.h"

namespace node_controller_test {

using namespace node_test;
using Discovery::ReplyMap;

// A reply of a controller on the loop-back network that the table will not connect to:
// its session port is closed.
ReplyMap controllerReply(const QString& serial = QStringLiteral("TBL1"))
{
    return ReplyMap{{"type", "VGK"},
                    {"serial", serial},
                    {"port", "9"},
                    {"version", BuildInfo::softwareVersion().toString()},
                    {"subnet", "8"}};
}

class NodeTableTest : public NodeControllerFixture
{
protected:
    void SetUp() override
    {
        NodeControllerFixture::SetUp();
        // Only the table: no discovery, no sockets.
    }
    void reply(const ReplyMap& pairs, const char* sender = "127.0.0.1", int index = LOOPBACK_INDEX)
    {
        controller.onDiscoveryReply(pairs, QHostAddress(QString::fromLatin1(sender)), 38007, index);
    }
    NodeKey key(const QString& serial = QStringLiteral("TBL1"), uint8_t model = 7) const
    {
        return NodeKey::ownModel(model, serial);
    }
};

TEST_F(NodeTableTest, DiscoveryRepliesAreParsedAsTheKeysSay)
{
    struct Row
    {
        const char* what;
        ReplyMap extra;
        std::vector<QString> removed;
        std::function<void(const NodeInfo&)> check;
    };
    const Row rows[] = {
        {"no subnet: ignored", {}, {"subnet"}, nullptr},
        {"web 8080/8443", {{"web", "8080/8443"}}, {},
         [](const NodeInfo& info) {
             EXPECT_EQ(info.httpPort, 8080);
             EXPECT_EQ(info.httpsPort, 8443);
         }},
        {"web x/8443 keeps the second", {{"web", "x/8443"}}, {},
         [](const NodeInfo& info) {
             EXPECT_EQ(info.httpPort, 80);
             EXPECT_EQ(info.httpsPort, 8443);
         }},
        {"web without /", {{"web", "8080"}}, {},
         [](const NodeInfo& info) {
             EXPECT_EQ(info.httpPort, 80);
             EXPECT_EQ(info.httpsPort, 443);
         }},
        {"uninitialised YES in capitals counts as initialised", {{"uninitialised", "YES"}, {"dhcp", "YES"}}, {},
         [](const NodeInfo& info) {
             EXPECT_FALSE(info.hasFlag(NodeInfo::Uninitialised));
             EXPECT_FALSE(info.status.configuration & ControllerSettings::FLAG_DHCP);
         }},
        {"uninitialised yes, dhcp yes", {{"uninitialised", "yes"}, {"dhcp", "yes"}}, {},
         [](const NodeInfo& info) {
             EXPECT_TRUE(info.hasFlag(NodeInfo::Uninitialised));
             EXPECT_TRUE(info.status.configuration & ControllerSettings::FLAG_DHCP);
         }},
        {"gateway dotted", {{"gwv4", "192.168.1.254"}}, {},
         [](const NodeInfo& info) { EXPECT_EQ(info.status.gateway, 0xC0A801FEu); }},
        {"gateway decimal", {{"gwv4", "3232236030"}}, {},
         [](const NodeInfo& info) { EXPECT_EQ(info.status.gateway, 0xC0A801FEu); }},
        {"revision absent is 1, ipv4 is the reported address", {{"ipv4", "127.0.0.9"}}, {},
         [](const NodeInfo& info) {
             EXPECT_EQ(info.revision, 1);
             EXPECT_EQ(info.reportedAddress.ip(), QHostAddress(QStringLiteral("127.0.0.9")));
             EXPECT_EQ(info.senderAddress.ip(), QHostAddress(QHostAddress::LocalHost));
             EXPECT_EQ(info.senderAddress.prefixLength(), 8);
         }},
        {"another version: firmware mismatch", {{"version", "0.0.1"}}, {},
         [](const NodeInfo& info) {
             EXPECT_TRUE(info.hasFlag(NodeInfo::FirmwareMismatch));
             EXPECT_FALSE(info.isReachable());
         }},
        {"a model that does not answer discovery", {{"type", "HVS"}}, {}, nullptr},
    };
    int serial = 0;
    for (const Row& row : rows) {
        ReplyMap pairs = controllerReply(QStringLiteral("R%1").arg(++serial));
        for (const auto& [k, v] : row.extra)
            pairs[k] = v;
        for (const QString& k : row.removed)
            pairs.erase(k);
        const NodeKey rowKey = NodeKey::ownModel(deviceTypeFromCode(pairs.at("type")), pairs.at("serial"));
        reply(pairs);
        EXPECT_EQ(controller.isNodeKnown(rowKey), bool(row.check)) << row.what;
        if (row.check && controller.isNodeKnown(rowKey))
            row.check(controller.nodeInfo(rowKey));
    }
}

TEST_F(NodeTableTest, RemoteDeviceRepliesAndWrongNetwork)
{
    ReplyMap device{{"type", "VGW5"}, {"serial", "D1"},   {"port", "9"},        {"version", "0.0.1"},
                    {"subnet", "24"}, {"wheel", "3"},     {"test_mode", "no"}, {"watchdog", "yes"}};
    reply(device, "10.1.2.3");
    const NodeInfo info = controller.nodeInfo(key("D1", 111));
    EXPECT_TRUE(info.hasFlag(NodeInfo::RemoteDevice));
    EXPECT_TRUE(info.hasFlag(NodeInfo::WrongNetwork)) << "10.1.2.3 shares no subnet with 127.0.0.1/8";
    EXPECT_TRUE(info.hasFlag(NodeInfo::FirmwareMismatch)) << "models 111-113 expect the program's own version";
    EXPECT_EQ(info.wheel, 3);
    EXPECT_EQ(info.status.testMode, 128) << "any test_mode value";
    EXPECT_TRUE(info.status.configuration & ControllerSettings::FLAG_WATCHDOG);
    EXPECT_EQ(info.httpPort, 0);
    EXPECT_EQ(controller.nodes(111, 3).size(), 1);
    EXPECT_EQ(controller.nodes(111, 0).size(), 0);
}

TEST_F(NodeTableTest, AKnownNodeFollowsOneInterfaceUnlessOnTheWrongNetwork)
{
    reply(controllerReply());
    ASSERT_TRUE(controller.isNodeKnown(key()));
    ReplyMap moved = controllerReply();
    moved["wheel"] = "1"; // ignored for controllers anyway; the reply as a whole is dropped
    reply(moved, "127.0.0.1", 5);
    EXPECT_EQ(controller.nodeInfo(key()).interfaceIndex, LOOPBACK_INDEX) << "heard on a second interface: dropped";

    reply(controllerReply("W1"), "10.0.0.1");
    ASSERT_TRUE(controller.nodeInfo(key("W1")).hasFlag(NodeInfo::WrongNetwork));
    reply(controllerReply("W1"), "10.0.0.1", 5);
    EXPECT_EQ(controller.nodeInfo(key("W1")).interfaceIndex, 5) << "a node on the wrong network follows the last one";
}

TEST_F(NodeTableTest, SweepLosesNodesAfterTenSecondsUnlessBusyOrKnownRemotely)
{
    reply(controllerReply("A"));
    reply(controllerReply("B"));
    reply(controllerReply("C"));
    controller.setSelectedNode(key("A"));
    controller.entry(key("B"))->info().flags |= NodeInfo::Uploading;
    controller.onRemoteSiteNodeAdded(key("C"), 0, BuildInfo::softwareVersion(), 0,
                                     RemoteSiteNodeRecord{"site", "dev", "name", 1, 3});
    events.clear();
    clock += 10000;
    controller.sweepNodes();
    EXPECT_TRUE(controller.isNodeKnown(key("A"))) << "10000 ms is still present";
    EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
    clock += 1;
    controller.sweepNodes();
    EXPECT_FALSE(controller.isNodeKnown(key("A")));
    EXPECT_EQ(events, (QStringList{"selection ", "lost A", "config C"})) << "the selection goes before the loss";
    EXPECT_TRUE(controller.isNodeKnown(key("B"))) << "a transfer keeps it";
    const NodeInfo c = controller.nodeInfo(key("C"));
    EXPECT_TRUE(c.senderAddress.ip().isNull()) << "a fresh remote-site record keeps the node without its address";
    EXPECT_EQ(c.interfaceIndex, -1);
    EXPECT_EQ(c.port, 0);
    EXPECT_EQ(c.remoteSiteDevice, "dev");
}

TEST_F(NodeTableTest, RemoteSiteOnlyNodeStaysWhenItsReportsStop)
{
    controller.onRemoteSiteNodeAdded(key("R"), 2, BuildInfo::softwareVersion(), 512,
                                     RemoteSiteNodeRecord{"site", "dev", "name", 1, 3});
    EXPECT_EQ(events, QStringList{"found R"});
    NodeInfo info = controller.nodeInfo(key("R"));
    EXPECT_EQ(info.revision, -1);
    EXPECT_EQ(info.remoteSiteStatus, -1);
    EXPECT_EQ(info.status.patchCapacity, 512u);
    EXPECT_EQ(info.remoteSiteFlags(), 0xFu);
    events.clear();
    clock += 120000;
    controller.sweepNodes();
    EXPECT_TRUE(events.isEmpty());
    clock += 1;
    controller.sweepNodes();
    EXPECT_EQ(events, QStringList{"config R"}) << "cleared, not lost";
    info = controller.nodeInfo(key("R"));
    EXPECT_FALSE(info.hasRemoteSiteRecord());
    EXPECT_EQ(info.remoteSiteConnection, 3u) << "the node's own connection state stays";

    events.clear();
    controller.onRemoteSiteNodeLost("site");
    EXPECT_TRUE(events.isEmpty()) << "a withdrawal finds nothing left to withdraw";
    controller.onRemoteSiteNodeAdded(key("R"), 2, BuildInfo::softwareVersion(), 512,
                                     RemoteSiteNodeRecord{"site", "dev", "name", 2, 3});
    EXPECT_EQ(events, QStringList{"config R"});
    EXPECT_EQ(controller.nodeInfo(key("R")).remoteSiteState, 2);

    events.clear();
    controller.onRemoteSiteNodeAdded(key("R"), 2, SoftwareVersion(0, 0, 1), 512,
                                     RemoteSiteNodeRecord{"site", "dev", "name", 2, 3});
    EXPECT_TRUE(controller.nodeInfo(key("R")).hasFlag(NodeInfo::FirmwareMismatch));
    EXPECT_EQ(events, QStringList{"config R"});
    controller.setRemoteSiteStatus(key("R"), 4);
    controller.setRemoteSiteStatus(key("R"), 4);
    controller.setRemoteSiteStatus(key("unknown"), 4);
    EXPECT_EQ(events, (QStringList{"config R", "config R"}));

    events.clear();
    controller.onRemoteSiteNodeLost("site");
    EXPECT_EQ(events, QStringList{"lost R"}) << "withdrawn without a local address";
}

TEST_F(NodeTableTest, RemoteSiteWithdrawalKeepsANodeHeardLocally)
{
    reply(controllerReply("L"));
    controller.onRemoteSiteNodeAdded(key("L"), 0, BuildInfo::softwareVersion(), 0,
                                     RemoteSiteNodeRecord{"site", "dev", "name", 1, 0});
    events.clear();
    controller.onRemoteSiteNodeLost("other site");
    EXPECT_TRUE(events.isEmpty());
    controller.onRemoteSiteNodeLost("site");
    EXPECT_EQ(events, QStringList{"config L"});
    EXPECT_TRUE(controller.isNodeKnown(key("L")));
    EXPECT_FALSE(controller.nodeInfo(key("L")).hasRemoteSiteRecord());
}

TEST(NodeInfo, WebInterfaceAddress)
{
    struct Row
    {
        uint16_t http;
        uint16_t https;
        bool direct;
        const char* url;
    };
    const Row rows[] = {
        {80, 443, false, "http://10.0.0.2:80/"},
        {0, 443, false, "https://10.0.0.2:443/"},
        {0, 0, false, ""},
        {8080, 0, true, "http://ctl.example:8080/"},
    };
    for (const Row& row : rows) {
        NodeInfo info;
        info.senderAddress.setIp(QHostAddress(QStringLiteral("10.0.0.2")));
        info.addressText = QStringLiteral("ctl.example");
        info.setFlag(NodeInfo::Direct, row.direct);
        info.httpPort = row.http;
        info.httpsPort = row.https;
        EXPECT_EQ(info.webInterfaceUrl().toString(), QString::fromLatin1(row.url)) << row.url;
    }
    const NodeInfo unknown;
    EXPECT_EQ(unknown.modelCode(), 255);
    EXPECT_EQ(unknown.interfaceIndex, -1);
    EXPECT_EQ(unknown.status.byte3, 2);
    EXPECT_FALSE(unknown.isReachable());
}

TEST_F(NodeTableTest, SelectionAndOverridesOnlyForKnownKeys)
{
    controller.setSelectedNode(key("X"));
    controller.setSelectedNode(key("X"));
    EXPECT_EQ(events, QStringList{"selection X"});
    controller.markOverridesApplied(key("X"));
    EXPECT_FALSE(controller.overridesApplied(key("X")));
    reply(controllerReply("X"));
    controller.markOverridesApplied(key("X"));
    EXPECT_TRUE(controller.overridesApplied(key("X")));
    EXPECT_EQ(controller.nodeInfo(key("nobody")).modelCode(), 255);
}

class NodeSessionTest : public NodeControllerFixture
{
};

TEST_F(NodeSessionTest, CloudStatusAsksTheRemoteSiteAgain)
{
    // The remote-site discovery answers the poll request as the service would.
    int pollSignals = 0;
    QObject::connect(&controller, &NodeController::requestCloudPoll, [&] {
        ++pollSignals;
        controller.onRemoteSiteNodeAdded(NodeKey::ownModel(7, "CLOUD1"), 0, BuildInfo::softwareVersion(), 0,
                                         RemoteSiteNodeRecord{"site", "d", "n", 1, 3});
    });
    startAndConnect();
    fake.sendToSessions(FakeFrames::cloudStatus(1));
    ASSERT_TRUE(waitFor([&] { return controller.nodeInfo(fake.key()).remoteSiteConnection == 1; }));
    EXPECT_EQ(pollSignals, 0);
    fake.sendToSessions(FakeFrames::cloudStatus(3));
    ASSERT_TRUE(waitFor([&] { return pollSignals == 1; }));
    EXPECT_TRUE(controller.isNodeKnown(NodeKey::ownModel(7, "CLOUD1")));
}

TEST_F(NodeSessionTest, DirectAddressBecomesANodeByItsIdentity)
{
    const QString address = QStringLiteral("127.0.0.1:%1").arg(fake.sessionPort());
    controller.setDirectAddresses({address, QStringLiteral("127.0.0.1:x"), QStringLiteral("a:1:2")});
    ASSERT_TRUE(waitFor([&] { return controller.isNodeKnown(fake.key()); })) << events.join(", ").toStdString();
    const NodeInfo info = controller.nodeInfo(fake.key());
    EXPECT_TRUE(info.hasFlag(NodeInfo::Direct));
    EXPECT_EQ(info.addressText, "127.0.0.1");
    EXPECT_EQ(info.port, fake.sessionPort());
    EXPECT_EQ(info.interfaceIndex, LOOPBACK_INDEX);
    EXPECT_FALSE(info.hasFlag(NodeInfo::WrongNetwork));
    EXPECT_EQ(fake.sessionCount(), 1) << "the malformed addresses are skipped";
    EXPECT_EQ(framesOfKind(fake, NetMessage::IDENTITY_REQUEST).size(), 1);
    ASSERT_TRUE(waitFor([&] { return framesOfKind(fake, NetMessage::STATUS_REQUEST).size() >= 1; }));

    // Every sweep asks again, and the answer keeps it alive.
    clock += 5000;
    controller.sweepNodes();
    ASSERT_TRUE(waitFor([&] { return framesOfKind(fake, NetMessage::IDENTITY_REQUEST).size() >= 2; }));
    ASSERT_TRUE(waitFor([&] { return controller.nodeInfo(fake.key()).lastSeen == clock; }));
    clock += 8000;
    controller.sweepNodes();
    EXPECT_TRUE(controller.isNodeKnown(fake.key()));

    controller.setDirectAddresses({address});
    EXPECT_EQ(fake.sessionCount(), 1) << "a kept address keeps its session";
}

TEST_F(NodeSessionTest, DirectAddressWithoutPortUsesTheSessionPort)
{
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost, NodeController::DEFAULT_DIRECT_PORT))
        GTEST_SKIP() << "port 38008 is taken on this machine";
    controller.setDirectAddresses({QStringLiteral("127.0.0.1")});
    EXPECT_TRUE(waitFor([&] { return listener.hasPendingConnections(); }));
}

TEST_F(NodeSessionTest, DirectAddressOfAnotherModelIsRetriedAfterFiveMinutes)
{
    NetFrame::IdentityInfo station = fake.identity();
    station.modelByte = 116;
    fake.setIdentity(station);
    int sessions = 0;
    QObject::connect(&fake, &FakeController::sessionOpened, [&] { ++sessions; });
    controller.setDirectAddresses({QStringLiteral("127.0.0.1:%1").arg(fake.sessionPort())});
    ASSERT_TRUE(waitFor([&] { return framesOfKind(fake, NetMessage::IDENTITY_REQUEST).size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return fake.sessionCount() == 0; })) << "dropped";
    EXPECT_TRUE(controller.nodeKeys().isEmpty());
    clock += NodeController::NOT_A_CONTROLLER_RETRY_MS;
    controller.sweepNodes();
    spin(100);
    EXPECT_EQ(sessions, 1);
    clock += 1;
    controller.sweepNodes();
    EXPECT_TRUE(waitFor([&] { return sessions == 2; }));
}

TEST_F(NodeSessionTest, UnreachableDirectAddressIsRetriedWithGrowingWaits)
{
    QTcpServer closed; // a port that refuses
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const uint16_t port = closed.serverPort();
    closed.close();
    int attempts = 0;
    QTcpServer later;
    controller.setDirectAddresses({QStringLiteral("127.0.0.1:%1").arg(port)});
    spin(200);
    // Attempt 1 was made when set; the next waits more than 1 minute.
    clock += 60000;
    controller.sweepNodes();
    ASSERT_TRUE(later.listen(QHostAddress::LocalHost, port));
    QObject::connect(&later, &QTcpServer::newConnection, [&] { ++attempts; });
    spin(200);
    EXPECT_EQ(attempts, 0);
    clock += 1;
    controller.sweepNodes();
    EXPECT_TRUE(waitFor([&] { return attempts == 1; }));
}

} // namespace node_controller_test
