#pragma once

// The one rule that turns a finished reply of the remote-site service into a settled
// promise, shared by the request files of CloudConnection.

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkReply>

#include "cloud/cloud_connection.h"

template <class T>
Cloud::PromisePtr<T> CloudConnection::makePromise(QNetworkReply* reply, Parser<T> parser)
{
    auto promise = std::make_shared<Cloud::Promise<T>>();
    promise->reply = reply;
    // The handler holds the promise only weakly: a caller that lets go of it cancels.
    std::weak_ptr<Cloud::Promise<T>> weak = promise;
    connect(reply, &QNetworkReply::finished, this, [this, weak, reply, parser = std::move(parser)] {
        reply->deleteLater();
        const Cloud::PromisePtr<T> strong = weak.lock();
        if (!strong)
            return;
        // Anything but a JSON object reads as an empty object; that alone is no error.
        const QJsonObject body =
            QJsonDocument::fromJson(reply->isReadable() ? reply->readAll() : QByteArray()).object();
        if (reply->error() != QNetworkReply::NoError) {
            strong->fail(errorText(body));
            return;
        }
        takeToken(body);
        parser(body, strong);
    });
    return promise;
}
