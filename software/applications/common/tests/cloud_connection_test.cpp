// The remote-site client against a fake of the service on loopback (TLS with the test's
// own certificate authority): promises, request format, sign-in and the refusal of
// addresses that are not the service's.

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkReply>

#include "cloud/cloud_connection.h"
#include "cloud_test_support.h"

namespace cloud_connection_test {

using cloud_test::Answer;
using cloud_test::json;
using cloud_test::Outcome;
using cloud_test::waitFor;

// The signals of a connection, in order, as "name(value)", while the log lives.
struct SignalLog
{
    explicit SignalLog(CloudConnection& connection)
    {
        QObject::connect(&connection, &CloudConnection::originDomainChanged, &context, [this](const QByteArray& d) {
            lines << QStringLiteral("originDomainChanged(%1)").arg(QString::fromLatin1(d));
        });
        QObject::connect(&connection, &CloudConnection::siteChanged, &context,
                         [this](const QString& id) { lines << QStringLiteral("siteChanged(%1)").arg(id); });
        QObject::connect(&connection, &CloudConnection::connectedChanged, &context,
                         [this](bool c) { lines << QStringLiteral("connectedChanged(%1)").arg(c); });
        QObject::connect(&connection, &CloudConnection::connectedToSiteChanged, &context,
                         [this](bool c) { lines << QStringLiteral("connectedToSiteChanged(%1)").arg(c); });
    }
    QObject context;
    QStringList lines;
};

using CloudConnectionTest = cloud_test::CloudClientTest;

// --- Promises ---------------------------------------------------------------------------

TEST_F(CloudConnectionTest, ADroppedPromiseAbortsItsRequestAndReportsNothing)
{
    env.service.hold("GET", "/users/u1/projects");
    signIn();
    QPointer<QNetworkReply> reply;
    {
        auto promise = connection.queryCloudSites();
        reply = promise->reply;
        ASSERT_TRUE(reply);
        ASSERT_TRUE(waitFor([&] { return !env.service.requestsTo("/users/u1/projects").empty(); }));
    }
    // The abort finished the reply at once; its handler found no promise and let it go.
    EXPECT_TRUE(waitFor([&] { return reply.isNull(); }));
}

TEST_F(CloudConnectionTest, OnlyTheLastCallbackRunsAndOnlyBeforeTheReplyFinished)
{
    signIn();
    env.service.on("GET", "/users/u1/projects", json(200, {{"data", QJsonArray()}}));
    Outcome<std::vector<Cloud::Site>> first;
    Outcome<std::vector<Cloud::Site>> second;
    connection.queryCloudSites()->then(&connection, first.callback());
    auto promise = connection.queryCloudSites();
    promise->then(&connection, first.callback());
    promise->then(&connection, second.callback());
    ASSERT_TRUE(waitFor([&] { return first.calls == 1 && second.calls == 1; }));
    cloud_test::spin(50);
    EXPECT_EQ(first.calls, 1) << "the replaced callback of the second request never ran";

    // A callback set once the reply has finished is never called; the promise goes with
    // the reply.
    auto late = connection.queryCloudSites();
    QPointer<QNetworkReply> reply = late->reply;
    QObject::connect(reply, &QNetworkReply::finished, [&] {
        late->then(&connection, second.callback());
        late.reset();
    });
    std::weak_ptr<Cloud::Promise<std::vector<Cloud::Site>>> watch = late;
    ASSERT_TRUE(waitFor([&] { return reply.isNull(); }));
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(waitFor([&] { return watch.expired(); }));
}

TEST_F(CloudConnectionTest, DestroyingTheContextAbortsAndSilencesTheRequest)
{
    signIn();
    env.service.hold("GET", "/users/u1/projects");
    Outcome<std::vector<Cloud::Site>> outcome;
    auto context = std::make_unique<QObject>();
    QPointer<QNetworkReply> reply;
    {
        auto promise = connection.queryCloudSites();
        reply = promise->reply;
        promise->then(context.get(), outcome.callback());
    }
    ASSERT_TRUE(waitFor([&] { return !env.service.requestsTo("/users/u1/projects").empty(); }));
    EXPECT_FALSE(reply.isNull()) << "then() keeps the promise alive while the context lives";
    context.reset();
    EXPECT_TRUE(waitFor([&] { return reply.isNull(); }));
    env.service.requestsTo("/users/u1/projects").front()->respond(200, R"({"data":[]})");
    cloud_test::spin(50);
    EXPECT_EQ(outcome.calls, 0);
}

TEST_F(CloudConnectionTest, DeletingTheConnectionDropsItsPendingRequests)
{
    auto own = std::make_unique<CloudConnection>();
    own->setOriginDomain(cloud_test::portalHost);
    own->setApiDomain(QLatin1String(cloud_test::serviceHost));
    env.service.hold("POST", "/authenticate");
    Outcome<Cloud::LoginState> outcome;
    own->login(QStringLiteral("a"), QStringLiteral("b"))->then(own.get(), outcome.callback());
    ASSERT_TRUE(waitFor([&] { return env.service.count() == 1; }));
    own.reset();
    env.service.at(0).respond(200, R"({"meta":{"token":"t"}})");
    cloud_test::spin(50);
    EXPECT_EQ(outcome.calls, 0);
}

TEST_F(CloudConnectionTest, FailedRepliesCarryTheServicesDetails)
{
    signIn();
    struct Row
    {
        const char* what;
        Answer answer;
        const char* expected;
    } rows[] = {
        {"two details in array order",
         {422, R"({"errors":[{"detail":"First"},{"title":"no detail"},{"detail":7},{"detail":"Second"}]})"},
         "First, Second"},
        {"errors without string details", {500, R"({"errors":[{"detail":null},{}]})"}, "Connection error"},
        {"empty body", {503, ""}, "Connection error"},
        {"not JSON", {401, "<html>expired</html>"}, "Connection error"},
        {"a JSON array", {400, R"([{"detail":"x"}])"}, "Connection error"},
    };
    for (const Row& row : rows) {
        env.service.on("GET", "/users/u1/projects", row.answer);
        Outcome<std::vector<Cloud::Site>> outcome;
        connection.queryCloudSites()->then(&connection, outcome.callback());
        ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; })) << row.what;
        EXPECT_EQ(outcome.error, QLatin1String(row.expected)) << row.what;
        EXPECT_TRUE(outcome.value.empty()) << row.what;
    }
    EXPECT_EQ(CloudConnection::errorText(QJsonObject()), QStringLiteral("Connection error"));
}

