#include "cloud/cloud_connection.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include "cloud/cloud_connection_promise.h"
#include "cloud/cloud_service_access.h"

CloudConnection::CloudConnection() = default;

CloudConnection::~CloudConnection()
{
    // The replies go with the network manager after this body: none of their handlers may
    // run into a connection that is half gone.
    for (QNetworkReply* reply : m_network.findChildren<QNetworkReply*>())
        disconnect(reply, nullptr, this, nullptr);
}

std::unique_ptr<CloudConnection> CloudConnection::clone() const
{
    auto copy = std::make_unique<CloudConnection>();
    copy->m_originDomain = m_originDomain;
    copy->m_apiDomain = m_apiDomain;
    copy->m_userId = m_userId;
    copy->m_siteId = m_siteId;
    copy->m_siteName = m_siteName;
    copy->m_authorization = m_authorization;
    return copy;
}

bool CloudConnection::operator==(const CloudConnection& other) const
{
    return m_originDomain == other.m_originDomain && m_apiDomain == other.m_apiDomain && m_userId == other.m_userId
        && m_siteId == other.m_siteId && m_siteName == other.m_siteName
        && m_authorization == other.m_authorization;
}

// --- State ------------------------------------------------------------------------------

void CloudConnection::emitConnectionState()
{
    emit connectedChanged(isConnected());
    emit connectedToSiteChanged(isConnectedToSite());
}

bool CloudConnection::setOriginDomain(const QByteArray& domain)
{
    if (domain == m_originDomain)
        return false;
    if (!m_siteId.isEmpty()) {
        m_siteId.clear();
        m_siteName.clear();
        emitConnectionState();
        emit siteChanged(m_siteId);
    }
    logout();
    m_originDomain = domain;
    emit originDomainChanged(m_originDomain);
    return true;
}

bool CloudConnection::setApiDomain(const QString& domain)
{
    if (domain == m_apiDomain)
        return false;
    m_apiDomain = domain;
    logout();
    return true;
}

void CloudConnection::setSite(const QString& siteId, const QString& siteName)
{
    if (siteId == m_siteId && siteName == m_siteName)
        return;
    m_siteId = siteId;
    m_siteName = siteName;
    emitConnectionState();
    emit siteChanged(m_siteId);
}

void CloudConnection::setSiteId(const QString& siteId)
{
    if (siteId == m_siteId)
        return;
    m_siteId = siteId;
    m_siteName.clear();
    emitConnectionState();
    emit siteChanged(m_siteId);
}

void CloudConnection::logout()
{
    if (m_userId.isEmpty() && m_authorization.isEmpty())
        return;
    m_authorization.clear();
    m_userId.clear();
    emitConnectionState();
}

void CloudConnection::clear()
{
    const bool hadOrigin = !m_originDomain.isEmpty();
    m_originDomain.clear();
    m_apiDomain.clear();
    m_siteId.clear();
    m_siteName.clear();
    logout();
    if (hadOrigin)
        emit originDomainChanged(m_originDomain);
}

// --- Request format ---------------------------------------------------------------------

QString CloudConnection::pathSegment(const QString& id)
{
    return queryValue(id);
}

