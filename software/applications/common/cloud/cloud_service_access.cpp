/*
 * Checks, configures and sends remote-site requests. sendRequest first puts the address to
 * refusal; a refused request gets a RefusedReply, while an accepted one receives its redirect
 * policy, TLS configuration and optional rewrite before the manager sends it. For service
 * requests, checkRedirect puts each redirect target to the same test. The TLS configuration and
 * the rewrite live in function-local statics without a lock, so a change reaches every later
 * request but none already sent. The allow-list is built anew from EditionConstants at each check.
 */
#include "cloud/cloud_service_access.h"

#include <optional>

#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>

#include "project/edition_constants.h"

Q_LOGGING_CATEGORY(cloudServiceLog, "app.cloud")

namespace Cloud {

namespace cloud_service_access_detail {

// Empty until setTlsConfiguration is called, which tlsConfiguration takes as "use the system
// default".
std::optional<QSslConfiguration>& storedTlsConfiguration()
{
    static std::optional<QSslConfiguration> configuration;
    return configuration;
}

RequestRewrite& storedRewrite()
{
    static RequestRewrite rewrite;
    return rewrite;
}

// A host as the allow-list keeps it: lower case, no scheme, no port.
QString normalisedHost(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Without a scheme QUrl would not read the text as a host, so one is put in front. "Host:8443"
    // becomes "host"; the scheme and port of a setting do not survive.
    const QUrl url = trimmed.contains(QLatin1String("://")) ? QUrl(trimmed)
                                                            : QUrl(QStringLiteral("https://") + trimmed);
    return url.host().toLower();
}

// Why the URL may not be asked for; empty when it may.
QString refusal(const QUrl& url, HostCheck check)
{
    // The order of the tests picks the reason reported: an address without a host is called
    // invalid before its scheme or the allow-list is looked at.
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("not a valid address");
    if (url.scheme() != QLatin1String("https"))
        return QStringLiteral("only https is used");
    // The one test that AnyHttpsHost leaves out.
    if (check == HostCheck::ServiceHost && !isAllowedServiceHost(url.host()))
        return QStringLiteral("the host is not one of the remote-site service's hosts");
    return QString();
}

// The address for the log: scheme and host only, so that no query value and no path
// segment of the request reaches a log file.
QString logAddress(const QUrl& url)
{
    return url.scheme() + QLatin1String("://") + url.host();
}

// The comparison is case-sensitive: "GET" is GetOperation, but "get" or "PATCH" falls through to
// CustomOperation.
QNetworkAccessManager::Operation operationOf(const QByteArray& verb)
{
    if (verb == "GET")
        return QNetworkAccessManager::GetOperation;
    if (verb == "POST")
        return QNetworkAccessManager::PostOperation;
    if (verb == "PUT")
        return QNetworkAccessManager::PutOperation;
    if (verb == "DELETE")
        return QNetworkAccessManager::DeleteOperation;
    if (verb == "HEAD")
        return QNetworkAccessManager::HeadOperation;
    return QNetworkAccessManager::CustomOperation;
}

// The reply of a request that was never sent. It ends on the next turn of the event
// loop, so its user connects to it first, exactly as with a reply from the network.
class RefusedReply final : public QNetworkReply
{
public:
    RefusedReply(const QNetworkRequest& request, const QByteArray& verb, NetworkError code, const QString& text,
                 QObject* parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operationOf(verb));
        setError(code, text);
        open(QIODevice::ReadOnly);
        // With this object as context, the queued call is dropped if the reply is deleted first.
        // The finished flag is set before the signals, so that a slot asking isFinished() gets
        // true.
        QMetaObject::invokeMethod(
            this,
            [this] {
                setFinished(true);
                emit errorOccurred(error());
                emit finished();
            },
            Qt::QueuedConnection);
    }

    // Nothing is being transferred, so there is nothing to stop; the queued finish still arrives
    // after an abort.
    void abort() override {}

protected:
    // There is no body to read: -1 tells QIODevice so.
    qint64 readData(char*, qint64) override { return -1; }
};

// Under the user-verified policy the manager waits for redirectAllowed before it follows a
// redirect, so each hop of a chain passes through here. A refused target ends the whole reply.
void checkRedirect(QNetworkReply* reply, const QUrl& target)
{
    const QString reason = refusal(target, HostCheck::ServiceHost);
    if (reason.isEmpty()) {
        emit reply->redirectAllowed();
        return;
    }
    qCWarning(cloudServiceLog).noquote() << "Refused a redirect of a remote-site request to"
                                         << logAddress(target) + QLatin1String(":") << reason;
    reply->abort();
}

} // namespace cloud_service_access_detail