// An expired token fails the request with the service's words; nothing signs out.
TEST_F(CloudConnectionTest, AnExpiredTokenFailsTheRequestAndKeepsTheState)
{
    signIn();
    connection.setSite(QStringLiteral("s1"), QStringLiteral("Lobby"));
    env.service.on("GET", "/projects/s1/logical_devices",
                   json(401, {{"errors", QJsonArray{QJsonObject{{"detail", "Token has expired"}}}}}));
    SignalLog log(connection);
    Outcome<std::vector<Cloud::Device>> outcome;
    connection.queryCloudDevices()->then(&connection, outcome.callback());
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; }));
    EXPECT_EQ(outcome.error, QStringLiteral("Token has expired"));
    EXPECT_TRUE(connection.isConnectedToSite());
    EXPECT_TRUE(connection.hasAuthorization());
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(' ').toStdString();
    EXPECT_EQ(env.service.requestsTo("/projects/s1/logical_devices").front()->headers.value("authorization"),
              QByteArray("Bearer t1"));
}

// Any successful answer may renew the token, whatever it answers.
TEST_F(CloudConnectionTest, ATokenInAnyAnswerReplacesTheAuthorization)
{
    signIn();
    env.service.on("GET", "/users/u1/projects",
                   json(200, {{"data", QJsonArray()}, {"meta", QJsonObject{{"token", "renewed"}}}}));
    Outcome<std::vector<Cloud::Site>> outcome;
    connection.queryCloudSites()->then(&connection, outcome.callback());
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; }));
    // A token of another type changes nothing.
    env.service.on("GET", "/users/u1/projects", json(200, {{"meta", QJsonObject{{"token", 5}}}}));
    outcome.calls = 0;
    connection.queryCloudSites()->then(&connection, outcome.callback());
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; }));
    connection.queryCloudSites()->then(&connection, outcome.callback());
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 2; }));
    const auto requests = env.service.requestsTo("/users/u1/projects");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1]->headers.value("authorization"), QByteArray("Bearer renewed"));
    EXPECT_EQ(requests[2]->headers.value("authorization"), QByteArray("Bearer renewed"));
}

