// The resource requests and the permission query of the remote-site client, against the
// fake service on loopback.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <QtCore/QJsonArray>

#include "cloud/cloud_connection.h"
#include "cloud_test_support.h"
#include "device_types/device_model.h"

namespace cloud_resources_test {

using cloud_test::Answer;
using cloud_test::FakeHttpsServer;
using cloud_test::json;
using cloud_test::Outcome;
using cloud_test::waitFor;
using Permission = Cloud::DevicePermission;
using Permissions = Cloud::DevicePermissions;

// Signed in as "u1" with the site "s1" selected.
class CloudResourcesTest : public cloud_test::CloudClientTest
{
protected:
    // A failed ASSERT inside a helper only leaves that helper, so the sign-in is wrapped to end
    // the set-up there as well. The order matters: the base class points the connection at the
    // fake service before anything is sent. The site name starts empty, which lets the site test
    // see it being filled in from the list.
    void SetUp() override
    {
        CloudClientTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(signIn());
        connection.setSite(QStringLiteral("s1"), QString());
    }

    // Runs one request to its end and gives its outcome.
    template <class T>
    Outcome<T> run(const Cloud::PromisePtr<T>& promise)
    {
        // The callback writes into this local through a pointer, so the outcome has to stay alive
        // until the call has come; that is why the function waits here instead of handing the
        // outcome back at once.
        Outcome<T> outcome;
        promise->then(&connection, outcome.callback());
        EXPECT_TRUE(waitFor([&] { return outcome.calls == 1; }));
        return outcome;
    }

