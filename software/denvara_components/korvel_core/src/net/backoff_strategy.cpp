#include "net/backoff_strategy.h"

#include <algorithm>

ExponentialBackoffWithHalfJitter::ExponentialBackoffWithHalfJitter(qint64 baseMilliseconds, int maxAttempts)
    : BackoffStrategy(maxAttempts), m_baseMilliseconds(baseMilliseconds), m_generator(std::random_device{}())
{
}

std::chrono::milliseconds ExponentialBackoffWithHalfJitter::delay(int attempt)
{
    return std::chrono::milliseconds(delayFor(m_baseMilliseconds, attempt, nextUniform()));
}

qint64 ExponentialBackoffWithHalfJitter::delayFor(qint64 baseMilliseconds, int attempt, double u)
{
    // The power is a 32-bit integer; beyond 2^30 it would overflow, so it stops growing there.
    const qint32 power = qint32(1) << std::clamp(attempt, 0, 30);
    const qint64 exponential = qint64(power) * baseMilliseconds;
    const qint64 half = exponential / 2;
    return qint64(u * double(half) + double(half));
}

double ExponentialBackoffWithHalfJitter::nextUniform()
{
    // 53 random bits: the upper 21 bits of one output below the 32 bits of the next.
    const quint64 low = quint64(m_generator()) >> 11;
    const quint64 high = quint64(m_generator());
    return double((high << 21) | low) / double(quint64(1) << 53);
}
