/*
 * Has the remote-site service sign object-store requests: obtainSignature sends the string to
 * sign, and the answer ends in finishSigning or signingFailed. The factory gives each signer its
 * connection and time offset; the connection is not owned and must outlive their use of it.
 */
#include "cloud/cloud_sigv4_signer.h"

CloudSigV4Signer::CloudSigV4Signer(HttpMethod method, QNetworkRequest* request, CloudConnection* connection,
                                   const QByteArray& region, const QByteArray& service, qint64 timeOffset)
    : SigV4Signer(method, request, QString::fromUtf8(region), QString::fromUtf8(service), timeOffset),
      m_connection(connection)
{
}

CloudSigV4Signer::~CloudSigV4Signer()
{
    // Dropping the promise aborts its request; the callback then finds nothing to call.
    if (m_signingPromise)
        m_signingPromise->callback = nullptr;
    m_signingPromise.reset();
}

void CloudSigV4Signer::obtainSignature(const QByteArray& dateTime, const QByteArray& stringToSign)
{
    Cloud::PromisePtr<CloudConnection::SignerResponse> promise = m_connection->fileUploadSign(dateTime, stringToSign);
    // The old callback is cleared before the assignment below drops its promise, so a replaced
    // request cannot report into this signer.
    if (m_signingPromise)
        m_signingPromise->callback = nullptr;
    m_signingPromise = promise;
    // Capturing the bare pointer relies on the destructor clearing this callback. The member keeps
    // the promise, and with it the request, alive.
    promise->callback = [this](const CloudConnection::SignerResponse& response, const QString& errorText) {
        if (errorText.isEmpty())
            finishSigning(response.accessKeyId, response.signature);
        else
            emit signingFailed();
    };
}

std::unique_ptr<KorvelAws::SigV4Signer> CloudSigV4SignerFactory::create(HttpMethod method, QNetworkRequest* request,
                                                                        const QByteArray& region,
                                                                        const QByteArray& service)
{
    return std::make_unique<CloudSigV4Signer>(method, request, m_connection, region, service, timeOffset());
}