// --- Request format ---------------------------------------------------------------------

TEST_F(CloudConnectionTest, EveryRequestCarriesTheServiceHeaders)
{
    env.service.on("GET", "/users/current", json(200, {{"data", QJsonObject{{"id", "u1"}}}}));
    env.service.on("POST", "/authenticate", json(200, {{"meta", QJsonObject{{"token", "t1"}}}}));
    Outcome<Cloud::LoginState> login;
    connection.login(QStringLiteral("ann@example.com"), QStringLiteral("pa\"ss"))->then(&connection, login.callback());
    ASSERT_TRUE(waitFor([&] { return login.calls == 1; }));

    ASSERT_EQ(env.service.count(), 2);
    const net_test::ReceivedRequest& authenticate = env.service.at(0);
    EXPECT_EQ(authenticate.method, "POST");
    EXPECT_EQ(authenticate.target, "/authenticate");
    EXPECT_EQ(authenticate.headers.value("host").split(':').value(0), "127.0.0.1") << "sent by the test's rewrite";
    EXPECT_EQ(authenticate.headers.value("origin"), "https://portal.test");
    EXPECT_EQ(authenticate.headers.value("accept"), "application/vnd.api+json");
    EXPECT_EQ(authenticate.headers.value("accept-version"), "v1");
    EXPECT_EQ(authenticate.headers.value("content-type"), "application/json");
    EXPECT_FALSE(authenticate.headers.contains("authorization")) << "no token held yet";
    EXPECT_EQ(authenticate.body, R"({"email":"ann@example.com","password":"pa\"ss"})");

    const net_test::ReceivedRequest& user = env.service.at(1);
    EXPECT_EQ(user.method, "GET");
    EXPECT_EQ(user.target, "/users/current");
    EXPECT_EQ(user.headers.value("content-type"), "application/json") << "also on requests without a body";
    EXPECT_EQ(user.headers.value("authorization"), "Bearer t1");
    EXPECT_TRUE(user.body.isEmpty());
}

// Ids the service hands out go into paths as one encoded segment each.
TEST_F(CloudConnectionTest, ServerSuppliedIdsArePercentEncodedInPaths)
{
    signIn();
    struct Row
    {
        const char* id;
        const char* path;
    } rows[] = {
        {"d-1", "/logical_devices/d-1"},
        {"../users/current", "/logical_devices/..%2Fusers%2Fcurrent"},
        {"a/b?c#d%e f", "/logical_devices/a%2Fb%3Fc%23d%25e%20f"},
    };
    for (const Row& row : rows) {
        Outcome<Cloud::DeviceDetails> outcome;
        connection.getDeviceDetails(QString::fromUtf8(row.id))->then(&connection, outcome.callback());
        ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; })) << row.id;
        const net_test::ReceivedRequest& request = env.service.at(env.service.count() - 1);
        EXPECT_EQ(cloud_test::FakeHttpsServer::pathOf(request), QByteArray(row.path)) << row.id;
    }
    // A dot segment cannot be encoded so that it stays one: such an id is not asked for.
    const int before = env.service.count();
    for (const char* id : {".", ".."}) {
        Outcome<Cloud::DeviceDetails> outcome;
        connection.getDeviceDetails(QLatin1String(id))->then(&connection, outcome.callback());
        ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; })) << id;
        EXPECT_EQ(outcome.error, QStringLiteral("Connection error")) << id;
    }
    EXPECT_EQ(env.service.count(), before);
}

