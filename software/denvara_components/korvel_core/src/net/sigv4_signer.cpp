#include "net/sigv4_signer.h"

#include <algorithm>
#include <utility>

#include <QtCore/QCryptographicHash>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkRequest>

namespace KorvelAws {

namespace sigv4_detail {

constexpr char algorithm[] = "AWS4-HMAC-SHA256";
constexpr char unsignedPayload[] = "UNSIGNED-PAYLOAD";

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

QByteArray padded(int value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

} // namespace sigv4_detail

QByteArray uriEncode(const QString& text, bool encodeSlash)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (sigv4_detail::isUnreserved(c) || (c == '/' && !encodeSlash)) {
            encoded.append(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded.append('%');
            encoded.append(hex[byte >> 4]);
            encoded.append(hex[byte & 0x0f]);
        }
    }
    return encoded;
}

SigV4Signer::SigV4Signer(HttpMethod method, QNetworkRequest* request, const QString& region, const QString& service,
                         qint64 timeOffset)
    : m_method(method), m_request(request), m_timeOffset(timeOffset), m_region(region), m_service(service)
{
}

void SigV4Signer::updateTimestamps()
{
    updateTimestamps(QDateTime::currentDateTimeUtc().addSecs(m_timeOffset));
}

void SigV4Signer::updateTimestamps(const QDateTime& utc)
{
    using sigv4_detail::padded;
    const QDateTime t = utc.toUTC();
    const QDate date = t.date();
    const QTime time = t.time();
    m_dateStamp = padded(date.year(), 4) + padded(date.month(), 2) + padded(date.day(), 2);
    m_amzDate = m_dateStamp + 'T' + padded(time.hour(), 2) + padded(time.minute(), 2) + padded(time.second(), 2) + 'Z';
}

void SigV4Signer::sign()
{
    updateTimestamps();
    m_request->setRawHeader("x-amz-date", m_amzDate);
    m_request->setRawHeader("x-amz-content-sha256", sigv4_detail::unsignedPayload);
    m_request->setRawHeader("host", m_request->url().host(QUrl::FullyDecoded).toUtf8());
    obtainSignature(m_amzDate, stringToSign());
}

QList<QByteArray> SigV4Signer::signedHeaderNames() const
{
    QList<QByteArray> names;
    for (const QByteArray& name : m_request->rawHeaderList()) {
        const QByteArray lower = name.toLower();
        if (lower == "content-type" || lower == "host" || lower.startsWith("x-amz-"))
            names.append(lower);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray SigV4Signer::signedHeaders() const
{
    return signedHeaderNames().join(';');
}

QByteArray SigV4Signer::canonicalQueryString() const
{
    auto items = QUrlQuery(m_request->url()).queryItems(QUrl::FullyDecoded);
    std::sort(items.begin(), items.end());
    QList<QByteArray> written;
    written.reserve(items.size());
    for (const auto& [name, value] : std::as_const(items))
        written.append(uriEncode(name, true) + '=' + uriEncode(value, true));
    return written.join('&');
}

QByteArray SigV4Signer::canonicalRequest() const
{
    QByteArray headers;
    for (const QByteArray& name : signedHeaderNames())
        headers += name + ':' + m_request->rawHeader(name) + '\n';
    const QList<QByteArray> parts = {
        httpMethodVerb(m_method),
        uriEncode(m_request->url().path(QUrl::FullyDecoded), false),
        canonicalQueryString(),
        headers,
        signedHeaders(),
        sigv4_detail::unsignedPayload,
    };
    return parts.join('\n');
}

QByteArray SigV4Signer::credentialScope() const
{
    return m_dateStamp + '/' + m_region.toUtf8() + '/' + m_service.toUtf8() + "/aws4_request";
}

QByteArray SigV4Signer::stringToSign() const
{
    const QByteArray digest = QCryptographicHash::hash(canonicalRequest(), QCryptographicHash::Sha256).toHex();
    return QByteArray(sigv4_detail::algorithm) + '\n' + m_amzDate + '\n' + credentialScope() + '\n' + digest;
}

void SigV4Signer::finishSigning(const QByteArray& accessKeyId, const QByteArray& signature)
{
    const QByteArray authorization = QByteArray(sigv4_detail::algorithm) + " Credential=" + accessKeyId + '/'
        + credentialScope() + ",SignedHeaders=" + signedHeaders() + ",Signature=" + signature;
    m_request->setRawHeader("Authorization", authorization);
    emit signingComplete();
}

} // namespace KorvelAws
