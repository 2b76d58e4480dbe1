#pragma once

#include <memory>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "net/s3_request_executor.h"

class QBuffer;
class QIODevice;
class QNetworkAccessManager;

namespace KorvelS3 {

class UploadHandle;

inline constexpr qint64 partSize = 5 * 1024 * 1024;
inline constexpr qint64 partsInFlight = 6;

// Uploads files to the object store: up to 5 MiB in one PUT, larger ones as a multipart upload
// of 5 MiB parts, six in flight. Handles are children of the executor.
class TransferExecutor : public QObject
{
public:
    TransferExecutor(std::unique_ptr<KorvelAws::SigV4SignerFactory> signerFactory, QNetworkAccessManager* manager,
                     QObject* parent = nullptr);
    ~TransferExecutor() override;

    // The device is open for reading, seekable with a known size, and stays alive and unchanged
    // until the handle has ended. The handle has started; its user deletes it (deleteLater)
    // after finished() or failed().
    UploadHandle* upload(const ObjectLocation& location, QIODevice* device);

    RequestExecutor* requestExecutor() const { return m_requestExecutor; }

private:
    RequestExecutor* m_requestExecutor;
};

class UploadHandle : public QObject
{
    Q_OBJECT

public:
    virtual void start() = 0;
    virtual void cancel() = 0;

signals:
    void progress(qlonglong bytesTransferred, qlonglong totalBytes);
    void finished();
    void failed();

protected:
    UploadHandle(const ObjectLocation& location, QIODevice* device, RequestExecutor* executor, QObject* parent);
    // Reads size bytes from offset into the buffer; false on a short read or an error.
    bool readPart(qint64 offset, qint64 size, QBuffer& buffer) const;

    ObjectLocation m_location;
    QIODevice* m_device;
    RequestExecutor* m_executor;
};

class SinglePartUploadHandle : public UploadHandle
{
    Q_OBJECT

public:
    SinglePartUploadHandle(const ObjectLocation& location, QIODevice* device, RequestExecutor* executor,
                           QObject* parent);
    ~SinglePartUploadHandle() override;
    void start() override;
    // No retries after the attempt under way; its outcome is still reported.
    void cancel() override;

private:
    PutObjectReply* m_reply = nullptr;
    // The file's bytes, read whole before sending, so that a short read fails the upload
    // instead of stalling a request whose length was announced.
    std::unique_ptr<QBuffer> m_data;
};

class MultipartUploadHandle : public UploadHandle
{
    Q_OBJECT

public:
    MultipartUploadHandle(const ObjectLocation& location, QIODevice* device, RequestExecutor* executor,
                          QObject* parent);
    ~MultipartUploadHandle() override;
    void start() override;
    void cancel() override;

    // The bytes of file data held for parts in flight, and the most held at once.
    qint64 heldBytes() const { return m_heldBytes; }
    qint64 mostHeldBytes() const { return m_mostHeldBytes; }
    // Whether the abort of the upload has been sent and not yet answered.
    bool isAborting() const { return m_abortReply != nullptr; }

private:
    struct Part
    {
        qint64 sent = 0;
        qint64 size = 0;
        QString eTag;
        std::unique_ptr<QBuffer> data;
        UploadPartReply* reply = nullptr;
    };

    void onInitiated();
    void beginParts();
    void uploadNextPart();
    void onPartProgress(qint64 partNumber, qint64 bytesSent);
    void onPartFinished(qint64 partNumber);
    void onPartError(qint64 partNumber);
    void releasePart(Part& part);
    void stopParts();
    void complete();
    void abort();
    void end(bool succeeded);

    InitiateMultipartUploadReply* m_initiationReply = nullptr;
    qint64 m_completedParts = 0;
    std::vector<Part> m_parts;
    std::vector<qint64> m_inFlight;
    qint64 m_nextPartNumber = 1;
    qint64 m_bytesTransferred = 0;
    qint64 m_totalBytes = 0;
    CompleteMultipartUploadReply* m_completionReply = nullptr;
    AbortMultipartUploadReply* m_abortReply = nullptr;
    bool m_cancelled = false;
    bool m_done = false;
    QString m_uploadId;
    bool m_partsBegun = false;
    qint64 m_heldBytes = 0;
    qint64 m_mostHeldBytes = 0;
};

} // namespace KorvelS3
