/*
 * Turns the end of a retried HTTP request into a single S3 outcome. Each concrete constructor
 * starts its request through the HTTP executor and passes the HTTP reply to follow(). When that
 * reply ends, onHttpFinished() lets go of it and asks the subclass's acceptResponse() to judge an
 * answer that came without a network error.
 */
#include "net/s3_replies.h"

#include <QtCore/QBuffer>
#include <QtCore/QXmlStreamReader>
#include <QtNetwork/QNetworkReply>

#include "net/http_reply.h"
#include "net/http_request_executor.h"
#include "net/s3_request_executor.h"

namespace KorvelS3 {

S3Reply::S3Reply(const QNetworkRequest& request, HttpRequestExecutor* executor, QObject* parent)
    : QObject(parent), m_request(request), m_executor(executor)
{
}

void S3Reply::cancel()
{
    if (m_reply)
        m_reply->cancel();
}

void S3Reply::follow(HttpReply* reply)
{
    m_reply = reply;
    connect(reply, &HttpReply::finished, this, &S3Reply::onHttpFinished);
}

// The network reply is deleted right after this slot returns, so acceptResponse() has to take
// everything it needs from it during the call.
void S3Reply::onHttpFinished(QNetworkReply* reply)
{
    // Clearing m_reply first makes a cancel() from a slot of finished() or error() do nothing. The
    // HTTP reply is still emitting its signal here, hence deleteLater() and not delete.
    HttpReply* httpReply = std::exchange(m_reply, nullptr);
    if (httpReply)
        httpReply->deleteLater();
    // The order of the tests matters: a null reply is never dereferenced, and acceptResponse()
    // sees only answers without a network error.
    if (!reply || reply->error() != QNetworkReply::NoError || !acceptResponse(reply))
        emit error();
    else
        emit finished();
}

PutObjectReply::PutObjectReply(const QNetworkRequest& request, HttpRequestExecutor* executor, QIODevice* body,
                               QObject* parent)
    : S3Reply(request, executor, parent), m_body(body)
{
    HttpReply* reply = executor->put(m_request, m_body);
    connect(reply, &HttpReply::uploadProgress, this, &PutObjectReply::progress);
    follow(reply);
}

bool PutObjectReply::acceptResponse(QNetworkReply*)
{
    return true;
}

InitiateMultipartUploadReply::InitiateMultipartUploadReply(const QNetworkRequest& request,
                                                           HttpRequestExecutor* executor, QObject* parent)
    : S3Reply(request, executor, parent)
{
    follow(executor->post(m_request, nullptr));
}

bool InitiateMultipartUploadReply::acceptResponse(QNetworkReply* reply)
{
    QString uploadId;
    QXmlStreamReader xml(reply->readAll());
    if (xml.readNextStartElement() && xml.name() == QLatin1String("InitiateMultipartUploadResult")) {
        while (xml.readNextStartElement()) {
            const bool isUploadId = xml.name() == QLatin1String("UploadId");
            // Reading the text also moves past the child's end tag. It is done for every child,
            // wanted or not, because otherwise the next readNextStartElement() would stop inside
            // the current one.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (isUploadId)
                uploadId = text;
        }
    }
    m_uploadId = uploadId;
    // Without an upload id no part, completion or abort could name the upload.
    return !uploadId.isEmpty();
}

UploadPartReply::UploadPartReply(const QNetworkRequest& request, HttpRequestExecutor* executor, qint64 partNumber,
                                 QIODevice* body, QObject* parent)
    : S3Reply(request, executor, parent), m_partNumber(partNumber), m_body(body)
{
    HttpReply* reply = executor->put(m_request, m_body);
    connect(reply, &HttpReply::uploadProgress, this, &UploadPartReply::progress);
    follow(reply);
}

bool UploadPartReply::acceptResponse(QNetworkReply* reply)
{
    // A missing header reads as empty, so after a refused answer the optional holds an empty
    // string, not nullopt.
    m_eTag = QString::fromUtf8(reply->rawHeader("ETag"));
    // A part without an ETag cannot be named in the completion.
    return !m_eTag->isEmpty();
}

CompleteMultipartUploadReply::CompleteMultipartUploadReply(const QNetworkRequest& request,
                                                           HttpRequestExecutor* executor, const QByteArray& xml,
                                                           QObject* parent)
    : S3Reply(request, executor, parent), m_body(std::make_unique<QBuffer>())
{
    // The reply owns this buffer because each retry reads it again. It is filled and opened before
    // post(), which starts the first attempt.
    m_body->setData(xml);
    m_body->open(QIODevice::ReadOnly);
    follow(executor->post(m_request, m_body.get()));
}

// Defined here because the header only forward-declares QBuffer, and unique_ptr needs the full
// type to delete it.
CompleteMultipartUploadReply::~CompleteMultipartUploadReply() = default;

bool CompleteMultipartUploadReply::acceptResponse(QNetworkReply* reply)
{
    // The store may answer 200 and still report an error in the body.
    return parseError(reply->readAll()).code.isEmpty();
}

AbortMultipartUploadReply::AbortMultipartUploadReply(const QNetworkRequest& request, HttpRequestExecutor* executor,
                                                     QObject* parent)
    : S3Reply(request, executor, parent)
{
    follow(executor->deleteResource(m_request));
}

bool AbortMultipartUploadReply::acceptResponse(QNetworkReply*)
{
    return true;
}

} // namespace KorvelS3
