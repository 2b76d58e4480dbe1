#include "cloud/cloud_upload_manager.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkRequest>

#include "cloud/cloud_service_access.h"
#include "cloud/cloud_sigv4_signer.h"
#include "comms/node_controller.h"
#include "net/s3_transfer_executor.h"
#include "project/edition_constants.h"

Q_DECLARE_LOGGING_CATEGORY(cloudServiceLog)

QNetworkReply* CloudUploadManager::ObjectStoreNetwork::createRequest(Operation op, const QNetworkRequest& request,
                                                                     QIODevice* outgoingData)
{
    QNetworkRequest prepared(request);
    Cloud::applyTransport(prepared);
    return QNetworkAccessManager::createRequest(op, prepared, outgoingData);
}

CloudUploadManager::CloudUploadManager(CloudConnection* connection, NodeController* nodeController, QObject* parent)
    : QObject(parent),
      m_transferExecutor(new KorvelS3::TransferExecutor(std::make_unique<CloudSigV4SignerFactory>(connection),
                                                        &m_network, this)),
      m_connection(connection),
      m_nodeController(nodeController)
{
    m_transferExecutor->requestExecutor()->setHostSuffix(EditionConstants::cloudObjectStoreHostSuffix());
}

CloudUploadManager::~CloudUploadManager()
{
    // The executor and its running handles go before the network manager they use.
    delete m_transferExecutor;
}

bool CloudUploadManager::uploadProject(const QString& fileName, const NodeKey& key,
                                       const QSharedPointer<QIODevice>& file, bool uploadOnly, QString* errorText)
{
    const NodeInfo info = m_nodeController->nodeInfo(key);
    if (info.remoteSiteDevice.isNull()) {
        if (errorText)
            *errorText = tr("Controller is not present on Remote Site");
        return false;
    }
    if (!info.remoteSitePermissions.testFlag(Cloud::DevicePermission::FileAdd)) {
        if (errorText)
            *errorText = tr("Insufficient permissions to upload project");
        return false;
    }
    auto upload = std::make_unique<Upload>();
    upload->nodeKey = key;
    upload->file = file;
    upload->uploadOnly = uploadOnly ? 1 : 0;
    upload->deviceId = info.remoteSiteDevice;
    upload->fileName = fileName;
    upload->fileType = CloudConnection::FileToUpload::PROJECT_FILE;
    m_queue.push_back(std::move(upload));
    if (!m_current)
        nextUpload();
    return true;
}

bool CloudUploadManager::isObjectStoreTarget(const KorvelS3::ObjectLocation& location, const QString& hostSuffix)
{
    // A bucket name is one or more DNS labels: nothing in it may end the host or add a
    // user, a port or a path to the URL.
    static const QRegularExpression bucketName(QStringLiteral("^[a-z0-9](?:[a-z0-9.-]{1,61}[a-z0-9])$"));
    if (!hostSuffix.startsWith(QLatin1Char('.')) || hostSuffix.size() < 2 ||
        !bucketName.match(location.bucket).hasMatch() || location.bucket.contains(QLatin1String("..")) ||
        location.key.isEmpty())
        return false;
    const QUrl url = KorvelS3::objectUrl(location, hostSuffix);
    const QString expectedHost = location.bucket + QLatin1String(".s3-") + location.region + hostSuffix;
    return url.isValid() && url.scheme() == QLatin1String("https") && url.port() == -1 && url.userInfo().isEmpty() &&
           url.host() == expectedHost.toLower();
}

void CloudUploadManager::nextUpload()
{
    if (m_current) {
        if (m_current->uploadHandle)
            m_current->uploadHandle->deleteLater();
        m_current.reset();
    }
    if (m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    m_current->targetsPromise =
        m_connection->fileUpload(m_current->deviceId, {{m_current->fileName, m_current->fileType}});
    m_current->targetsPromise->callback = [this](const std::vector<CloudConnection::FileUploadTarget>& targets,
                                                 const QString& errorText) { onFileUploadTargets(targets, errorText); };
}

void CloudUploadManager::failCurrent()
{
    emit nodeUploadFailed(m_current->nodeKey, UploadResult::RemoteError);
    nextUpload();
}

void CloudUploadManager::onFileUploadTargets(const std::vector<CloudConnection::FileUploadTarget>& targets,
                                             const QString& errorText)
{
    if (!errorText.isEmpty() || targets.size() != 1 || !m_current->file) {
        failCurrent();
        return;
    }
    const KorvelS3::ObjectLocation location{QLatin1String(uploadRegion), targets.front().bucket,
                                            targets.front().path};
    if (!isObjectStoreTarget(location, m_transferExecutor->requestExecutor()->hostSuffix())) {
        // Only the bucket's name is logged: the service's answer decides nothing else here.
        qCWarning(cloudServiceLog) << "Refused an upload target outside the object store, bucket"
                                   << targets.front().bucket.left(80);
        failCurrent();
        return;
    }
    KorvelS3::UploadHandle* handle = m_transferExecutor->upload(location, m_current->file.data());
    m_current->uploadHandle = handle;
    connect(handle, &KorvelS3::UploadHandle::progress, this, &CloudUploadManager::onUploadProgress);
    connect(handle, &KorvelS3::UploadHandle::finished, this, &CloudUploadManager::onUploadFinished);
    connect(handle, &KorvelS3::UploadHandle::failed, this, &CloudUploadManager::onUploadFailed);
}

void CloudUploadManager::onUploadProgress(qlonglong bytesTransferred, qlonglong totalBytes)
{
    if (totalBytes > 0 && m_current)
        emit nodeUploadProgress(m_current->nodeKey, bytesTransferred, totalBytes);
}

void CloudUploadManager::onUploadFailed()
{
    if (m_current)
        failCurrent();
}

void CloudUploadManager::onUploadFinished()
{
    if (!m_current)
        return;
    if (m_current->uploadOnly) {
        emit nodeUploadSucceeded(m_current->nodeKey);
        nextUpload();
        return;
    }
    m_current->transferPromise =
        m_connection->scheduleFileTransfer(m_current->deviceId, {{m_current->fileName, m_current->fileType}});
    m_current->transferPromise->callback = [this](bool accepted, const QString& errorText) {
        onTransferScheduled(accepted, errorText);
    };
}

void CloudUploadManager::onTransferScheduled(bool accepted, const QString& errorText)
{
    if (errorText.isEmpty() && accepted)
        emit nodeUploadSucceeded(m_current->nodeKey);
    else
        emit nodeUploadFailed(m_current->nodeKey, UploadResult::RemoteError);
    nextUpload();
}
