#pragma once

#include <memory>

#include "cloud/cloud_connection.h"
#include "net/sigv4_signer.h"

// Signs object-store requests without holding a secret: the string to sign goes to the
// remote-site service, whose answer (key id and signature) finishes the signature. One
// signer serves one request attempt; destroying it aborts a signing request still running.
class CloudSigV4Signer : public KorvelAws::SigV4Signer
{
public:
    CloudSigV4Signer(HttpMethod method, QNetworkRequest* request, CloudConnection* connection, const QByteArray& region,
                     const QByteArray& service, qint64 timeOffset);
    ~CloudSigV4Signer() override;

protected:
    void obtainSignature(const QByteArray& dateTime, const QByteArray& stringToSign) override;

private:
    CloudConnection* m_connection;
    Cloud::PromisePtr<CloudConnection::SignerResponse> m_signingPromise;
};

class CloudSigV4SignerFactory : public KorvelAws::SigV4SignerFactory
{
public:
    explicit CloudSigV4SignerFactory(CloudConnection* connection) : m_connection(connection) {}

    std::unique_ptr<KorvelAws::SigV4Signer> create(HttpMethod method, QNetworkRequest* request,
                                                   const QByteArray& region, const QByteArray& service) override;

private:
    CloudConnection* m_connection;
};
