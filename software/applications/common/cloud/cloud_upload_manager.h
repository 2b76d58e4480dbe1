#pragma once

#include <deque>
#include <memory>

#include <QtCore/QIODevice>
#include <QtCore/QObject>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtNetwork/QNetworkAccessManager>

#include "cloud/cloud_connection.h"
#include "comms/upload_result.h"
#include "output/node_key.h"

class NodeController;

namespace KorvelS3 {
class TransferExecutor;
class UploadHandle;
struct ObjectLocation;
} // namespace KorvelS3

// Loads projects into controllers of the remote site: each file is stored in the service's
// object store and the service is then asked to transfer it to the controller. Uploads run
// one at a time in the order they were asked for; each ends in exactly one of
// nodeUploadSucceeded or nodeUploadFailed. GUI thread only.
class CloudUploadManager : public QObject
{
    Q_OBJECT

public:
    struct Upload
    {
        Cloud::PromisePtr<std::vector<CloudConnection::FileUploadTarget>> targetsPromise;
        int32_t uploadOnly = 0;
        NodeKey nodeKey;
        QString deviceId;
        QString fileName;
        uint32_t fileType = 0;
        KorvelS3::UploadHandle* uploadHandle = nullptr;
        QSharedPointer<QIODevice> file;
        Cloud::PromisePtr<bool> transferPromise;
    };

    // The region of every remote-site upload.
    static constexpr const char* uploadRegion = "eu-west-2";

    // The connection must outlive the manager.
    CloudUploadManager(CloudConnection* connection, NodeController* nodeController, QObject* parent = nullptr);
    ~CloudUploadManager() override;

    // Queues an upload of the open file; false, with the reason in errorText, when the
    // controller is not on the remote site or the user may not add files to it.
    bool uploadProject(const QString& fileName, const NodeKey& key, const QSharedPointer<QIODevice>& file,
                       bool uploadOnly, QString* errorText);

    // Whether a target the service named lies in its object store and is reached over
    // https; anything else is not sent to.
    static bool isObjectStoreTarget(const KorvelS3::ObjectLocation& location, const QString& hostSuffix);

    KorvelS3::TransferExecutor* transferExecutor() const { return m_transferExecutor; }

signals:
    void nodeUploadProgress(NodeKey key, qlonglong progress, qlonglong total);
    void nodeUploadSucceeded(NodeKey key);
    void nodeUploadFailed(NodeKey key, UploadResult result);

private:
    void nextUpload();
    void onFileUploadTargets(const std::vector<CloudConnection::FileUploadTarget>& targets, const QString& errorText);
    void onUploadProgress(qlonglong bytesTransferred, qlonglong totalBytes);
    void onUploadFinished();
    void onUploadFailed();
    void onTransferScheduled(bool accepted, const QString& errorText);
    void failCurrent();

    std::unique_ptr<Upload> m_current;
    std::deque<std::unique_ptr<Upload>> m_queue;
    // Object-store requests travel with the remote-site client's TLS configuration.
    class ObjectStoreNetwork : public QNetworkAccessManager
    {
    protected:
        QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;
    };
    ObjectStoreNetwork m_network;
    KorvelS3::TransferExecutor* m_transferExecutor;
    CloudConnection* m_connection;
    NodeController* m_nodeController;
};