// --- Connection state -------------------------------------------------------------------

TEST_F(CloudConnectionTest, ANewPortalDropsTheSiteAndSignsOut)
{
    signIn();
    connection.setSite(QStringLiteral("s1"), QStringLiteral("Lobby"));
    ASSERT_TRUE(connection.isConnectedToSite());

    SignalLog log(connection);
    EXPECT_FALSE(connection.setOriginDomain(cloud_test::portalHost));
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_TRUE(connection.isConnected()) << "the same portal keeps the user signed in";

    EXPECT_TRUE(connection.setOriginDomain("other.test"));
    EXPECT_EQ(log.lines, QStringList({"connectedChanged(1)", "connectedToSiteChanged(0)", "siteChanged()",
                                      "connectedChanged(0)", "connectedToSiteChanged(0)",
                                      "originDomainChanged(other.test)"}));
    EXPECT_FALSE(connection.hasAuthorization());
    EXPECT_TRUE(connection.siteName().isEmpty());
}

TEST_F(CloudConnectionTest, SettersSignOutAndSignalOnlyWhatChanged)
{
    CloudConnection fresh;
    SignalLog log(fresh);
    EXPECT_TRUE(fresh.setApiDomain(QStringLiteral("a.test")));
    EXPECT_FALSE(fresh.setApiDomain(QStringLiteral("a.test")));
    fresh.logout();
    fresh.clear();
    EXPECT_TRUE(log.lines.isEmpty()) << "nobody was signed in and no origin was set";

    fresh.setSiteId(QStringLiteral("s1"));
    fresh.setSite(QStringLiteral("s1"), QStringLiteral("Lobby"));
    fresh.setSite(QStringLiteral("s1"), QStringLiteral("Lobby"));
    fresh.setSiteId(QStringLiteral("s1"));
    EXPECT_EQ(log.lines, QStringList({"connectedChanged(0)", "connectedToSiteChanged(0)", "siteChanged(s1)",
                                      "connectedChanged(0)", "connectedToSiteChanged(0)", "siteChanged(s1)"}));

    log.lines.clear();
    fresh.setOriginDomain("o.test");
    fresh.clear();
    EXPECT_EQ(log.lines, QStringList({"connectedChanged(0)", "connectedToSiteChanged(0)", "siteChanged()",
                                      "originDomainChanged(o.test)", "originDomainChanged()"}));
    EXPECT_TRUE(fresh.apiDomain().isEmpty());

    signIn();
    SignalLog signedIn(connection);
    EXPECT_TRUE(connection.setApiDomain(QStringLiteral("b.test")));
    EXPECT_EQ(signedIn.lines, QStringList({"connectedChanged(0)", "connectedToSiteChanged(0)"}));
    EXPECT_FALSE(connection.isConnected());
    EXPECT_FALSE(connection.hasAuthorization());
}

TEST_F(CloudConnectionTest, ACloneIsEqualAndIndependent)
{
    signIn();
    connection.setSite(QStringLiteral("s1"), QStringLiteral("Lobby"));
    env.service.hold("GET", "/users/u1/projects");
    auto pending = connection.queryCloudSites();

    const std::unique_ptr<CloudConnection> copy = connection.clone();
    EXPECT_TRUE(*copy == connection) << "pending requests do not count";
    EXPECT_EQ(copy->userId(), QStringLiteral("u1"));
    EXPECT_EQ(copy->siteName(), QStringLiteral("Lobby"));
    EXPECT_EQ(copy->parent(), nullptr);

    copy->setSiteId(QStringLiteral("s2"));
    EXPECT_FALSE(*copy == connection);
    EXPECT_EQ(connection.siteId(), QStringLiteral("s1"));

    // The clone has its token and its own network manager.
    env.service.on("GET", "/projects/s2/logical_devices", json(200, {{"data", QJsonArray()}}));
    Outcome<std::vector<Cloud::Device>> devices;
    copy->queryCloudDevices()->then(copy.get(), devices.callback());
    ASSERT_TRUE(waitFor([&] { return devices.calls == 1; }));
    EXPECT_EQ(env.service.requestsTo("/projects/s2/logical_devices").front()->headers.value("authorization"),
              "Bearer t1");
}

