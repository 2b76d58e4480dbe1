/*
 * Carries a result that arrives later from a promise to its futures by signal: setResult stores
 * the value before it emits, so a slot that reads result() finds the value being announced.
 */
#include "widgets/future_variant.h"

FutureVariantPromise::~FutureVariantPromise() = default;

FutureVariant* FutureVariantPromise::future()
{
    // shared_from_this raises std::bad_weak_ptr for a promise no shared pointer holds.
    return new FutureVariant(shared_from_this());
}

void FutureVariantPromise::setResult(const QVariant& variant)
{
    if (m_result)
        *m_result = variant;
    else
        m_result.emplace(variant);
    emit variantReady(*m_result, QPrivateSignal());
}

FutureVariant::FutureVariant(std::shared_ptr<FutureVariantPromise> promise) : m_promise(std::move(promise))
{
    connect(m_promise.get(), &FutureVariantPromise::variantReady, this, &FutureVariant::variantReady);
}

FutureVariant::~FutureVariant() = default;
