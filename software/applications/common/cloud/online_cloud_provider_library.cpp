#include "cloud/online_cloud_provider_library.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include "cloud/cloud_service_access.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "net/entity_tag.h"
#include "project/edition_constants.h"

OnlineCloudProviderLibrary::OnlineCloudProviderLibrary(const QString& folder, const QNetworkProxy* proxy)
    : m_folder(folder), m_cacheFilePath(folder + QLatin1Char('/') + QLatin1String(providersFile))
{
    load();
    m_network = new QNetworkAccessManager(this);
    if (proxy)
        m_network->setProxy(*proxy);

    const QString baseUrl = EditionConstants::makerWebServiceUrl();
    if (baseUrl.isEmpty())
        return;
    QString entityTag;
    if (QFileInfo::exists(m_cacheFilePath))
        entityTag = VersionedSettings::instance().value(QLatin1String(entityTagKey)).toString();
    QNetworkRequest request(QUrl(baseUrl + QLatin1Char('/') + QLatin1String(providersFile)));
    if (!entityTag.isEmpty())
        request.setRawHeader("If-None-Match", entityTag.toLatin1());
    // An address other than https is refused there, with a log line.
    QNetworkReply* reply = Cloud::sendRequest(*m_network, "GET", request, QByteArray(), Cloud::HostCheck::AnyHttpsHost);
    m_download = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onDownloadFinished(reply); });
}

OnlineCloudProviderLibrary::~OnlineCloudProviderLibrary() = default;

void OnlineCloudProviderLibrary::onDownloadFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 304 Not Modified, like every failure, keeps the cached list and its tag.
    if (reply->error() != QNetworkReply::NoError || status != 200 || !reply->isReadable())
        return;
    const QByteArray body = reply->readAll();
    // Written under a temporary name and renamed over the old copy only when complete.
    QDir().mkpath(m_folder);
    QSaveFile file(m_cacheFilePath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(body) != body.size() || !file.commit())
        return;
    VersionedSettings::instance().setValue(QLatin1String(entityTagKey), entityTagToKeep(reply->rawHeader("ETag")));
    load();
}

void OnlineCloudProviderLibrary::load()
{
    m_providers.clear();
    QFile file(m_cacheFilePath);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        const QJsonArray list = QJsonDocument::fromJson(file.readAll()).array();
        for (const QJsonValue& element : list) {
            const QJsonObject portal = element.toObject();
            // Absent members, and members of another type, read as null strings.
            CloudProvider provider{portal.value(QLatin1String("origin")).toString(),
                                   portal.value(QLatin1String("apiDomain")).toString(),
                                   portal.value(QLatin1String("name")).toString()};
            if (!provider.origin.isEmpty())
                m_providers.push_back(std::move(provider));
        }
    }
    // The built-in portals come last, so a downloaded entry for the same origin wins. A
    // portal the installation leaves unset is not listed.
    const CloudProvider builtIn[] = {
        {EditionConstants::cloudServiceHost(), QString(), QStringLiteral("Orvane Cloud")},
        {EditionConstants::cloudDemoServiceHost(), EditionConstants::cloudDemoApiHost(),
         QStringLiteral("Orvane Cloud (Demo)")},
    };
    for (const CloudProvider& provider : builtIn) {
        if (!provider.origin.isEmpty())
            m_providers.push_back(provider);
    }
}

const CloudProvider* OnlineCloudProviderLibrary::find(const QString& origin) const
{
    for (const CloudProvider& provider : m_providers) {
        if (provider.origin == origin)
            return &provider;
    }
    return nullptr;
}

QString OnlineCloudProviderLibrary::apiDomainForOrigin(const QString& origin) const
{
    const CloudProvider* provider = find(origin);
    if (!provider)
        return QString();
    return provider->apiDomain.isNull() ? EditionConstants::cloudApiHost() : provider->apiDomain;
}

QString OnlineCloudProviderLibrary::nameForOrigin(const QString& origin) const
{
    const CloudProvider* provider = find(origin);
    if (!provider)
        return QString();
    return provider->name.isNull() ? provider->origin : provider->name;
}

bool OnlineCloudProviderLibrary::containsOrigin(const QString& origin) const
{
    return find(origin) != nullptr;
}