// --- Sign-in ----------------------------------------------------------------------------

TEST_F(CloudConnectionTest, SignInWithASecondFactor)
{
    env.service.on("POST", "/authenticate",
                   json(200, {{"meta", QJsonObject{{"token", "first"}, {"two_factor_status", "active"}}}}));
    env.service.on("POST", "/two_factor_authenticate", json(200, {{"meta", QJsonObject{{"token", "second"}}}}));
    env.service.on("GET", "/users/current", [](const net_test::ReceivedRequest& request) {
        if (request.headers.value("authorization") != "Bearer second")
            return json(401, {{"errors", QJsonArray{QJsonObject{{"detail", "Wrong token"}}}}});
        return json(200, {{"data", QJsonObject{{"id", "u7"}}}});
    });
    SignalLog log(connection);

    Outcome<Cloud::LoginState> login;
    connection.login(QStringLiteral("ann@example.com"), QStringLiteral("secret"))->then(&connection, login.callback());
    ASSERT_TRUE(waitFor([&] { return login.calls == 1; }));
    EXPECT_EQ(login.value, Cloud::LoginState::TwoFactorRequired);
    EXPECT_TRUE(login.error.isEmpty());
    EXPECT_TRUE(connection.userId().isEmpty());
    EXPECT_TRUE(connection.hasAuthorization());
    EXPECT_TRUE(log.lines.isEmpty()) << "no connection state between the two factors";
    EXPECT_TRUE(env.service.requestsTo("/users/current").empty());

    Outcome<bool> second;
    connection.twoFactorAuth(QStringLiteral("123456"))->then(&connection, second.callback());
    ASSERT_TRUE(waitFor([&] { return second.calls == 1; }));
    EXPECT_TRUE(second.value) << second.error.toStdString();
    EXPECT_TRUE(second.error.isEmpty());
    EXPECT_EQ(connection.userId(), QStringLiteral("u7"));
    EXPECT_EQ(log.lines, QStringList({"connectedChanged(1)", "connectedToSiteChanged(0)"}));

    const net_test::ReceivedRequest& code = *env.service.requestsTo("/two_factor_authenticate").front();
    EXPECT_EQ(code.headers.value("authorization"), "Bearer first");
    EXPECT_EQ(code.body, R"({"one_time_password":"123456"})");
}

TEST_F(CloudConnectionTest, TheTwoFactorStatusDecidesTheSignInsOutcome)
{
    env.service.on("GET", "/users/current", json(200, {{"data", QJsonObject{{"id", "u1"}}}}));
    struct Row
    {
        QJsonValue status;
        Cloud::LoginState expected;
    } rows[] = {
        {QStringLiteral("needs_setup"), Cloud::LoginState::TwoFactorSetupRequired},
        {QStringLiteral("active"), Cloud::LoginState::TwoFactorRequired},
        {QStringLiteral("Active"), Cloud::LoginState::LoggedIn},
        {QStringLiteral("NEEDS_SETUP"), Cloud::LoginState::LoggedIn},
        {QStringLiteral("inactive"), Cloud::LoginState::LoggedIn},
        {QJsonValue(true), Cloud::LoginState::LoggedIn},
    };
    for (const Row& row : rows) {
        connection.logout();
        env.service.on("POST", "/authenticate",
                       json(200, {{"meta", QJsonObject{{"token", "t"}, {"two_factor_status", row.status}}}}));
        Outcome<Cloud::LoginState> login;
        connection.login(QStringLiteral("a"), QStringLiteral("b"))->then(&connection, login.callback());
        ASSERT_TRUE(waitFor([&] { return login.calls == 1; })) << row.status.toVariant().toString().toStdString();
        EXPECT_EQ(login.value, row.expected) << row.status.toVariant().toString().toStdString();
        EXPECT_EQ(connection.isConnected(), row.expected == Cloud::LoginState::LoggedIn);
    }
}

