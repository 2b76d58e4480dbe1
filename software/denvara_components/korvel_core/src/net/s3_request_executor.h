#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include "net/http_request_signer.h"
#include "net/http_retry_strategy.h"

class BackoffStrategy;
class HttpRequestExecutor;
class QIODevice;
class QNetworkAccessManager;

namespace KorvelAws {
class SigV4Signer;
class SigV4SignerFactory;
} // namespace KorvelAws

namespace KorvelS3 {

class AbortMultipartUploadReply;
class CompleteMultipartUploadReply;
class InitiateMultipartUploadReply;
class PutObjectReply;
class RequestExecutor;
class UploadPartReply;

struct ObjectLocation
{
    QString region;
    QString bucket;
    // The object's path inside the bucket; may contain "/".
    QString key;
};

// What an S3 error document says; each field empty when absent.
struct S3Error
{
    QByteArray code;
    QByteArray message;
    QByteArray resource;
    QByteArray requestId;
};

S3Error parseError(const QByteArray& body);

// An HTTP Date header (RFC 2822 form, "GMT" included); invalid when it cannot be read.
QDateTime parseHttpDate(const QByteArray& text);

// https://<bucket>.s3-<region><hostSuffix>/<key, percent-encoded with slashes kept>.
QUrl objectUrl(const ObjectLocation& location, const QString& hostSuffix);

// The body of a completion: the parts in ascending number, no declaration, no whitespace.
QByteArray completeMultipartUploadBody(const std::map<qint64, QString>& parts);

// Server clock corrections beyond this are not believed: a server cannot move our clock by days.
inline constexpr qint64 maximumClockCorrectionSeconds = 24 * 60 * 60;

// Retries what the object store asks to be retried: "ServiceUnavailable", "SlowDown", and
// "RequestTimeTooSkewed" after taking the server's clock from its Date header.
class S3HttpRetryStrategy : public HttpRetryStrategy
{
public:
    explicit S3HttpRetryStrategy(RequestExecutor* executor) : m_executor(executor) {}
    bool shouldRetry(QNetworkReply* reply) override;

private:
    RequestExecutor* m_executor;
};

// Wraps a SigV4 signer as the signer of one HTTP attempt.
class S3HttpRequestSigner : public HttpRequestSigner
{
    Q_OBJECT

public:
    explicit S3HttpRequestSigner(std::unique_ptr<KorvelAws::SigV4Signer> signer);
    ~S3HttpRequestSigner() override;
    void sign() override;

private:
    std::unique_ptr<KorvelAws::SigV4Signer> m_signer;
};

class S3HttpRequestSignerFactory : public HttpRequestSignerFactory
{
public:
    S3HttpRequestSignerFactory(KorvelAws::SigV4SignerFactory* signerFactory, const QByteArray& region,
                               const QByteArray& service);
    std::unique_ptr<HttpRequestSigner> create(HttpMethod method, QNetworkRequest* request) override;

private:
    KorvelAws::SigV4SignerFactory* m_signerFactory;
    QByteArray m_region;
    QByteArray m_service;
};

// The five object-store requests that uploads need, each signed at every attempt and retried
// as the store asks. Replies are children of this executor and have started when returned;
// their user deletes them (deleteLater) after finished() or error().
class RequestExecutor : public QObject
{
public:
    RequestExecutor(std::unique_ptr<KorvelAws::SigV4SignerFactory> signerFactory, QNetworkAccessManager* manager,
                    QObject* parent = nullptr);
    ~RequestExecutor() override;

    PutObjectReply* putObject(const ObjectLocation& location, QIODevice* body);
    InitiateMultipartUploadReply* initiateMultipartUpload(const ObjectLocation& location);
    UploadPartReply* uploadPart(const ObjectLocation& location, const QString& uploadId, qint64 partNumber,
                                QIODevice* body);
    CompleteMultipartUploadReply* completeMultipartUpload(const ObjectLocation& location, const QString& uploadId,
                                                          const std::map<qint64, QString>& parts);
    AbortMultipartUploadReply* abortMultipartUpload(const ObjectLocation& location, const QString& uploadId);

    void setTimeOffset(qint64 seconds);
    qint64 timeOffset() const { return m_timeOffset; }

    // How long the requests made from now on wait before each retry (by default base 50 ms,
    // at most 10 retries).
    void setBackoffStrategy(std::unique_ptr<BackoffStrategy> backoffStrategy);

    // The object store's host suffix (a domain beginning with a dot), from the deployment.
    void setHostSuffix(const QString& suffix) { m_hostSuffix = suffix; }
    const QString& hostSuffix() const { return m_hostSuffix; }

    // The URL of a request: the object's URL with the query items in order, each encoded as
    // the signer encodes it; a name without value is written without "=".
    using QueryItems = QList<std::pair<QString, std::optional<QString>>>;
    QUrl url(const ObjectLocation& location, const QueryItems& query) const;

private:

    std::unique_ptr<KorvelAws::SigV4SignerFactory> m_signerFactory;
    S3HttpRetryStrategy m_retryStrategy;
    HttpRequestExecutor* m_httpExecutor;
    qint64 m_timeOffset = 0;
    QString m_hostSuffix;
};

} // namespace KorvelS3
