#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QUrlQuery>
#include <QtCore/QVariant>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>

#include <gtest/gtest.h>

#include "cloud/cloud_connection.h"
#include "cloud/cloud_service_access.h"
#include "loopback_http_server.h"
#include "project/edition_constants.h"
#include "test_certificates.h"

// The remote-site service, the design service and a stranger, faked over TLS on loopback.
// The client keeps its checks and its peer verification: the test's own certificate
// authority is trusted through the client's TLS configuration, the fakes' host names are
// the deployment's service hosts, and a request rewrite sends each name to its fake's
// loopback port while the certificate is still checked against the name.
namespace cloud_test {

inline constexpr const char* serviceHost = "cloud.test";
inline constexpr const char* portalHost = "portal.test";
inline constexpr const char* demoPortalHost = "demo-portal.test";
inline constexpr const char* demoApiHost = "demo-api.test";
inline constexpr const char* designHost = "design.test";
// The service's object store: its host suffix, the bucket the fake service names and the
// bucket's host in the upload region.
inline constexpr const char* objectStoreSuffix = ".objects.test";
inline constexpr const char* objectStoreBucket = "files";
inline constexpr const char* objectStoreHost = "files.s3-eu-west-2.objects.test";
// Not one of the service's hosts.
inline constexpr const char* strangerHost = "stranger.test";

// Runs the event loop until the condition holds or the time is up. Objects whose deletion
// was asked for outside any event loop (a reply aborted from a test's own code) go too, as
// they would in the application's loop.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

inline void spin(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

// What a promise's callback received, and how often.
template <class T>
struct Outcome
{
    int calls = 0;
    T value{};
    QString error;

    std::function<void(const T&, const QString&)> callback()
    {
        return [this](const T& v, const QString& e) {
            ++calls;
            value = v;
            error = e;
        };
    }
};

// Made once for the test program: openssl takes a moment.
inline const net_test::TestCertificates& certificates()
{
    static const net_test::TestCertificates made(
        {QLatin1String(serviceHost), QLatin1String(designHost), QLatin1String(strangerHost),
         QLatin1String(objectStoreHost)});
    return made;
}

// One answer of a fake: status, JSON body, extra headers.
struct Answer
{
    // Written as {status, body} or {status, body, headers}: the headers may be left out.
    Answer(int status = 200, QByteArray body = {}, QList<std::pair<QByteArray, QByteArray>> headers = {})
        : status(status), body(std::move(body)), headers(std::move(headers))
    {
    }
    int status;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

inline Answer json(int status, const QJsonObject& body)
{
    return {status, QJsonDocument(body).toJson(QJsonDocument::Compact), {{"Content-Type", "application/vnd.api+json"}}};
}

// A fake https server answering by method and raw path; anything else is a 404.
class FakeHttpsServer
{
public:
    using Route = std::function<Answer(const net_test::ReceivedRequest&)>;

    FakeHttpsServer()
        : m_server(certificates().serverConfiguration(), [this](net_test::ReceivedRequest& request) { answer(request); })
    {
    }

    quint16 port() const { return m_server.port(); }
    int count() const { return m_server.count(); }
    net_test::ReceivedRequest& at(int index) { return m_server.at(index); }
    net_test::LoopbackHttpServer& server() { return m_server; }

    void on(const QByteArray& method, const QByteArray& path, Route route) { m_routes[{method, path}] = std::move(route); }
    void on(const QByteArray& method, const QByteArray& path, const Answer& fixed)
    {
        on(method, path, [fixed](const net_test::ReceivedRequest&) { return fixed; });
    }
    // Leaves requests of the path unanswered, for the test to answer or drop.
    void hold(const QByteArray& method, const QByteArray& path) { m_held.emplace_back(method, path); }

    // The requests of a path, in arrival order.
    std::vector<net_test::ReceivedRequest*> requestsTo(const QByteArray& path)
    {
        std::vector<net_test::ReceivedRequest*> found;
        for (auto& request : m_server.requests()) {
            if (pathOf(*request) == path)
                found.push_back(request.get());
        }
        return found;
    }

    static QByteArray pathOf(const net_test::ReceivedRequest& request)
    {
        const qsizetype mark = request.target.indexOf('?');
        return mark < 0 ? request.target : request.target.left(mark);
    }
    // The query items in order, decoded.
    static QList<std::pair<QString, QString>> queryOf(const net_test::ReceivedRequest& request)
    {
        const qsizetype mark = request.target.indexOf('?');
        if (mark < 0)
            return {};
        return QUrlQuery(QString::fromLatin1(request.target.mid(mark + 1))).queryItems(QUrl::FullyDecoded);
    }
    static QJsonObject bodyOf(const net_test::ReceivedRequest& request)
    {
        return QJsonDocument::fromJson(request.body).object();
    }

private:
    void answer(net_test::ReceivedRequest& request)
    {
        const std::pair<QByteArray, QByteArray> key{request.method, pathOf(request)};
        if (std::find(m_held.begin(), m_held.end(), key) != m_held.end())
            return;
        const auto route = m_routes.find(key);
        if (route == m_routes.end()) {
            request.respond(404, R"({"errors":[{"detail":"Not found"}]})");
            return;
        }
        const Answer reply = route->second(request);
        request.respond(reply.status, reply.body, reply.headers);
    }

    net_test::LoopbackHttpServer m_server;
    std::map<std::pair<QByteArray, QByteArray>, Route> m_routes;
    std::vector<std::pair<QByteArray, QByteArray>> m_held;
};

// For one test: the deployment's service hosts, the client's TLS configuration and the
// rewrite, each put back as it was afterwards. The fakes are the service (cloud.test),
// the design service (design.test) and a stranger (stranger.test) that no list names.
class CloudEnvironment
{
public:
    CloudEnvironment()
    {
        setDeployment("cloudServiceHost", QLatin1String(portalHost));
        setDeployment("cloudApiHost", QLatin1String(serviceHost));
        setDeployment("cloudDemoServiceHost", QLatin1String(demoPortalHost));
        setDeployment("cloudDemoApiHost", QLatin1String(demoApiHost));
        setDeployment("makerWebServiceUrl", QStringLiteral("https://") + QLatin1String(designHost));
        setDeployment("cloudObjectStoreHostSuffix", QLatin1String(objectStoreSuffix));
        m_previousTls = Cloud::tlsConfiguration();
        Cloud::setTlsConfiguration(certificates().clientConfiguration());
        const std::map<QString, quint16> ports{{QLatin1String(serviceHost), service.port()},
                                               {QLatin1String(designHost), design.port()},
                                               {QLatin1String(strangerHost), stranger.port()},
                                               {QLatin1String(objectStoreHost), store.port()}};
        m_previousRewrite = Cloud::setRequestRewrite([ports](QNetworkRequest& request) {
            QUrl url = request.url();
            const auto port = ports.find(url.host());
            if (port == ports.end())
                return;
            request.setPeerVerifyName(url.host());
            url.setHost(QStringLiteral("127.0.0.1"));
            url.setPort(port->second);
            request.setUrl(url);
        });
    }

    ~CloudEnvironment()
    {
        Cloud::setRequestRewrite(std::move(m_previousRewrite));
        Cloud::setTlsConfiguration(m_previousTls);
        QSettings settings{QString(EditionConstants::organisationName), QString(EditionConstants::settingsSystemName)};
        for (const auto& [key, value] : m_previousDeployment) {
            if (value)
                settings.setValue(key, *value);
            else
                settings.remove(key);
        }
    }

    // Sets one "deployment/<name>" value for the test; an empty value removes it.
    void setDeployment(const char* name, const QString& value)
    {
        QSettings settings{QString(EditionConstants::organisationName), QString(EditionConstants::settingsSystemName)};
        const QString key = QStringLiteral("deployment/") + QLatin1String(name);
        if (std::none_of(m_previousDeployment.begin(), m_previousDeployment.end(),
                         [&key](const auto& entry) { return entry.first == key; })) {
            m_previousDeployment.emplace_back(
                key, settings.contains(key) ? std::optional<QVariant>(settings.value(key)) : std::nullopt);
        }
        if (value.isEmpty())
            settings.remove(key);
        else
            settings.setValue(key, value);
    }

    FakeHttpsServer service;
    FakeHttpsServer design;
    FakeHttpsServer stranger;
    FakeHttpsServer store;

private:
    QSslConfiguration m_previousTls;
    Cloud::RequestRewrite m_previousRewrite;
    std::vector<std::pair<QString, std::optional<QVariant>>> m_previousDeployment;
};

// A client of the fake service: a connection to the default portal and the service's host.
class CloudClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(certificates().isValid()) << certificates().error().toStdString();
        connection.setOriginDomain(portalHost);
        connection.setApiDomain(QLatin1String(serviceHost));
    }

    // Signs in without a second factor as user "u1" holding token "t1".
    void signIn()
    {
        env.service.on("POST", "/authenticate", json(200, {{"meta", QJsonObject{{"token", "t1"}}}}));
        env.service.on("GET", "/users/current", json(200, {{"data", QJsonObject{{"id", "u1"}}}}));
        Outcome<Cloud::LoginState> login;
        connection.login(QStringLiteral("ann@example.com"), QStringLiteral("secret"))->then(&connection, login.callback());
        ASSERT_TRUE(waitFor([&] { return login.calls == 1; }));
        ASSERT_EQ(login.value, Cloud::LoginState::LoggedIn) << login.error.toStdString();
    }

    CloudEnvironment env;
    CloudConnection connection;
};

// Collects the warnings of one logging category while it lives.
class LogCapture
{
public:
    explicit LogCapture(const char* category) : m_category(category)
    {
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }

    const QStringList& lines() const { return m_lines; }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* capture = current();
        if (capture && context.category && capture->m_category == context.category) {
            capture->m_lines.append(message);
            return;
        }
        if (capture && capture->m_previous)
            capture->m_previous(type, context, message);
    }

    QByteArray m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace cloud_test
