#pragma once

#include <vector>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkReply;

// One portal of the remote-site service.
struct CloudProvider
{
    // The host name the user picks and every request sends as its Origin; never empty.
    QString origin;
    // The host of the portal's REST API; a null string when the portal names none.
    QString apiDomain;
    // The display name; may be empty.
    QString name;

    bool operator==(const CloudProvider&) const = default;
};

// The known portals: the list that the design service offers as "cloud_providers.json",
// cached in the downloads folder and refreshed once per start with its entity tag, then the
// two built-in portals. The list is fetched only over https and its cache is replaced
// atomically. What it names is only looked up here: the cloud client contacts an API
// domain only when it is one of the service's own hosts (Cloud::sendRequest).
// GUI thread only.
class OnlineCloudProviderLibrary : public QObject
{
    Q_OBJECT

public:
    // The list's file name, in the cache folder and after the design service's address.
    static constexpr const char* providersFile = "cloud_providers.json";
    // The settings key of the cached list's entity tag.
    static constexpr const char* entityTagKey = "/cloud_providers.json";

    // Loads the cache, then asks the design service for a newer list. Without a service
    // address nothing is asked.
    OnlineCloudProviderLibrary(const QString& folder, const QNetworkProxy* proxy = nullptr);
    ~OnlineCloudProviderLibrary() override;

    // The API domain of the first portal with exactly that origin; the default API domain
    // when that portal names none; a null string when no portal has the origin.
    QString apiDomainForOrigin(const QString& origin) const;
    // The name of the first portal with that origin, its origin when it has none; a null
    // string when no portal has the origin.
    QString nameForOrigin(const QString& origin) const;
    bool containsOrigin(const QString& origin) const;

    const std::vector<CloudProvider>& providers() const { return m_providers; }
    const QString& cacheFilePath() const { return m_cacheFilePath; }
    // Whether the start-up download is still under way.
    bool isDownloading() const { return !m_download.isNull(); }
    // Reads the cached list and the installation's own portals again, as after a download:
    // for when the installation's service addresses changed since the library was made.
    void load();

private:
    void onDownloadFinished(QNetworkReply* reply);
    const CloudProvider* find(const QString& origin) const;

    QString m_folder;
    QString m_cacheFilePath;
    std::vector<CloudProvider> m_providers;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_download;
};
