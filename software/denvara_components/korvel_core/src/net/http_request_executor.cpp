/*
 * Creates a reply object for each request, hands it the network manager, signer factory, retry
 * strategy and current back-off strategy, starts its first attempt and returns it. Retries run
 * inside the reply, so the executor keeps no record of requests beyond Qt's child list.
 */
#include "net/http_request_executor.h"

#include "net/backoff_strategy.h"
#include "net/http_reply.h"
#include "net/http_request_signer.h"

HttpRequestExecutor::HttpRequestExecutor(QNetworkAccessManager* manager,
                                         std::unique_ptr<HttpRequestSignerFactory> signerFactory,
                                         HttpRetryStrategy* retryStrategy,
                                         std::unique_ptr<BackoffStrategy> backoffStrategy, QObject* parent)
    : QObject(parent), m_manager(manager), m_signerFactory(std::move(signerFactory)), m_retryStrategy(retryStrategy)
{
    if (backoffStrategy)
        m_backoffStrategy = std::move(backoffStrategy);
    else
        m_backoffStrategy = std::make_shared<ExponentialBackoffWithHalfJitter>(100, 10);
}

void HttpRequestExecutor::setBackoffStrategy(std::unique_ptr<BackoffStrategy> backoffStrategy)
{
    // The old strategy is not destroyed under a reply that still shares it; only this executor's
    // share is given up here.
    m_backoffStrategy = std::move(backoffStrategy);
}

// QObject deletes its children in its own destructor, which runs after m_signerFactory has been
// destroyed, so the replies have to be deleted explicitly.
HttpRequestExecutor::~HttpRequestExecutor()
{
    // The replies use the signer factory: they go first.
    qDeleteAll(findChildren<HttpReply*>(Qt::FindDirectChildrenOnly));
}

HttpDeleteReply* HttpRequestExecutor::deleteResource(const QNetworkRequest& request)
{
    auto* reply = new HttpDeleteReply(m_backoffStrategy, request, m_manager, m_signerFactory.get(), m_retryStrategy, this);
    reply->start();
    return reply;
}

HttpPostReply* HttpRequestExecutor::post(const QNetworkRequest& request, QIODevice* body)
{
    auto* reply =
        new HttpPostReply(m_backoffStrategy, request, m_manager, m_signerFactory.get(), m_retryStrategy, body, this);
    reply->start();
    return reply;
}

HttpPutReply* HttpRequestExecutor::put(const QNetworkRequest& request, QIODevice* body)
{
    auto* reply =
        new HttpPutReply(m_backoffStrategy, request, m_manager, m_signerFactory.get(), m_retryStrategy, body, this);
    reply->start();
    return reply;
}
