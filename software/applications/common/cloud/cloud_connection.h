#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>

#include "cloud/cloud_promise.h"
#include "cloud/cloud_types.h"

class QJsonObject;
class QNetworkReply;
class QNetworkRequest;

// The application's client of the remote-site service, a JSON:API REST service reached
// over https with bearer tokens. It holds what a signed-in user's work with the service
// needs (the portal's origin, the API domain, the user id, the selected site and the
// bearer authorization), builds every request in one way and announces its state by four
// signals. Every request returns a Cloud::Promise.
//
// The user id and the token live only in this object's memory: they are never written to
// a file, the settings or a log. Requests go only where Cloud::sendRequest lets them.
// GUI thread only.
class CloudConnection : public QObject
{
    Q_OBJECT

public:
    // One file of an upload; any fileType but FIRMWARE_FILE uploads a project.
    struct FileToUpload
    {
        static constexpr uint32_t PROJECT_FILE = 0;
        static constexpr uint32_t FIRMWARE_FILE = 1;

        QString fileName;
        uint32_t fileType = 0;
    };

    // Where the service wants one file to be put in its object store.
    struct FileUploadTarget
    {
        QString bucket;
        QString path;

        bool operator==(const FileUploadTarget&) const = default;
    };

    // The service's signature of an object-store request.
    struct SignerResponse
    {
        QByteArray signature;
        QByteArray accessKeyId;
    };

    // The context of one of the three permission queries.
    enum class QueryType : int {
        Project = 0,
        Tenant = 1,
        Resources = 2,
    };

    using PermissionMap = std::map<QString, Cloud::DevicePermissions>;

    CloudConnection();
    ~CloudConnection() override;

    // A connection with the same origin, API domain, user, site and authorization and a
    // network manager of its own; pending requests stay with this one.
    std::unique_ptr<CloudConnection> clone() const;
    // Compares the six fields of the state, not the pending requests.
    bool operator==(const CloudConnection& other) const;

    const QByteArray& originDomain() const { return m_originDomain; }
    const QString& apiDomain() const { return m_apiDomain; }
    const QString& userId() const { return m_userId; }
    const QString& siteId() const { return m_siteId; }
    const QString& siteName() const { return m_siteName; }
    bool isConnected() const { return !m_userId.isEmpty(); }
    bool isConnectedToSite() const { return !m_userId.isEmpty() && !m_siteId.isEmpty(); }
    // Whether a bearer token is held; the token itself is not handed out.
    bool hasAuthorization() const { return !m_authorization.isEmpty(); }

    // Whether the domain changed; a new portal drops the site and signs out.
    bool setOriginDomain(const QByteArray& domain);
    // Whether the domain changed; a new API domain signs out.
    bool setApiDomain(const QString& domain);
    void setSite(const QString& siteId, const QString& siteName);
    void setSiteId(const QString& siteId);
    // Forgets the token and the user; nothing is sent to the service.
    void logout();
    // Forgets the portal, the API domain and the site, and signs out.
    void clear();

    // Authentication.
    Cloud::PromisePtr<Cloud::LoginState> login(const QString& email, const QString& password);
    Cloud::PromisePtr<bool> twoFactorAuth(const QString& oneTimePassword);

    // Resources.
    Cloud::PromisePtr<std::vector<Cloud::Site>> queryCloudSites();
    Cloud::PromisePtr<std::vector<Cloud::Device>> queryCloudDevices();
    Cloud::PromisePtr<Cloud::DeviceDetails> getDeviceDetails(const QString& deviceId);
    // The device key for a new device: four credentials of the service joined by ".".
    Cloud::PromisePtr<QString> createDevice(const QString& logicalDeviceName);
    // The same with the new device's id (empty when the service names none), so that a
    // device whose key never reached its controller can be deleted again.
    struct NewDevice
    {
        QString id;
        QString key;
    };
    Cloud::PromisePtr<NewDevice> createDeviceWithId(const QString& logicalDeviceName);
    Cloud::PromisePtr<bool> deleteDevice(const QString& deviceId);
    Cloud::PromisePtr<std::vector<FileUploadTarget>> fileUpload(const QString& deviceId,
                                                                 const std::vector<FileToUpload>& files);
    Cloud::PromisePtr<SignerResponse> fileUploadSign(const QByteArray& dateTime, const QByteArray& stringToSign);
    Cloud::PromisePtr<bool> scheduleFileTransfer(const QString& deviceId, const std::vector<FileToUpload>& files);

    // Which file operations the user may carry out on each device of the selected site:
    // the tenant's, the site's and the devices' own grants, combined. The promise has no
    // reply and cannot be cancelled; it is settled once all three queries are done.
    Cloud::PromisePtr<PermissionMap> getDevicePermissions(const std::vector<QString>& deviceIds);

    // The request of a path (decoded text; server-supplied ids in it must already be
    // encoded with pathSegment) and a query, with the service's headers.
    QNetworkRequest makeRequest(const QString& path, const QUrlQuery& query = QUrlQuery()) const;
    // Keeps the bearer token of a successful reply.
    void takeToken(const QJsonObject& body);
    // The error text of a failed reply: its "detail" texts, or "Connection error".
    static QString errorText(const QJsonObject& body);
    // One path segment made of a server-supplied id, percent-encoded so that it stays
    // one segment ("/", "?", "#" and "%" included). A request whose path would hold a dot
    // segment ("." or "..") is refused by makeRequest.
    static QString pathSegment(const QString& id);

signals:
    void originDomainChanged(QByteArray originDomain);
    void siteChanged(QString siteId);
    void connectedChanged(bool connected);
    void connectedToSiteChanged(bool connected);

private:
    template <class T>
    using Parser = std::function<void(const QJsonObject&, const Cloud::PromisePtr<T>&)>;

    void emitConnectionState();
    // A query value, percent-encoded so that "&", "=", "+" and "%" in it stay part of it.
    static QString queryValue(const QString& text);
    Cloud::PromisePtr<bool> cacheUserId();

    template <class T>
    Cloud::PromisePtr<T> makePromise(QNetworkReply* reply, Parser<T> parser);

    QNetworkReply* get(const QString& path, const QUrlQuery& query = QUrlQuery());
    QNetworkReply* post(const QString& path, const QJsonObject& body);
    QNetworkReply* deleteResource(const QString& path);

    // One of the three permission queries of getDevicePermissions.
    QNetworkReply* permissionQuery(QueryType type, const std::vector<QString>& deviceIds);

    QByteArray m_originDomain;
    QString m_apiDomain;
    QString m_userId;
    QString m_siteId;
    QString m_siteName;
    QByteArray m_authorization;
    QNetworkAccessManager m_network;
};

// Connections held by project objects may be released on any thread that drops a copy of
// the database; this makes a shared pointer that deletes the connection on its own thread.
std::shared_ptr<CloudConnection> shareCloudConnection(std::unique_ptr<CloudConnection> connection);
