#include <gtest/gtest.h>

#include <QtCore/QJsonArray>

#include "cloud/cloud_device_discovery.h"
#include "cloud_test_support.h"
#include "comms/node_controller.h"
#include "comms/node_watcher.h"
#include "comms/remote_site_node_record.h"

namespace cloud_device_discovery_test {

using namespace cloud_test;

QJsonObject device(const char* id, const char* name, const char* model, const char* serial)
{
    return QJsonObject{{"id", id},
                       {"attributes", QJsonObject{{"name", name}, {"model", model}, {"serialNumber", serial},
                                                  {"manufacturerName", "Cadrell Connectivity"}, {"online", true}}}};
}

Answer details(const char* firmware)
{
    const QJsonObject state{{"sw", QJsonObject{{"fw", firmware}}}, {"if", QJsonObject{{"dmx", QJsonObject{{"ccmax", 1024}}}}}};
    return json(200, {{"data", QJsonObject{{"attributes", QJsonObject{{"reported", state}}}}}});
}

// The device-level grants: d1 may only transfer, "ghost" is not in the poll.
Answer permissions()
{
    auto entry = [](const char* resource, bool allowed) {
        return QJsonObject{{"resource_id", resource},
                           {"resource_type", "logical_device"},
                           {"recipients", QJsonArray{QJsonObject{{"recipient_type", "user"},
                                                                 {"recipient_id", "u1"},
                                                                 {"allowed", allowed}}}}};
    };
    return json(200, {{"data", QJsonObject{{"logical_device:file:add",
                                             QJsonObject{{"resources", QJsonArray{entry("d1", false), entry("ghost", true)}}}},
                                            {"logical_device:file:transfer",
                                             QJsonObject{{"resources", QJsonArray{entry("d1", true)}}}}}}});
}

class CloudDeviceDiscoveryTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        signIn();
        env.service.on("GET", "/projects/s1/logical_devices",
                       json(200, {{"data", QJsonArray{device("d1", "Entrance", "kuv d4", "S1"),
                                                      device("d2", "Roof", "no such model", "S2"),
                                                      device("d3", "Hall", "kuv d4", ""),
                                                      device("d4", "Cellar", "kuv d4", "S4")}}}));
        env.service.on("GET", "/logical_devices/d1", details("5.2.1"));
        env.service.on("GET", "/logical_devices/d4", details("5.2.0"));
        env.service.on("GET", "/permissions/get_cumulated", [](const net_test::ReceivedRequest& request) {
            for (const auto& [key, value] : FakeHttpsServer::queryOf(request)) {
                if (key == QLatin1String("context"))
                    return json(200, {});
            }
            return permissions();
        });
        QObject::connect(&nodes, &NodeController::nodeLost, [this](const NodeKey& key) { lost.push_back(key); });
    }

    NodeController nodes;
    std::vector<NodeKey> lost;
    const NodeKey s1 = NodeKey::ownModel(115, QStringLiteral("S1"));
    const NodeKey s4 = NodeKey::ownModel(115, QStringLiteral("S4"));
};

TEST_F(CloudDeviceDiscoveryTest, ControllersOfTheSiteAreRegisteredWithTheirPermissions)
{
    CloudDeviceDiscovery discovery(&connection, &nodes);
    EXPECT_FALSE(discovery.isPolling()) << "no site yet";
    connection.setSite(QStringLiteral("s1"), QStringLiteral("Lobby"));
    ASSERT_TRUE(discovery.isPolling());
    EXPECT_EQ(discovery.siteId(), QStringLiteral("s1"));
    ASSERT_TRUE(waitFor([&] { return env.service.requestsTo("/permissions/get_cumulated").size() == 3; }));
    ASSERT_TRUE(waitFor([&] {
        return nodes.nodeInfo(s1).remoteSitePermissions == Cloud::DevicePermissions(Cloud::DevicePermission::FileTransfer);
    }));
    const NodeInfo info = nodes.nodeInfo(s1);
    EXPECT_EQ(info.remoteSiteDevice, QStringLiteral("d1"));
    EXPECT_EQ(info.remoteSiteId, QStringLiteral("s1"));
    EXPECT_EQ(info.remoteSiteName, QStringLiteral("Entrance"));
    EXPECT_EQ(info.version, SoftwareVersion(5, 2, 1));
    EXPECT_EQ(info.status.patchCapacity, 1024u);
    NodeWatcher watcher(&nodes);
    watcher.setNodeKey(s1);
    EXPECT_FALSE(watcher.canUploadViaRemoteSite()) << "the site grants d1 no file add";
    EXPECT_TRUE(nodes.isNodeKnown(s4));
    // No serial number or no known model: neither registered nor asked about.
    EXPECT_TRUE(env.service.requestsTo("/logical_devices/d2").empty());
    EXPECT_TRUE(env.service.requestsTo("/logical_devices/d3").empty());
    EXPECT_EQ(nodes.nodeInfo(s4).remoteSitePermissions, Cloud::DevicePermissions())
        << "listed in the poll, granted nothing by any level";

    // Losing the site drops its controllers at once and stops polling.
    connection.logout();
    EXPECT_FALSE(discovery.isPolling());
    EXPECT_FALSE(nodes.isNodeKnown(s1));
    EXPECT_FALSE(nodes.isNodeKnown(s4));
    EXPECT_EQ(lost.size(), 2u);
}

TEST_F(CloudDeviceDiscoveryTest, AFailedDetailsReplyRegistersTheOthersButAsksNoPermissions)
{
    env.service.on("GET", "/logical_devices/d4", Answer{500, {}});
    connection.setSite(QStringLiteral("s1"), QStringLiteral("Lobby"));
    CloudDeviceDiscovery discovery(&connection, &nodes);
    ASSERT_TRUE(waitFor([&] { return nodes.isNodeKnown(s1); }));
    ASSERT_TRUE(waitFor([&] { return env.service.requestsTo("/logical_devices/d4").size() == 1; }));
    spin(200);
    EXPECT_FALSE(nodes.isNodeKnown(s4));
    EXPECT_TRUE(env.service.requestsTo("/permissions/get_cumulated").empty());

    // A poll the controller table asks for runs at once; destroying the discovery drops the site.
    const size_t lists = env.service.requestsTo("/projects/s1/logical_devices").size();
    emit nodes.requestCloudPoll();
    ASSERT_TRUE(waitFor([&] { return env.service.requestsTo("/projects/s1/logical_devices").size() == lists + 1; }));
}

TEST_F(CloudDeviceDiscoveryTest, DestroyingAPollingDiscoveryDropsTheSite)
{
    connection.setSite(QStringLiteral("s1"), QStringLiteral("Lobby"));
    {
        CloudDeviceDiscovery discovery(&connection, &nodes);
        ASSERT_TRUE(waitFor([&] { return nodes.isNodeKnown(s1) && nodes.isNodeKnown(s4); }));
    }
    EXPECT_FALSE(nodes.isNodeKnown(s1));
    EXPECT_FALSE(nodes.isNodeKnown(s4));
    spin(100);
}

} // namespace cloud_device_discovery_test