QString CloudConnection::queryValue(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QNetworkRequest CloudConnection::makeRequest(const QString& path, const QUrlQuery& query) const
{
    QUrl url = Cloud::serviceBaseUrl(m_apiDomain);
    url.setPath(path, QUrl::TolerantMode);
    // An id "." or ".." would be resolved away by the URL rules and name another resource:
    // such a request is left without an address, and so it is refused, never sent.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    if (segments.contains(QLatin1String(".")) || segments.contains(QLatin1String("..")))
        url = QUrl();
    if (!query.isEmpty())
        url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Origin", "https://" + m_originDomain);
    request.setRawHeader("Accept", "application/vnd.api+json");
    request.setRawHeader("Accept-Version", "v1");
    request.setRawHeader("Content-Type", "application/json");
    if (!m_authorization.isEmpty())
        request.setRawHeader("Authorization", m_authorization);
    return request;
}

QNetworkReply* CloudConnection::get(const QString& path, const QUrlQuery& query)
{
    return Cloud::sendRequest(m_network, "GET", makeRequest(path, query), QByteArray(), Cloud::HostCheck::ServiceHost);
}

QNetworkReply* CloudConnection::post(const QString& path, const QJsonObject& body)
{
    return Cloud::sendRequest(m_network, "POST", makeRequest(path), QJsonDocument(body).toJson(QJsonDocument::Compact),
                              Cloud::HostCheck::ServiceHost);
}

QNetworkReply* CloudConnection::deleteResource(const QString& path)
{
    return Cloud::sendRequest(m_network, "DELETE", makeRequest(path), QByteArray(), Cloud::HostCheck::ServiceHost);
}

void CloudConnection::takeToken(const QJsonObject& body)
{
    const QJsonValue meta = body.value(QLatin1String("meta"));
    if (!meta.isObject())
        return;
    const QJsonValue token = meta.toObject().value(QLatin1String("token"));
    if (token.isString())
        m_authorization = "Bearer " + token.toString().toUtf8();
}

QString CloudConnection::errorText(const QJsonObject& body)
{
    QStringList details;
    for (const QJsonValue& error : body.value(QLatin1String("errors")).toArray()) {
        const QJsonValue detail = error.toObject().value(QLatin1String("detail"));
        if (detail.isString())
            details.append(detail.toString());
    }
    const QString text = details.join(QLatin1String(", "));
    return text.isEmpty() ? QStringLiteral("Connection error") : text;
}

// --- Authentication ---------------------------------------------------------------------

Cloud::PromisePtr<Cloud::LoginState> CloudConnection::login(const QString& email, const QString& password)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    return makePromise<Cloud::LoginState>(
        post(QStringLiteral("/authenticate"), body),
        [this](const QJsonObject& reply, const Cloud::PromisePtr<Cloud::LoginState>& promise) {
            const QString status =
                reply.value(QLatin1String("meta")).toObject().value(QLatin1String("two_factor_status")).toString();
            if (status == QLatin1String("active")) {
                promise->resolve(Cloud::LoginState::TwoFactorRequired);
                return;
            }
            if (status == QLatin1String("needs_setup")) {
                promise->resolve(Cloud::LoginState::TwoFactorSetupRequired);
                return;
            }
            // Signed in only once the service has said who the user is: a failed user query
            // fails the sign-in with its error text, and so does an answer without a user id.
            cacheUserId()->then(this, [this, promise](bool known, const QString& error) {
                if (known && error.isEmpty() && isConnected())
                    promise->resolve(Cloud::LoginState::LoggedIn);
                else
                    promise->fail(error.isEmpty() ? errorText(QJsonObject()) : error);
                emitConnectionState();
            });
        });
}

Cloud::PromisePtr<bool> CloudConnection::twoFactorAuth(const QString& oneTimePassword)
{
    const QJsonObject body{{QStringLiteral("one_time_password"), oneTimePassword}};
    return makePromise<bool>(post(QStringLiteral("/two_factor_authenticate"), body),
                             [this](const QJsonObject&, const Cloud::PromisePtr<bool>& promise) {
                                 // Signed in only once the service has said who the user is. The
                                 // code is spent either way: without the account the sign-in
                                 // ends, and the failure says why.
                                 cacheUserId()->then(this, [this, promise](bool known, const QString& error) {
                                     if (known && error.isEmpty() && isConnected()) {
                                         promise->resolve(true);
                                     } else {
                                         m_authorization.clear();
                                         m_userId.clear();
                                         promise->fail(error.isEmpty() ? QStringLiteral(
                                                           "The code was accepted, but the service did not say "
                                                           "which account is logged in.")
                                                                       : error);
                                     }
                                     emitConnectionState();
                                 });
                             });
}

Cloud::PromisePtr<bool> CloudConnection::cacheUserId()
{
    return makePromise<bool>(get(QStringLiteral("/users/current")),
                             [this](const QJsonObject& reply, const Cloud::PromisePtr<bool>& promise) {
                                 m_userId = reply.value(QLatin1String("data"))
                                                .toObject()
                                                .value(QLatin1String("id"))
                                                .toString();
                                 promise->resolve(true);
                             });
}

std::shared_ptr<CloudConnection> shareCloudConnection(std::unique_ptr<CloudConnection> connection)
{
    return std::shared_ptr<CloudConnection>(connection.release(), [](CloudConnection* owned) {
        if (owned->thread() == QThread::currentThread())
            delete owned;
        else
            owned->deleteLater();
    });
}
