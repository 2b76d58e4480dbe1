#pragma once

#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

#include "net/http_method.h"

class QNetworkRequest;

namespace KorvelAws {

// Percent-encoding of canonical URIs and query strings: unreserved bytes (A-Z a-z 0-9 - . _ ~)
// stay, "/" stays unless encodeSlash, every other UTF-8 byte becomes %XX (upper case).
QByteArray uriEncode(const QString& text, bool encodeSlash);

// Signs one request in place with AWS Signature Version 4 (AWS4-HMAC-SHA256) without ever
// holding a secret: it builds the string to sign, hands it to `obtainSignature`, and writes
// the Authorization header once `finishSigning` brings the signature. The body is never
// hashed ("UNSIGNED-PAYLOAD").
class SigV4Signer : public QObject
{
    Q_OBJECT

public:
    // The request must outlive the signer; timeOffset (seconds) is added to the UTC clock.
    SigV4Signer(HttpMethod method, QNetworkRequest* request, const QString& region, const QString& service,
                qint64 timeOffset);

    // Starts signing; called once.
    void sign();
    // Called by the implementation of obtainSignature with the key id and the signature.
    void finishSigning(const QByteArray& accessKeyId, const QByteArray& signature);

    void updateTimestamps();
    // The timestamps for a given UTC time.
    void updateTimestamps(const QDateTime& utc);
    QList<QByteArray> signedHeaderNames() const;
    QByteArray signedHeaders() const;
    QByteArray canonicalRequest() const;
    QByteArray canonicalQueryString() const;
    QByteArray credentialScope() const;
    QByteArray stringToSign() const;

    const QByteArray& amzDate() const { return m_amzDate; }
    const QByteArray& dateStamp() const { return m_dateStamp; }
    qint64 timeOffset() const { return m_timeOffset; }

signals:
    void signingComplete();
    void signingFailed();

protected:
    // Must end, sooner or later, in finishSigning or in signingFailed().
    virtual void obtainSignature(const QByteArray& dateTime, const QByteArray& stringToSign) = 0;

private:
    HttpMethod m_method;
    QNetworkRequest* m_request;
    qint64 m_timeOffset;
    QByteArray m_amzDate;
    QByteArray m_dateStamp;
    QString m_region;
    QString m_service;
};

// Makes one signer per request attempt, all starting from the one clock offset.
class SigV4SignerFactory
{
public:
    virtual ~SigV4SignerFactory() = default;
    // An implementation passes timeOffset() to the new signer.
    virtual std::unique_ptr<SigV4Signer> create(HttpMethod method, QNetworkRequest* request, const QByteArray& region,
                                                const QByteArray& service) = 0;
    // Signers made earlier keep their offset.
    void setTimeOffset(qint64 seconds) { m_timeOffset = seconds; }
    qint64 timeOffset() const { return m_timeOffset; }

private:
    qint64 m_timeOffset = 0;
};

} // namespace KorvelAws
