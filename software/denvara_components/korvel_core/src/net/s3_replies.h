#pragma once

#include <memory>
#include <optional>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QNetworkRequest>

class HttpReply;
class HttpRequestExecutor;
class QBuffer;
class QIODevice;
class QNetworkReply;

namespace KorvelS3 {

// What the five S3 replies share: the request they built, the HTTP request in flight, and the
// end of it turned into finished() or error() (no detail: the S3 error only decides retries).
class S3Reply : public QObject
{
    Q_OBJECT

public:
    // No retries after the attempt under way.
    void cancel();

signals:
    void finished();
    void error();

protected:
    S3Reply(const QNetworkRequest& request, HttpRequestExecutor* executor, QObject* parent);
    // Takes the started HTTP request and follows it to its end.
    void follow(HttpReply* reply);
    // A successful answer: true when it is a success for this request too.
    virtual bool acceptResponse(QNetworkReply* reply) = 0;

    QNetworkRequest m_request;
    HttpRequestExecutor* m_executor;
    HttpReply* m_reply = nullptr;

private:
    void onHttpFinished(QNetworkReply* reply);
};

class PutObjectReply : public S3Reply
{
    Q_OBJECT

public:
    PutObjectReply(const QNetworkRequest& request, HttpRequestExecutor* executor, QIODevice* body, QObject* parent);

signals:
    void progress(qlonglong bytesTransferred, qlonglong totalBytes);

protected:
    bool acceptResponse(QNetworkReply* reply) override;

private:
    QIODevice* m_body;
};

class InitiateMultipartUploadReply : public S3Reply
{
    Q_OBJECT

public:
    InitiateMultipartUploadReply(const QNetworkRequest& request, HttpRequestExecutor* executor, QObject* parent);
    const std::optional<QString>& uploadId() const { return m_uploadId; }

protected:
    bool acceptResponse(QNetworkReply* reply) override;

private:
    std::optional<QString> m_uploadId;
};

class UploadPartReply : public S3Reply
{
    Q_OBJECT

public:
    UploadPartReply(const QNetworkRequest& request, HttpRequestExecutor* executor, qint64 partNumber, QIODevice* body,
                    QObject* parent);
    const std::optional<QString>& eTag() const { return m_eTag; }
    qint64 partNumber() const { return m_partNumber; }

signals:
    void progress(qlonglong bytesTransferred, qlonglong totalBytes);

protected:
    bool acceptResponse(QNetworkReply* reply) override;

private:
    std::optional<QString> m_eTag;
    qint64 m_partNumber;
    QIODevice* m_body;
};

class CompleteMultipartUploadReply : public S3Reply
{
    Q_OBJECT

public:
    CompleteMultipartUploadReply(const QNetworkRequest& request, HttpRequestExecutor* executor, const QByteArray& xml,
                                 QObject* parent);
    ~CompleteMultipartUploadReply() override;

protected:
    bool acceptResponse(QNetworkReply* reply) override;

private:
    std::unique_ptr<QBuffer> m_body;
};

class AbortMultipartUploadReply : public S3Reply
{
    Q_OBJECT

public:
    AbortMultipartUploadReply(const QNetworkRequest& request, HttpRequestExecutor* executor, QObject* parent);

protected:
    bool acceptResponse(QNetworkReply* reply) override;
};

} // namespace KorvelS3
