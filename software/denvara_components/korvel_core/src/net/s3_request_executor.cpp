/*
 * Builds the URLs, headers and XML bodies of the object-store requests and sends them through a
 * generic HTTP executor that signs and retries. A request goes through url() into a reply object
 * whose constructor starts it. Every attempt gets its own signer from S3HttpRequestSignerFactory.
 * A failed attempt is judged by S3HttpRetryStrategy, which may call back into RequestExecutor to
 * correct the clock offset before the next attempt is signed.
 */
#include "net/s3_request_executor.h"

#include <QtCore/QDateTime>
#include <QtCore/QXmlStreamReader>
#include <QtNetwork/QNetworkReply>

#include "net/backoff_strategy.h"
#include "net/http_request_executor.h"
#include "net/s3_replies.h"
#include "net/sigv4_signer.h"

namespace KorvelS3 {

namespace s3_request_detail {

// Going character by character keeps the ampersands written here from being escaped a second time.
// Quotes stay as they are, which is valid because the text goes between tags and not into an
// attribute.
QString escapedXmlText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace s3_request_detail

QDateTime parseHttpDate(const QByteArray& text)
{
    // HTTP dates end in "GMT", a zone of RFC 2822 that Qt's parser does not take: it is +0000.
    QString date = QString::fromLatin1(text).trimmed();
    // Cutting at the last space serves both zone names: 08:12:31 GMT and 08:12:31 UT each become
    // 08:12:31 +0000.
    if (date.endsWith(QLatin1String(" GMT")) || date.endsWith(QLatin1String(" UT")))
        date = date.left(date.lastIndexOf(QLatin1Char(' '))) + QLatin1String(" +0000");
    return QDateTime::fromString(date, Qt::RFC2822Date);
}

S3Error parseError(const QByteArray& body)
{
    // An empty code tells the callers that the body is no error document; this is what an empty
    // body or another root element gives.
    S3Error error;
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Error"))
        return error;
    // Pointers to members tie each element name to the field it fills, so one loop can serve them
    // all.
    const std::pair<const char*, QByteArray S3Error::*> fields[] = {
        {"Code", &S3Error::code},
        {"Message", &S3Error::message},
        {"Resource", &S3Error::resource},
        {"RequestId", &S3Error::requestId},
    };
    while (xml.readNextStartElement()) {
        QByteArray S3Error::*field = nullptr;
        for (const auto& [name, member] : fields) {
            if (xml.name() == QLatin1String(name))
                field = member;
        }
        if (!field)
            break;
        // This also moves past the end tag, so the loop continues with the next sibling. A
        // repeated element overwrites the earlier value.
        error.*field = xml.readElementText(QXmlStreamReader::IncludeChildElements).toUtf8();
    }
    return error;
}

QUrl objectUrl(const ObjectLocation& location, const QString& hostSuffix)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(location.bucket + QLatin1String(".s3-") + location.region + hostSuffix);
    // The key is already percent-encoded, and strict mode keeps it so: the key "a b/c" gives the
    // path /a%20b/c. In QUrl's default decoded mode the percent sign would itself be escaped,
    // giving %2520.
    url.setPath(QLatin1Char('/') + QString::fromLatin1(KorvelAws::uriEncode(location.key, false)), QUrl::StrictMode);
    return url;
}

QByteArray completeMultipartUploadBody(const std::map<qint64, QString>& parts)
{
    QString xml = QStringLiteral("<CompleteMultipartUpload>");
    // A std::map iterates in key order, which gives the ascending part numbers that the store
    // demands.
    for (const auto& [number, eTag] : parts) {
        xml += QLatin1String("<Part><PartNumber>") + QString::number(number) + QLatin1String("</PartNumber><ETag>")
            + s3_request_detail::escapedXmlText(eTag) + QLatin1String("</ETag></Part>");
    }
    xml += QLatin1String("</CompleteMultipartUpload>");
    return xml.toUtf8();
}

bool S3HttpRetryStrategy::shouldRetry(QNetworkReply* reply)
{
    // Returning before the body is read leaves it whole for acceptResponse(), since readAll()
    // consumes it.
    if (reply->error() == QNetworkReply::NoError)
        return false;
    const S3Error error = parseError(reply->readAll());
    if (error.code == "ServiceUnavailable" || error.code == "SlowDown")
        return true;
    // A failure without an error document, such as a lost connection, has an empty code and ends
    // here without a retry.
    if (error.code != "RequestTimeTooSkewed")
        return false;
    qint64 offset = 0;
    const QDateTime serverTime = parseHttpDate(reply->rawHeader("Date"));
    // The offset is server time minus the uncorrected local clock, so it replaces an earlier
    // correction and does not add to it. Local 10:00:00 against server 10:20:00 gives 1200; a
    // server that is behind gives a negative number.
    if (serverTime.isValid())
        offset = QDateTime::currentDateTimeUtc().secsTo(serverTime);
    // The limit itself is still accepted: 86400 seconds either way passes, while 86401 ends the
    // retries and leaves the present offset untouched.
    if (offset > maximumClockCorrectionSeconds || offset < -maximumClockCorrectionSeconds)
        return false;
    // Set before returning true, because the next attempt is signed by a new signer from the same
    // factory.
    m_executor->setTimeOffset(offset);
    return true;
}

S3HttpRequestSigner::S3HttpRequestSigner(std::unique_ptr<KorvelAws::SigV4Signer> signer) : m_signer(std::move(signer))
{
    // A null signer is allowed here; sign() then reports it as a failed signing.
    if (m_signer) {
        connect(m_signer.get(), &KorvelAws::SigV4Signer::signingComplete, this, &HttpRequestSigner::signingComplete);
        connect(m_signer.get(), &KorvelAws::SigV4Signer::signingFailed, this, &HttpRequestSigner::signingFailed);
    }
}

S3HttpRequestSigner::~S3HttpRequestSigner() = default;

void S3HttpRequestSigner::sign()
{
    // Without a signer the failure is emitted during this very call, so the user must have
    // connected the signals beforehand.
    if (m_signer)
        m_signer->sign();
    else
        emit signingFailed();
}

S3HttpRequestSignerFactory::S3HttpRequestSignerFactory(KorvelAws::SigV4SignerFactory* signerFactory,
                                                       const QByteArray& region, const QByteArray& service)
    : m_signerFactory(signerFactory), m_region(region), m_service(service)
{
}

std::unique_ptr<HttpRequestSigner> S3HttpRequestSignerFactory::create(HttpMethod method, QNetworkRequest* request)
{
    // The wrapper is made even around a null signer, so the HTTP layer gets an object to call in
    // every case and learns of the failure by signal.
    return std::make_unique<S3HttpRequestSigner>(m_signerFactory->create(method, request, m_region, m_service));
}

RequestExecutor::RequestExecutor(std::unique_ptr<KorvelAws::SigV4SignerFactory> signerFactory,
                                 QNetworkAccessManager* manager, QObject* parent)
    : QObject(parent), m_signerFactory(std::move(signerFactory)), m_retryStrategy(this)
{
    auto backoff = std::make_unique<ExponentialBackoffWithHalfJitter>(50, 10);
    auto signers = std::make_unique<S3HttpRequestSignerFactory>(m_signerFactory.get(), QByteArrayLiteral("eu-west-2"),
                                                                QByteArrayLiteral("s3"));
    // The HTTP executor borrows m_retryStrategy and, through the factory passed in,
    // m_signerFactory. Both are members of this object and must outlive it.
    m_httpExecutor = new HttpRequestExecutor(manager, std::move(signers), &m_retryStrategy, std::move(backoff), this);
}

RequestExecutor::~RequestExecutor()
{
    // The replies and the HTTP requests use the retry strategy and the signer factory.
    qDeleteAll(findChildren<S3Reply*>(Qt::FindDirectChildrenOnly));
    // Left to QObject as a child, it would be deleted only after the members it borrows.
    delete m_httpExecutor;
}

void RequestExecutor::setBackoffStrategy(std::unique_ptr<BackoffStrategy> backoffStrategy)
{
    m_httpExecutor->setBackoffStrategy(std::move(backoffStrategy));
}

void RequestExecutor::setTimeOffset(qint64 seconds)
{
    // The member only answers timeOffset(); the value reaches the signing through the factory.
    m_timeOffset = seconds;
    m_signerFactory->setTimeOffset(seconds);
}

QUrl RequestExecutor::url(const ObjectLocation& location, const QueryItems& query) const
{
    QUrl url = objectUrl(location, m_hostSuffix);
    if (!query.isEmpty()) {
        // Written in the signer's own encoding, so that the store sees the bytes that were signed.
        QList<QByteArray> items;
        for (const auto& [name, value] : query) {
            QByteArray item = KorvelAws::uriEncode(name, true);
            // An absent value and an empty one differ: the name uploads gives "uploads" with
            // nullopt but "uploads=" with an empty string. Items partNumber 3 and uploadId a/b
            // give partNumber=3&uploadId=a%2Fb.
            if (value)
                item += '=' + KorvelAws::uriEncode(*value, true);
            items.append(item);
        }
        url.setQuery(QString::fromLatin1(items.join('&')), QUrl::StrictMode);
    }
    return url;
}

PutObjectReply* RequestExecutor::putObject(const ObjectLocation& location, QIODevice* body)
{
    return new PutObjectReply(QNetworkRequest(url(location, {})), m_httpExecutor, body, this);
}

InitiateMultipartUploadReply* RequestExecutor::initiateMultipartUpload(const ObjectLocation& location)
{
    const QNetworkRequest request(url(location, {{QStringLiteral("uploads"), std::nullopt}}));
    return new InitiateMultipartUploadReply(request, m_httpExecutor, this);
}

UploadPartReply* RequestExecutor::uploadPart(const ObjectLocation& location, const QString& uploadId,
                                             qint64 partNumber, QIODevice* body)
{
    const QNetworkRequest request(url(location, {{QStringLiteral("partNumber"), QString::number(partNumber)},
                                                 {QStringLiteral("uploadId"), uploadId}}));
    // The number goes into the reply as well as the query, so that the user can match the returned
    // ETag to its part.
    return new UploadPartReply(request, m_httpExecutor, partNumber, body, this);
}

CompleteMultipartUploadReply* RequestExecutor::completeMultipartUpload(const ObjectLocation& location,
                                                                       const QString& uploadId,
                                                                       const std::map<qint64, QString>& parts)
{
    QNetworkRequest request(url(location, {{QStringLiteral("uploadId"), uploadId}}));
    // Headers have to be set before the reply is made, because its constructor starts the first
    // attempt.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
    return new CompleteMultipartUploadReply(request, m_httpExecutor, completeMultipartUploadBody(parts), this);
}

AbortMultipartUploadReply* RequestExecutor::abortMultipartUpload(const ObjectLocation& location,
                                                                 const QString& uploadId)
{
    // This is the same URL as that of the completion; the HTTP method tells them apart, DELETE
    // here and POST there.
    const QNetworkRequest request(url(location, {{QStringLiteral("uploadId"), uploadId}}));
    return new AbortMultipartUploadReply(request, m_httpExecutor, this);
}

} // namespace KorvelS3
