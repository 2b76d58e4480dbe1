#pragma once

#include <memory>

#include <QtCore/QObject>

#include "net/http_method.h"

class QNetworkRequest;

// Signs one attempt of a request in place, then emits exactly one of its two signals.
class HttpRequestSigner : public QObject
{
    Q_OBJECT

public:
    HttpRequestSigner() = default;
    virtual void sign() = 0;

signals:
    void signingComplete();
    void signingFailed();
};

// Makes the signer of each attempt. The request handed over is the one that is sent next,
// so the signer's headers land on it.
class HttpRequestSignerFactory
{
public:
    virtual ~HttpRequestSignerFactory() = default;
    virtual std::unique_ptr<HttpRequestSigner> create(HttpMethod method, QNetworkRequest* request) = 0;
};