QStringList allowedServiceHosts()
{
    // Keeps the order of the settings and drops repeats, so a portal and an API on the same host
    // give one entry. If every setting is empty, no service request is let through.
    QStringList hosts;
    for (const QString& setting :
         {EditionConstants::cloudServiceHost(), EditionConstants::cloudApiHost(),
          EditionConstants::cloudDemoServiceHost(), EditionConstants::cloudDemoApiHost()}) {
        const QString host = cloud_service_access_detail::normalisedHost(setting);
        if (!host.isEmpty() && !hosts.contains(host))
            hosts.append(host);
    }
    return hosts;
}

bool isAllowedServiceHost(const QString& host)
{
    // Whole names are compared: a subdomain of a listed host does not match, nor does a name with
    // a port.
    const QString wanted = host.toLower();
    return !wanted.isEmpty() && allowedServiceHosts().contains(wanted);
}

QUrl serviceBaseUrl(const QString& apiDomain)
{
    if (apiDomain.contains(QLatin1String("://")))
        return QUrl(apiDomain);
    // The text is taken as a host name alone. An empty one gives a URL without a host, which
    // refusal turns down.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(apiDomain);
    return url;
}

QSslConfiguration tlsConfiguration()
{
    const auto& stored = cloud_service_access_detail::storedTlsConfiguration();
    return stored ? *stored : QSslConfiguration::defaultConfiguration();
}

void setTlsConfiguration(const QSslConfiguration& configuration)
{
    QSslConfiguration verified = configuration;
    verified.setPeerVerifyMode(QSslSocket::VerifyPeer);
    cloud_service_access_detail::storedTlsConfiguration() = verified;
}

void applyTransport(QNetworkRequest& request)
{
    // Set before the rewrite, which therefore sees the final TLS configuration and may still
    // change it.
    request.setSslConfiguration(tlsConfiguration());
    if (const RequestRewrite& rewrite = cloud_service_access_detail::storedRewrite())
        rewrite(request);
}

RequestRewrite setRequestRewrite(RequestRewrite rewrite)
{
    // Moved out before the new one is stored; passing the returned value back in restores the
    // earlier state, and an empty function switches rewriting off.
    RequestRewrite previous = std::move(cloud_service_access_detail::storedRewrite());
    cloud_service_access_detail::storedRewrite() = std::move(rewrite);
    return previous;
}

QNetworkReply* sendRequest(QNetworkAccessManager& manager, const QByteArray& verb, QNetworkRequest request,
                           const QByteArray& body, HostCheck check)
{
    using namespace cloud_service_access_detail;
    const QString reason = refusal(request.url(), check);
    if (!reason.isEmpty()) {
        qCWarning(cloudServiceLog).noquote()
            << "Refused a remote-site request to" << logAddress(request.url()) + QLatin1String(":") << reason;
        // An https address that was turned down reports HostNotFoundError; any other scheme, or
        // none, reports ProtocolUnknownError.
        const auto code = request.url().scheme() == QLatin1String("https") ? QNetworkReply::HostNotFoundError
                                                                            : QNetworkReply::ProtocolUnknownError;
        return new RefusedReply(request, verb, code, reason, &manager);
    }

    // A redirect is a server's answer naming a host: the service's requests follow one only
    // to another host of the list, over https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         check == HostCheck::ServiceHost ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                         : QNetworkRequest::NoLessSafeRedirectPolicy);
    applyTransport(request);

    QNetworkReply* reply = nullptr;
    // The body is not sent with GET. Verbs other than GET and POST go out as custom requests, with
    // the body.
    if (verb == "GET")
        reply = manager.get(request);
    else if (verb == "POST")
        reply = manager.post(request, body);
    else
        reply = manager.sendCustomRequest(request, verb, body);
    // Needed with the user-verified policy set above, as no redirect would go on without an
    // answer. For AnyHttpsHost the manager applies its own policy.
    if (check == HostCheck::ServiceHost)
        QObject::connect(reply, &QNetworkReply::redirected, reply,
                         [reply](const QUrl& target) { checkRedirect(reply, target); });
    return reply;
}

} // namespace Cloud
