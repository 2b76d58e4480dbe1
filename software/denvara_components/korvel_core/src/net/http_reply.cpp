/*
 * Carries one HTTP request through signing, sending and retries until finished is emitted. Each
 * attempt begins in start, which signs a fresh copy of the initial request; a completed signing
 * calls the subclass's sendRequest, and the end of that network reply either schedules start again
 * or reports the result. m_networkReply and m_finished tell the handlers whether a signal still
 * matters.
 */
#include "net/http_reply.h"

#include <QtCore/QIODevice>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include "net/backoff_strategy.h"
#include "net/http_request_signer.h"
#include "net/http_retry_strategy.h"

HttpReply::HttpReply(const std::shared_ptr<BackoffStrategy>& backoffStrategy, const QNetworkRequest& request,
                     QNetworkAccessManager* manager, HttpRequestSignerFactory* signerFactory,
                     HttpRetryStrategy* retryStrategy, QObject* parent)
    : QObject(parent),
      m_backoffStrategy(backoffStrategy),
      m_manager(manager),
      m_initialRequest(request),
      m_signerFactory(signerFactory),
      m_retryStrategy(retryStrategy)
{
}

HttpReply::~HttpReply() = default;

void HttpReply::start()
{
    // Headers of an earlier signing must not survive into this attempt.
    m_currentRequest = m_initialRequest;
    m_signer = m_signerFactory->create(method(), &m_currentRequest);
    if (!m_signer) {
        deferSigningFailure();
        return;
    }
    connect(m_signer.get(), &HttpRequestSigner::signingComplete, this, &HttpReply::onSigningComplete);
    connect(m_signer.get(), &HttpRequestSigner::signingFailed, this, &HttpReply::onSigningFailed);
    // Marks that sign is on the stack, so that onSigningFailed can tell a failure reported from
    // inside it from a later one.
    m_signing = true;
    m_signer->sign();
    m_signing = false;
}

void HttpReply::deferSigningFailure()
{
    // A failure reported while the request is still being made would reach nobody: the
    // caller connects to this reply only after the executor returned it.
    QTimer::singleShot(0, this, &HttpReply::onSigningFailed);
}

void HttpReply::onSigningComplete()
{
    // A repeated or late signal must not send the request a second time.
    if (m_networkReply || m_finished)
        return;
    m_networkReply = sendRequest();
    connect(m_networkReply, &QNetworkReply::downloadProgress, this, &HttpReply::downloadProgress);
    connect(m_networkReply, &QNetworkReply::uploadProgress, this, &HttpReply::uploadProgress);
    connect(m_networkReply, &QNetworkReply::finished, this, &HttpReply::onNetworkReplyFinished);
}

void HttpReply::onSigningFailed()
{
    if (m_networkReply || m_finished)
        return;
    // The deferred call comes back here with m_signing false and then emits finished.
    if (m_signing) {
        deferSigningFailure();
        return;
    }
    m_finished = true;
    emit finished(nullptr);
}

void HttpReply::onNetworkReplyFinished()
{
    QNetworkReply* reply = m_networkReply;
    if (!reply)
        return;
    // With maxAttempts 3 and m_attempt counted from 0, attempts 0, 1 and 2 may be retried, so at
    // most four requests go out.
    if (reply->error() != QNetworkReply::NoError && !m_cancelled && m_attempt < m_backoffStrategy->maxAttempts()
        && m_retryStrategy->shouldRetry(reply)) {
        // This slot runs from the reply's own signal, so the reply may only be deleted later.
        // Clearing the pointer lets the next onSigningComplete send.
        reply->deleteLater();
        m_networkReply = nullptr;
        const auto wait = m_backoffStrategy->delay(m_attempt);
        QTimer::singleShot(wait, this, &HttpReply::start);
        ++m_attempt;
        return;
    }
    m_finished = true;
    m_networkReply = nullptr;
    // Receivers must read the reply before returning to the event loop, which then deletes it.
    emit finished(reply);
    reply->deleteLater();
}

QNetworkReply* HttpDeleteReply::sendRequest()
{
    return manager()->deleteResource(currentRequest());
}

HttpBodyReply::HttpBodyReply(const std::shared_ptr<BackoffStrategy>& backoffStrategy, const QNetworkRequest& request,
                             QNetworkAccessManager* manager, HttpRequestSignerFactory* signerFactory,
                             HttpRetryStrategy* retryStrategy, QIODevice* body, QObject* parent)
    : HttpReply(backoffStrategy, request, manager, signerFactory, retryStrategy, parent), m_body(body)
{
}

QIODevice* HttpBodyReply::rewoundBody() const
{
    // An earlier attempt may have read the device to its end; without the rewind a retry would
    // send a truncated body.
    if (m_body)
        m_body->seek(0);
    return m_body;
}

QNetworkReply* HttpPostReply::sendRequest()
{
    // Without a body device an empty body is posted.
    if (QIODevice* body = rewoundBody())
        return manager()->post(currentRequest(), body);
    return manager()->post(currentRequest(), QByteArray());
}

QNetworkReply* HttpPutReply::sendRequest()
{
    if (QIODevice* body = rewoundBody())
        return manager()->put(currentRequest(), body);
    return manager()->put(currentRequest(), QByteArray());
}