    // Needs at least one request to have arrived, since with none the index would be -1. It suits
    // requests made one at a time; the permission queries run side by side and are looked up by
    // path instead.
    net_test::ReceivedRequest& last() { return env.service.at(env.service.count() - 1); }
};

TEST_F(CloudResourcesTest, SitesFillInTheSelectedSitesNameQuietly)
{
    // The third entry has a number for its id and no attributes. It is expected back as a site
    // with empty id and name, not dropped, so the result keeps the length of the service's list.
    const QJsonObject sites{{"data", QJsonArray{QJsonObject{{"id", "s0"}, {"attributes", QJsonObject{{"name", "Annex"}}}},
                                                QJsonObject{{"id", "s1"}, {"attributes", QJsonObject{{"name", "Lobby"}}}},
                                                QJsonObject{{"id", 5}}}}};
    env.service.on("GET", "/users/u1/projects", json(200, sites));
    int siteChanges = 0;
    // Connected after the set-up has selected "s1", so that selection is not counted. The count
    // then shows whether learning the name "Lobby" is announced as a change of site.
    QObject::connect(&connection, &CloudConnection::siteChanged, [&siteChanges] { ++siteChanges; });
    const auto outcome = run(connection.queryCloudSites());
    EXPECT_TRUE(outcome.error.isEmpty());
    EXPECT_EQ(outcome.value, (std::vector<Cloud::Site>{{"s0", "Annex"}, {"s1", "Lobby"}, {"", ""}}));
    EXPECT_EQ(connection.siteName(), QStringLiteral("Lobby"));
    EXPECT_EQ(siteChanges, 0);
    // The user id from the sign-in, "u1", is part of the path, and comparing the whole target also
    // shows that no query is added.
    EXPECT_EQ(last().target, "/users/u1/projects");
    EXPECT_TRUE(last().body.isEmpty());

    // The route still answers with the same three sites, none of them "s9".
    connection.setSite(QStringLiteral("s9"), QStringLiteral("Kept"));
    run(connection.queryCloudSites());
    EXPECT_EQ(connection.siteName(), QStringLiteral("Kept")) << "a site that is not listed keeps its name";
}

// The three devices go from complete to nearly empty: "d1" has every attribute, "d2" has an
// unknown model, no serial number and a string for online, and "d3" has nothing but a manufacturer
// name. Bad or missing values must fall back one by one without losing the device.
TEST_F(CloudResourcesTest, DevicesOfTheSite)
{
    const QJsonObject devices{
        {"data",
         QJsonArray{QJsonObject{{"id", "d1"},
                                {"attributes", QJsonObject{{"name", "Entrance"},
                                                           {"model", "kuv d4"},
                                                           {"serialNumber", "00A1"},
                                                           {"manufacturerName", "Cadrell Connectivity"},
                                                           {"online", true}}}},
                    QJsonObject{{"id", "d2"},
                                {"attributes", QJsonObject{{"name", "Roof"},
                                                           {"model", "no such model"},
                                                           {"manufacturerName", "ZMR"},
                                                           {"online", "true"}}}},
                    QJsonObject{{"id", "d3"}, {"attributes", QJsonObject{{"manufacturerName", "zmr"}}}}}}};
    env.service.on("GET", "/projects/s1/logical_devices", json(200, devices));
    const auto outcome = run(connection.queryCloudDevices());
    ASSERT_EQ(outcome.value.size(), 3u);
    const Cloud::Device& entrance = outcome.value[0];
    EXPECT_EQ(entrance.id, QStringLiteral("d1"));
    EXPECT_EQ(entrance.name, QStringLiteral("Entrance"));
    // The model text is turned into the type number 115, which makes up the node key together with
    // the serial number.
    EXPECT_EQ(entrance.nodeKey, NodeKey::ownModel(115, QStringLiteral("00A1")));
    EXPECT_EQ(entrance.manufacturer, 4);
    EXPECT_TRUE(entrance.online);
    // The expected key is built with the same lookup the device model offers, so the test does not
    // fix which number an unknown model gets. The missing serial number counts as an empty one.
    EXPECT_EQ(outcome.value[1].nodeKey, NodeKey::ownModel(deviceTypeFromCode(QStringLiteral("no such model")), QString()));
    EXPECT_EQ(outcome.value[1].manufacturer, 1);
    EXPECT_FALSE(outcome.value[1].online) << "online given as a string";
    EXPECT_EQ(outcome.value[2].manufacturer, 0) << "manufacturer names are compared with their case";
    EXPECT_FALSE(outcome.value[2].online) << "online missing";
    EXPECT_EQ(outcome.value[2].nodeKey.kind(), 0);
}

TEST_F(CloudResourcesTest, DeviceDetailsReadTheReportedState)
{
    // Nests the two values as the service does: the version under sw.fw and the channel capacity
    // under if.dmx.ccmax, both inside the "reported" attribute. They are passed as JSON values so
    // that a row can give a wrong type or null.
    auto reported = [](const QJsonValue& fw, const QJsonValue& ccmax) {
        const QJsonObject state{{"sw", QJsonObject{{"fw", fw}}},
                                {"if", QJsonObject{{"dmx", QJsonObject{{"ccmax", ccmax}}}}}};
        const QJsonObject attributes{{"reported", state}};
        return json(200, {{"data", QJsonObject{{"attributes", attributes}}}});
    };
    // Version and capacity are read independently: "1.0" is a valid version beside the lowest
    // capacity. A capacity must be a JSON number, whole and within int32_t: 2048.0 gives 2048,
    // while 512.5, the string "512" and 4294967296 (2 to the power 32) each give 0. The lower
    // limit itself, -2147483648, is still accepted.
    struct Row
    {
        QJsonValue fw;
        QJsonValue ccmax;
        SoftwareVersion version;
        int32_t capacity;
    } rows[] = {
        {"5.2.1", 512, SoftwareVersion(5, 2, 1), 512},
        {"5.2.1 RC3", 2048.0, SoftwareVersion(5, 2, 1, SoftwareVersion::ReleaseCandidate | 3), 2048},
        {"not a version", 512.5, SoftwareVersion(), 0},
        {7, "512", SoftwareVersion(), 0},
        {QJsonValue(), 4294967296.0, SoftwareVersion(), 0},
        {"1.0", -2147483648.0, SoftwareVersion(1, 0), std::numeric_limits<int32_t>::min()},
    };
    for (const Row& row : rows) {
        // Setting a route again replaces the earlier one, so each row gets its own answer from the
        // same path.
        env.service.on("GET", "/logical_devices/d1", reported(row.fw, row.ccmax));
        const auto outcome = run(connection.getDeviceDetails(QStringLiteral("d1")));
        EXPECT_EQ(outcome.value.firmwareVersion, row.version) << row.fw.toVariant().toString().toStdString();
        EXPECT_EQ(outcome.value.channelCapacity, row.capacity) << row.ccmax.toVariant().toString().toStdString();
    }
    // Routes are matched without the query, so the loop would pass whatever the query held; it is
    // checked here on the last row's request.
    EXPECT_EQ(FakeHttpsServer::queryOf(last()),
              (QList<std::pair<QString, QString>>{{"fields[logicalDevices]", "reported"}}));

    env.service.on("GET", "/logical_devices/d1", Answer{500, {}});
    // A failed request still calls back, with the default version and capacity and not with values
    // left from the row before.
    const auto failed = run(connection.getDeviceDetails(QStringLiteral("d1")));
    EXPECT_EQ(failed.value.firmwareVersion, SoftwareVersion());
    EXPECT_EQ(failed.value.channelCapacity, 0);
}

TEST_F(CloudResourcesTest, ANewDevicesKeyJoinsTheFourCredentials)
{
    env.service.on("POST", "/logical_devices/connection_data",
                   json(200, {{"meta", QJsonObject{{"deviceToken", "tok"},
                                                   {"cognitoUsername", "user"},
                                                   {"cognitoPassword", "pw"},
                                                   {"userPoolId", "pool"}}}}));
    // The order is device token, user name, password, pool id, joined with dots.
    EXPECT_EQ(run(connection.createDevice(QStringLiteral("Entrance"))).value, QStringLiteral("tok.user.pw.pool"));
    // The body is compared byte for byte, so the order of the keys and the compact form count too.
    // "s1" comes from the site selected in the set-up.
    EXPECT_EQ(last().body, R"({"meta":{"logicalDeviceName":"Entrance","projectId":"s1"}})");

    env.service.on("POST", "/logical_devices/connection_data",
                   json(200, {{"meta", QJsonObject{{"deviceToken", "tok"}, {"cognitoUsername", "user"}, {"cognitoPassword", "pw"}}}}));
    // A missing credential leaves its place empty and its dot standing, so the key still has four
    // parts.
    EXPECT_EQ(run(connection.createDevice(QStringLiteral("Entrance"))).value, QStringLiteral("tok.user.pw."));
}

// The new device's id comes with its key, so that a device whose key never reached its
// controller can be deleted again; the id is one path segment of the deletion.
TEST_F(CloudResourcesTest, ANewDeviceNamesItsIdAndCanBeDeletedAgain)
{
    env.service.on("POST", "/logical_devices/connection_data",
                   json(200, {{"data", QJsonObject{{"id", "d/9"}}},
                              {"meta", QJsonObject{{"deviceToken", "tok"},
                                                   {"cognitoUsername", "user"},
                                                   {"cognitoPassword", "pw"},
                                                   {"userPoolId", "pool"}}}}));
    const auto created = run(connection.createDeviceWithId(QStringLiteral("Entrance")));
    EXPECT_EQ(created.value.id, QStringLiteral("d/9"));
    EXPECT_EQ(created.value.key, QStringLiteral("tok.user.pw.pool"));
    EXPECT_EQ(last().body, R"({"meta":{"logicalDeviceName":"Entrance","projectId":"s1"}})");

    // The fake compares the raw path. Were the slash in "d/9" sent unescaped, the path would have
    // one segment more, match no route and get a 404.
    env.service.on("DELETE", "/logical_devices/d%2F9", Answer{204, {}});
    const auto deleted = run(connection.deleteDevice(created.value.id));
    EXPECT_TRUE(deleted.value);
    EXPECT_TRUE(deleted.error.isEmpty());
    EXPECT_EQ(last().method, "DELETE");
    EXPECT_EQ(last().target, "/logical_devices/d%2F9");

    // This answer has no body, unlike the fake's own 404 for unknown paths, so the error text has
    // to come from somewhere other than an error detail in the JSON.
    env.service.on("DELETE", "/logical_devices/d%2F9", Answer{404, {}});
    EXPECT_FALSE(run(connection.deleteDevice(created.value.id)).error.isEmpty());
}

TEST_F(CloudResourcesTest, UploadTargetsSignatureAndTransfer)
{
    // Only "vgk.app" is expected to go out with the type "fw"; "other.bin" goes as "proj", like
    // the project file. The ids 0, 1 and 2 are sent as strings.
    const std::vector<CloudConnection::FileToUpload> files{{QStringLiteral("show.vnproj"), 0},
                                                           {QStringLiteral("vgk.app"), 1},
                                                           {QStringLiteral("other.bin"), 2}};
    // Three files are asked for and two targets answered, the second without a path. The result
    // follows the answer: two targets, the second with an empty path.
    env.service.on("POST", "/logical_devices/d1/file_uploads",
                   json(200, {{"data", QJsonObject{{"attributes", QJsonObject{{"files", QJsonArray{
                       QJsonObject{{"bucket", "b1"}, {"path", "p/1"}}, QJsonObject{{"bucket", "b2"}}}}}}}}}));
    const auto targets = run(connection.fileUpload(QStringLiteral("d1"), files));
    EXPECT_EQ(targets.value, (std::vector<CloudConnection::FileUploadTarget>{{"b1", "p/1"}, {"b2", ""}}));
    EXPECT_EQ(last().body, R"({"data":[{"fileName":"show.vnproj","fileTypeId":"proj","id":"0"},)"
                           R"({"fileName":"vgk.app","fileTypeId":"fw","id":"1"},)"
                           R"({"fileName":"other.bin","fileTypeId":"proj","id":"2"}]})");

    env.service.on("GET", "/file_uploads/sign",
                   json(200, {{"data", QJsonObject{{"attributes", QJsonObject{{"signature", "abc123"}, {"accessKeyId", "AKID"}}}}}}));
    // Holds characters that a query can damage: line breaks, a plus, an ampersand, an equals sign
    // and a letter of two UTF-8 bytes. If the ampersand went out unescaped, to_sign would end
    // after "a+b" and a third item, c with the value d, would appear.
    const QByteArray toSign = "AWS4-HMAC-SHA256\n20260101T000000Z\nscope/a+b&c=d\n\xc3\xa9";
    const auto signature = run(connection.fileUploadSign("20260101T000000Z", toSign));
    EXPECT_EQ(signature.value.signature, "abc123");
    EXPECT_EQ(signature.value.accessKeyId, "AKID");
    // The items are compared decoded, so a mismatch prints the raw target, which shows how they
    // were encoded.
    EXPECT_EQ(FakeHttpsServer::queryOf(last()),
              (QList<std::pair<QString, QString>>{{"to_sign", QString::fromUtf8(toSign)},
                                                  {"datetime", "20260101T000000Z"}}))
        << last().target.constData();

    // A 204 without a body counts as success; the transfer does not depend on any JSON coming
    // back.
    env.service.on("POST", "/logical_devices/d1/file_uploads/transfer", Answer{204, {}});
    const auto transfer = run(connection.scheduleFileTransfer(QStringLiteral("d1"), {files[0], files[1]}));
    EXPECT_TRUE(transfer.value);
    EXPECT_TRUE(transfer.error.isEmpty());
    // Unlike the upload request, each entry puts name and type under "attributes", carries a
    // "type" of its own and has no id.
    EXPECT_EQ(last().body, R"({"data":[{"attributes":{"fileName":"show.vnproj","fileTypeId":"proj"},"type":"fileUploads"},)"
                           R"({"attributes":{"fileName":"vgk.app","fileTypeId":"fw"},"type":"fileUploads"}]})");

    env.service.on("POST", "/logical_devices/d1/file_uploads/transfer",
                   json(403, {{"errors", QJsonArray{QJsonObject{{"detail", "No transfer right"}}}}}));
    const auto refused = run(connection.scheduleFileTransfer(QStringLiteral("d1"), {files[0]}));
    // On a refusal the value turns false and the service's own detail becomes the error text.
    EXPECT_FALSE(refused.value);
    EXPECT_EQ(refused.error, QStringLiteral("No transfer right"));
}

// --- Permissions ------------------------------------------------------------------------

// One permission's grants: resource id, then (recipient type, recipient id, allowed).
struct Grant
{
    const char* resource;
    const char* recipientType;
    const char* recipient;
    // A JSON value and not a bool, so that a test can send something like "yes".
    QJsonValue allowed;
};

// Both permissions are present in the result even when a list is empty; their "resources" is then
// an empty array.
QJsonObject grants(const std::vector<Grant>& add, const std::vector<Grant>& transfer)
{
    auto resources = [](const std::vector<Grant>& list) {
        QJsonArray entries;
        for (const Grant& grant : list) {
            // Each grant becomes an entry of its own, in the order given, even if its resource id
            // was already used. Tests rely on this to give one device two contradicting grants.
            entries.append(QJsonObject{
                {"resource_id", grant.resource},
                {"resource_type", "logical_device"},
                {"recipients", QJsonArray{QJsonObject{{"recipient_type", grant.recipientType},
                                                      {"recipient_id", grant.recipient},
                                                      {"allowed", grant.allowed}}}}});
        }
        return QJsonObject{{"resources", entries}};
    };
    return {{"data", QJsonObject{{"logical_device:file:add", resources(add)},
                                 {"logical_device:file:transfer", resources(transfer)}}}};
}

class CloudPermissionsTest : public CloudResourcesTest
{
protected:
    // Answers the three queries by their context.
    void answer(const Answer& project, const Answer& tenant, const Answer& resources)
    {
        // The answers are captured by copy because the route outlives this call. A query with a
        // "context" item is the site's or the tenant's; one without it is the query for the
        // devices themselves.
        env.service.on("GET", "/permissions/get_cumulated", [=](const net_test::ReceivedRequest& request) {
            for (const auto& [key, value] : FakeHttpsServer::queryOf(request)) {
                if (key == QLatin1String("context"))
                    return value == QLatin1String("project") ? project : tenant;
            }
            return resources;
        });
    }

