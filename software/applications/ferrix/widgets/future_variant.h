#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QVariant>

class FutureVariant;

// The producing side of a result that arrives later as a QVariant. Always held by a
// std::shared_ptr: every future made from it shares its ownership, so the promise lives as
// long as anyone still waits for it. Only the promise itself announces results.
class FutureVariantPromise : public QObject, public std::enable_shared_from_this<FutureVariantPromise>
{
    Q_OBJECT

public:
    ~FutureVariantPromise() override;

    // A new future, owned by the caller, that repeats every result announced from now on
    // (earlier ones are not replayed). Raises std::bad_weak_ptr when the promise is not
    // held by a shared pointer.
    FutureVariant* future();

    // The last result, if there has been one.
    const std::optional<QVariant>& result() const { return m_result; }

signals:
    void variantReady(QVariant variant, QPrivateSignal);

protected:
    FutureVariantPromise() = default;
    // Keeps the result and announces it.
    void setResult(const QVariant& variant);

private:
    std::optional<QVariant> m_result;
};

// The waiting side: it re-emits its promise's results and keeps the promise alive. Made
// without a parent; whoever receives it owns it.
class FutureVariant : public QObject
{
    Q_OBJECT

public:
    explicit FutureVariant(std::shared_ptr<FutureVariantPromise> promise);
    ~FutureVariant() override;

    const std::shared_ptr<FutureVariantPromise>& promise() const { return m_promise; }

signals:
    void variantReady(QVariant variant);

private:
    std::shared_ptr<FutureVariantPromise> m_promise;
};
