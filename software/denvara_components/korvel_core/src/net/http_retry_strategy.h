#pragma once

class QNetworkReply;

// Decides whether a failed network reply is sent again. May read the reply's body.
class HttpRetryStrategy
{
public:
    virtual ~HttpRetryStrategy() = default;
    virtual bool shouldRetry(QNetworkReply* reply) = 0;
};