// Signed in only when the service has said who the user is.
TEST_F(CloudConnectionTest, ASignInWhoseUserQueryFailsFails)
{
    env.service.on("POST", "/authenticate", json(200, {{"meta", QJsonObject{{"token", "t"}}}}));
    struct Row
    {
        const char* what;
        Answer user;
        const char* error;
    } rows[] = {
        {"user query refused", json(403, {{"errors", QJsonArray{QJsonObject{{"detail", "Forbidden"}}}}}), "Forbidden"},
        {"user query without an id", json(200, {{"data", QJsonObject()}}), "Connection error"},
    };
    for (const Row& row : rows) {
        env.service.on("GET", "/users/current", row.user);
        SignalLog log(connection);
        Outcome<Cloud::LoginState> login;
        connection.login(QStringLiteral("a"), QStringLiteral("b"))->then(&connection, login.callback());
        ASSERT_TRUE(waitFor([&] { return login.calls == 1; })) << row.what;
        EXPECT_EQ(login.value, Cloud::LoginState::Failed) << row.what;
        EXPECT_EQ(login.error, QLatin1String(row.error)) << row.what;
        EXPECT_FALSE(connection.isConnected()) << row.what;
        EXPECT_EQ(log.lines, QStringList({"connectedChanged(0)", "connectedToSiteChanged(0)"})) << row.what;
    }

    env.service.on("POST", "/authenticate", json(401, {{"errors", QJsonArray{QJsonObject{{"detail", "Bad password"}}}}}));
    Outcome<Cloud::LoginState> refused;
    connection.login(QStringLiteral("a"), QStringLiteral("b"))->then(&connection, refused.callback());
    ASSERT_TRUE(waitFor([&] { return refused.calls == 1; }));
    EXPECT_EQ(refused.value, Cloud::LoginState::Failed);
    EXPECT_EQ(refused.error, QStringLiteral("Bad password"));
}

// --- Where requests may go --------------------------------------------------------------

// A host that is not the service's, or an address without TLS, gets nothing: no request,
// no password, no token; a log line says why without naming any of them.
TEST_F(CloudConnectionTest, AddressesOffTheListAndPlainHttpAreRefused)
{
    signIn();
    const int before = env.service.count();
    struct Row
    {
        const char* what;
        QString apiDomain;
    } rows[] = {
        {"a host off the list", QLatin1String(cloud_test::strangerHost)},
        {"plain http to the service's own host", QStringLiteral("http://") + QLatin1String(cloud_test::serviceHost)},
        {"no API domain", QString()},
    };
    for (const Row& row : rows) {
        CloudConnection other;
        other.setApiDomain(row.apiDomain);
        cloud_test::LogCapture log("app.cloud");
        Outcome<Cloud::LoginState> login;
        other.login(QStringLiteral("ann@example.com"), QStringLiteral("secret-password"))->then(&other, login.callback());
        ASSERT_TRUE(waitFor([&] { return login.calls == 1; })) << row.what;
        EXPECT_EQ(login.value, Cloud::LoginState::Failed) << row.what;
        EXPECT_EQ(login.error, QStringLiteral("Connection error")) << row.what;
        EXPECT_EQ(log.lines().size(), 1) << row.what;
        EXPECT_TRUE(log.text().startsWith(QStringLiteral("Refused a remote-site request"))) << row.what;
        EXPECT_FALSE(log.text().contains(QStringLiteral("secret"))) << row.what;
    }
    // A signed-in connection pointed at a stranger's host asks it nothing.
    auto signedIn = connection.clone();
    env.stranger.on("GET", "/users/u1/projects", json(200, {{"data", QJsonArray()}}));
    signedIn->setApiDomain(QLatin1String(cloud_test::strangerHost));
    Outcome<std::vector<Cloud::Site>> sites;
    signedIn->queryCloudSites()->then(signedIn.get(), sites.callback());
    ASSERT_TRUE(waitFor([&] { return sites.calls == 1; }));
    EXPECT_FALSE(sites.error.isEmpty());
    cloud_test::spin(100);
    EXPECT_EQ(env.stranger.count(), 0);
    EXPECT_EQ(env.service.count(), before);
}

