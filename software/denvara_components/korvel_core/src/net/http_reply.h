#pragma once

#include <memory>

#include <QtCore/QObject>
#include <QtNetwork/QNetworkRequest>

#include "net/http_method.h"

class BackoffStrategy;
class HttpRequestSigner;
class HttpRequestSignerFactory;
class HttpRetryStrategy;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// One request with all its attempts: each attempt is signed afresh, sent, and on a failure
// that the retry strategy accepts sent again after a back-off. `finished` comes once, at
// the end, with the last attempt's network reply (null when signing failed); the network
// reply is deleted right after the signal.
class HttpReply : public QObject
{
    Q_OBJECT

public:
    HttpReply(const std::shared_ptr<BackoffStrategy>& backoffStrategy, const QNetworkRequest& request,
              QNetworkAccessManager* manager, HttpRequestSignerFactory* signerFactory, HttpRetryStrategy* retryStrategy,
              QObject* parent);
    ~HttpReply() override;

    virtual HttpMethod method() const = 0;

    // Starts an attempt: a fresh copy of the initial request, a new signer, signing.
    void start();
    // No retry follows the next failure; the attempt under way is not aborted.
    void cancel() { m_cancelled = true; }

    int attempt() const { return m_attempt; }

signals:
    void downloadProgress(qlonglong bytesTransferred, qlonglong totalBytes);
    void uploadProgress(qlonglong bytesTransferred, qlonglong totalBytes);
    void finished(QNetworkReply* reply);

protected:
    virtual QNetworkReply* sendRequest() = 0;

    QNetworkAccessManager* manager() const { return m_manager; }
    const QNetworkRequest& currentRequest() const { return m_currentRequest; }

private:
    void onSigningComplete();
    void onSigningFailed();
    void deferSigningFailure();
    void onNetworkReplyFinished();

    std::shared_ptr<BackoffStrategy> m_backoffStrategy;
    QNetworkRequest m_currentRequest;
    QNetworkAccessManager* m_manager;
    int m_attempt = 0;
    const QNetworkRequest m_initialRequest;
    HttpRequestSignerFactory* m_signerFactory;
    std::unique_ptr<HttpRequestSigner> m_signer;
    QNetworkReply* m_networkReply = nullptr;
    HttpRetryStrategy* m_retryStrategy;
    bool m_cancelled = false;
    bool m_finished = false;
    bool m_signing = false;
};

class HttpDeleteReply : public HttpReply
{
    Q_OBJECT

public:
    using HttpReply::HttpReply;
    HttpMethod method() const override { return HttpMethod::Delete; }

protected:
    QNetworkReply* sendRequest() override;
};

// A request with a body. The body belongs to the caller and lives until `finished`; it is
// rewound before every attempt so that a retry sends the same bytes. A null body sends an
// empty one.
class HttpBodyReply : public HttpReply
{
    Q_OBJECT

public:
    HttpBodyReply(const std::shared_ptr<BackoffStrategy>& backoffStrategy, const QNetworkRequest& request,
                  QNetworkAccessManager* manager, HttpRequestSignerFactory* signerFactory,
                  HttpRetryStrategy* retryStrategy, QIODevice* body, QObject* parent);

protected:
    // The body at its start, or null.
    QIODevice* rewoundBody() const;

private:
    QIODevice* m_body;
};

class HttpPostReply : public HttpBodyReply
{
    Q_OBJECT

public:
    using HttpBodyReply::HttpBodyReply;
    HttpMethod method() const override { return HttpMethod::Post; }

protected:
    QNetworkReply* sendRequest() override;
};

class HttpPutReply : public HttpBodyReply
{
    Q_OBJECT

public:
    using HttpBodyReply::HttpBodyReply;
    HttpMethod method() const override { return HttpMethod::Put; }

protected:
    QNetworkReply* sendRequest() override;
};
