#pragma once

#include <functional>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtNetwork/QNetworkReply>

namespace Cloud {

// The single-shot result of one remote-site request. It holds no value: whoever wants the
// outcome sets the callback before the reply finishes, and the reply's end calls it once,
// with the value and an empty text or with a default value and the error text. Made only
// as a shared object; dropping the last reference while the reply runs aborts it, which
// is how a caller cancels. GUI thread only.
template <class T>
class Promise : public std::enable_shared_from_this<Promise<T>>
{
public:
    using Callback = std::function<void(const T&, const QString&)>;

    Promise() = default;
    Promise(const Promise&) = delete;
    Promise& operator=(const Promise&) = delete;

    ~Promise()
    {
        // Aborting makes the reply finish at once; its handler then finds no promise.
        if (reply)
            reply->abort();
    }

    // Sets the callback and keeps the promise alive while its reply exists and the
    // context lives, whichever ends first. A second call replaces the callback.
    void then(QObject* context, Callback f)
    {
        std::shared_ptr<Promise> self = this->shared_from_this();
        // The keep-alive is a connection owned by the reply: the reply's deletion drops it,
        // the context's destruction runs it and lets go. Without a reply there is nothing
        // to wait for and the reference goes at once.
        if (context && reply)
            QObject::connect(context, &QObject::destroyed, reply.data(), [self]() mutable { self.reset(); });
        callback = std::move(f);
    }

    void resolve(const T& value)
    {
        if (callback)
            callback(value, QString());
    }

    void fail(const QString& errorText)
    {
        if (callback)
            callback(T(), errorText);
    }

    Callback callback;
    // Null for a promise made without a reply, and once the reply is deleted.
    QPointer<QNetworkReply> reply;
};

template <class T>
using PromisePtr = std::shared_ptr<Promise<T>>;

} // namespace Cloud