    // The callback is set after the queries have been started. Nothing is missed by that, because
    // the replies are only handled once waitFor runs the event loop.
    Outcome<CloudConnection::PermissionMap> query(const std::vector<QString>& ids)
    {
        Outcome<CloudConnection::PermissionMap> outcome;
        auto promise = connection.getDevicePermissions(ids);
        EXPECT_TRUE(promise->reply.isNull()) << "the merged answer has no reply of its own";
        promise->callback = outcome.callback();
        EXPECT_TRUE(waitFor([&] { return outcome.calls == 1; }));
        // Three replies end separately, so a merged promise that answered for each of them would
        // call again shortly after the first time. The extra turn of the loop gives such a call
        // time to show.
        cloud_test::spin(20);
        EXPECT_EQ(outcome.calls, 1);
        return outcome;
    }
};

TEST_F(CloudPermissionsTest, TheThreeQueriesAskForTheirLevels)
{
    answer(json(200, {}), json(200, {}), json(200, {}));
    // The ampersand in "d&2" checks the escaping: sent raw, it would split the id into "d" and a
    // separate item "2".
    query({QStringLiteral("d1"), QStringLiteral("d&2")});
    const auto requests = env.service.requestsTo("/permissions/get_cumulated");
    ASSERT_EQ(requests.size(), 3u);
    using Items = QList<std::pair<QString, QString>>;
    // These items open each of the three queries. The site's query then adds its id, the tenant's
    // has a context without an id, and the devices' query repeats resourceIds[] once for each
    // device.
    const Items common{{"recipientType", "user"}, {"recipientIds[]", "u1"}, {"resourceType", "logical_device"}};
    std::vector<Items> queries;
    for (auto* request : requests)
        queries.push_back(FakeHttpsServer::queryOf(*request));
    // The queries may arrive in any order, so both lists are sorted before they are compared.
    // Inside a query the order of the items still counts.
    std::sort(queries.begin(), queries.end());
    std::vector<Items> expected{common + Items{{"context", "project"}, {"contextId", "s1"}},
                                common + Items{{"context", "tenant"}},
                                common + Items{{"resourceIds[]", "d1"}, {"resourceIds[]", "d&2"}}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(queries, expected);
}

TEST_F(CloudPermissionsTest, TheLevelsAreCombinedAndNoneTakesAwayAnothersGrant)
{
    answer(json(200, grants({{"*", "user", "u1", true}}, {})),
           json(200, grants({}, {{"*", "user", "*", true}, {"*", "group", "u1", false}})),
           json(200, grants({{"d1", "user", "u1", false}, {"extra", "user", "*", true}, {"*", "user", "u1", false}},
                            {{"d2", "user", "someone-else", false}, {"d2", "user", "u1", QJsonValue("yes")}})));
    // The site grants adding for "*" and the tenant grants transfer for "*", so both rights reach
    // every entry. The refusals for "d1" and "*" in the devices' answer do not take adding away.
    // "d1" is asked for twice but has one entry, and "extra" is listed although nobody asked for
    // it.
    const auto outcome = query({QStringLiteral("d1"), QStringLiteral("d2"), QStringLiteral("d1")});
    EXPECT_TRUE(outcome.error.isEmpty());
    const Permissions both = Permission::FileAdd | Permission::FileTransfer;
    EXPECT_EQ(outcome.value, (CloudConnection::PermissionMap{{"*", both}, {"d1", both}, {"d2", both}, {"extra", both}}));

    // Without the site's and tenant's grants, the devices' own answers stand.
    answer(json(200, {}), json(200, grants({{"*", "group", "*", true}}, {})),
           json(200, grants({{"d1", "user", "u1", true}, {"d1", "user", "*", false}}, {{"d2", "user", "*", true}})));
    // The tenant's grant is for a group, so no "*" entry comes from it. "d1" is allowed for "u1"
    // and then refused for "*", which leaves it nothing; "d2" gets transfer through the recipient
    // "*"; "d3" is named nowhere and still gets an empty entry.
    const auto own = query({QStringLiteral("d1"), QStringLiteral("d2"), QStringLiteral("d3")});
    EXPECT_EQ(own.value, (CloudConnection::PermissionMap{{"d1", {}}, {"d2", Permission::FileTransfer}, {"d3", {}}}))
        << "a later match overwrites an earlier one; another recipient type counts for nothing";
}

TEST_F(CloudPermissionsTest, FailedQueriesStillGiveAnAnswerWithTheirErrorsOnce)
{
    const Answer busy = json(503, {{"errors", QJsonArray{QJsonObject{{"detail", "Busy"}}}}});
    // The site's and the tenant's queries fail with the same text, which is reported once. The
    // devices' answer still counts, so "d1" keeps its right to add files.
    answer(busy, busy, json(200, grants({{"d1", "user", "u1", true}}, {})));
    auto outcome = query({QStringLiteral("d1")});
    EXPECT_EQ(outcome.error, QStringLiteral("Busy"));
    EXPECT_EQ(outcome.value, (CloudConnection::PermissionMap{{"d1", Permission::FileAdd}}));

    // A failure without a detail reads "Connection error". The two "Busy" answers merge into one,
    // and as the order of arrival is not fixed, either order of the two texts is accepted.
    answer(json(500, {}), busy, busy);
    outcome = query({QStringLiteral("d1"), QStringLiteral("d2")});
    EXPECT_TRUE(outcome.error == QStringLiteral("Connection error, Busy")
                || outcome.error == QStringLiteral("Busy, Connection error"))
        << outcome.error.toStdString();
    // Even with all three queries failed, each device asked for has an entry, with no rights in
    // it.
    EXPECT_EQ(outcome.value, (CloudConnection::PermissionMap{{"d1", {}}, {"d2", {}}}));
}

TEST_F(CloudPermissionsTest, AnEmptyListAsksForNoDevicesAndListsWhatTheServiceNamed)
{
    // "d5" is given only to a query without a context, so finding it in the result shows that the
    // devices' query is sent for an empty list too.
    answer(json(200, {}), json(200, {}), json(200, grants({{"d5", "user", "u1", true}}, {})));
    const auto outcome = query({});
    EXPECT_EQ(outcome.value, (CloudConnection::PermissionMap{{"d5", Permission::FileAdd}}));
    for (auto* request : env.service.requestsTo("/permissions/get_cumulated")) {
        for (const auto& item : FakeHttpsServer::queryOf(*request))
            EXPECT_NE(item.first, QStringLiteral("resourceIds[]"));
    }
}

TEST_F(CloudPermissionsTest, DeletingTheConnectionNeverCallsBack)
{
    // A clone is used because the fixture's own connection is a member and cannot be deleted in
    // the middle of a test.
    auto own = connection.clone();
    env.service.hold("GET", "/permissions/get_cumulated");
    int calls = 0;
    auto promise = own->getDevicePermissions({QStringLiteral("d1")});
    promise->callback = [&calls](const CloudConnection::PermissionMap&, const QString&) { ++calls; };
    // All three requests must be waiting at the service before the connection goes; otherwise the
    // test would not cover deletion with replies outstanding.
    ASSERT_TRUE(waitFor([&] { return env.service.requestsTo("/permissions/get_cumulated").size() == 3; }));
    // The promise and its callback are still held by this test, so silence afterwards is due to
    // the connection's end and not to the promise having been released.
    own.reset();
    for (auto* request : env.service.requestsTo("/permissions/get_cumulated"))
        request->respond(200, "{}");
    // Leaves time for the late answers to arrive and for a wrong call to be counted.
    cloud_test::spin(50);
    EXPECT_EQ(calls, 0);
}

} // namespace cloud_resources_test
