#pragma once

#include <memory>

#include <QtCore/QObject>

class BackoffStrategy;
class HttpDeleteReply;
class HttpPostReply;
class HttpPutReply;
class HttpRequestSignerFactory;
class HttpRetryStrategy;
class QIODevice;
class QNetworkAccessManager;
class QNetworkRequest;

// Makes signed, retried requests. Every reply is a child of the executor, shares its back-off
// strategy and has started its first attempt when it is returned; its user deletes it
// (deleteLater) after `finished`.
class HttpRequestExecutor : public QObject
{
public:
    // Without a back-off strategy: base 100 ms, at most 10 retries.
    HttpRequestExecutor(QNetworkAccessManager* manager, std::unique_ptr<HttpRequestSignerFactory> signerFactory,
                        HttpRetryStrategy* retryStrategy, std::unique_ptr<BackoffStrategy> backoffStrategy,
                        QObject* parent = nullptr);
    ~HttpRequestExecutor() override;

    HttpDeleteReply* deleteResource(const QNetworkRequest& request);
    HttpPostReply* post(const QNetworkRequest& request, QIODevice* body);
    HttpPutReply* put(const QNetworkRequest& request, QIODevice* body);

    const std::shared_ptr<BackoffStrategy>& backoffStrategy() const { return m_backoffStrategy; }
    // The back-off of the requests made from now on; those made before keep theirs.
    void setBackoffStrategy(std::unique_ptr<BackoffStrategy> backoffStrategy);

private:
    QNetworkAccessManager* m_manager;
    std::unique_ptr<HttpRequestSignerFactory> m_signerFactory;
    HttpRetryStrategy* m_retryStrategy;
    std::shared_ptr<BackoffStrategy> m_backoffStrategy;
};
