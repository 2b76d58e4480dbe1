#include "io_modules/iom_email.h"

#include <mutex>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtNetwork/QAuthenticator>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace iom_email_detail {

std::mutex hostMutex;
QString hostOverride;

} // namespace iom_email_detail

using namespace iom_email_detail;

Mailgun::Mailgun(const QString& domain, const QString& apiKey, QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_apiKey(apiKey)
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &Mailgun::onFinished);
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this, &Mailgun::onAuthenticationRequired);
    const QString host = serviceHost();
    if (host.isEmpty())
        return;
    // The domain comes from a script: encoded whole, it stays one segment of the path and
    // can reach no other address of the service.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/v3/%1/messages").arg(QString::fromLatin1(QUrl::toPercentEncoding(domain))),
                QUrl::StrictMode);
    if (url.isValid())
        m_messagesUrl = url;
}

Mailgun::~Mailgun() = default;

QString Mailgun::serviceHost()
{
    {
        std::lock_guard lock(hostMutex);
        if (!hostOverride.isEmpty())
            return hostOverride;
    }
    return QSettings().value(QLatin1String(SERVICE_HOST_SETTING)).toString().trimmed();
}

void Mailgun::setServiceHost(const QString& host)
{
    std::lock_guard lock(hostMutex);
    hostOverride = host.trimmed();
}

QString Mailgun::replyMessage(QNetworkReply* reply)
{
    if (reply->isReadable()
        && reply->header(QNetworkRequest::ContentTypeHeader).toString().contains(QLatin1String("application/json"))) {
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        const QJsonValue message = document.isObject() ? document.object().value(QLatin1String("message")) : QJsonValue();
        if (message.isString())
            return message.toString();
    }
    return reply->errorString();
}

void Mailgun::onFinished(QNetworkReply* reply)
{
    emit mailStatus(reply->error() == QNetworkReply::NoError);
    emit mailStatus(uint(reply->error()), replyMessage(reply).toStdString());
    reply->deleteLater();
}

void Mailgun::onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    const QUrl& url = reply->url();
    const QString host = serviceHost();
    if (host.isEmpty() || url.scheme() != QLatin1String("https")
        || url.host().compare(host, Qt::CaseInsensitive) != 0)
        return;
    authenticator->setUser(QStringLiteral("api"));
    authenticator->setPassword(m_apiKey);
}

IoMMailgun::IoMMailgun(lua_State* L, const QString& domain, const QString& apiKey) : QObject(nullptr), m_state(L)
{
    // Nothing is sent in this application, so the client is not kept.
    auto* client = new Mailgun(domain, apiKey);
    client->deleteLater();
}

IoMMailgun::~IoMMailgun()
{
    if (m_client)
        m_client->deleteLater();
    replyHandler = {};
}