// A redirect is a server's answer that names a host: followed only to the service's own
// hosts over https.
TEST_F(CloudConnectionTest, RedirectsOffTheListAreNotFollowed)
{
    signIn();
    const QByteArray strangerUrl = "https://" + QByteArray(cloud_test::strangerHost) + "/collect";
    const QByteArray plainUrl = "http://" + QByteArray(cloud_test::serviceHost) + "/users/u1/projects";
    for (const QByteArray& location : {strangerUrl, plainUrl}) {
        env.service.on("GET", "/users/u1/projects", Answer{307, {}, {{"Location", location}}});
        cloud_test::LogCapture log("app.cloud");
        Outcome<std::vector<Cloud::Site>> sites;
        connection.queryCloudSites()->then(&connection, sites.callback());
        ASSERT_TRUE(waitFor([&] { return sites.calls == 1; })) << location.constData();
        EXPECT_EQ(sites.error, QStringLiteral("Connection error")) << location.constData();
        EXPECT_TRUE(log.text().contains(QStringLiteral("Refused a redirect"))) << location.constData();
    }
    cloud_test::spin(100);
    EXPECT_EQ(env.stranger.count(), 0);
}

TEST_F(CloudConnectionTest, TheAllowListIsTheDeploymentsServiceHosts)
{
    EXPECT_EQ(Cloud::allowedServiceHosts(),
              QStringList({"portal.test", "cloud.test", "demo-portal.test", "demo-api.test"}));
    EXPECT_TRUE(Cloud::isAllowedServiceHost(QStringLiteral("Cloud.Test")));
    EXPECT_FALSE(Cloud::isAllowedServiceHost(QStringLiteral("cloud.test.stranger.test")));
    EXPECT_FALSE(Cloud::isAllowedServiceHost(QString()));
    env.setDeployment("cloudDemoServiceHost", QString());
    env.setDeployment("cloudDemoApiHost", QStringLiteral("https://Demo-API.test:8443"));
    EXPECT_EQ(Cloud::allowedServiceHosts(), QStringList({"portal.test", "cloud.test", "demo-api.test"}));
}

// Verification stays on: a client configuration that does not trust the test's authority
// cannot reach the fake, even when asked to verify nothing.
TEST_F(CloudConnectionTest, TheServersCertificateIsVerified)
{
    QSslConfiguration untrusting = QSslConfiguration::defaultConfiguration();
    untrusting.setPeerVerifyMode(QSslSocket::VerifyNone);
    Cloud::setTlsConfiguration(untrusting);
    EXPECT_EQ(Cloud::tlsConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
    env.service.on("POST", "/authenticate", json(200, {{"meta", QJsonObject{{"token", "t"}}}}));
    Outcome<Cloud::LoginState> login;
    connection.login(QStringLiteral("a"), QStringLiteral("b"))->then(&connection, login.callback());
    ASSERT_TRUE(waitFor([&] { return login.calls == 1; }));
    EXPECT_EQ(login.value, Cloud::LoginState::Failed);
    EXPECT_EQ(env.service.count(), 0);
}

} // namespace cloud_connection_test
