#pragma once

#include <chrono>
#include <cstdint>
#include <random>

// How long to wait before each retry, and how many retries follow the first sending.
class BackoffStrategy
{
public:
    explicit BackoffStrategy(int maxAttempts) : m_maxAttempts(maxAttempts) {}
    virtual ~BackoffStrategy() = default;

    int maxAttempts() const { return m_maxAttempts; }
    // The wait before retry number attempt (counting from 0).
    virtual std::chrono::milliseconds delay(int attempt) = 0;

private:
    int m_maxAttempts;
};

// Exponential back-off with half jitter: retry n waits at least half of 2^n times the base
// and less than all of it.
class ExponentialBackoffWithHalfJitter : public BackoffStrategy
{
public:
    ExponentialBackoffWithHalfJitter(qint64 baseMilliseconds, int maxAttempts);

    std::chrono::milliseconds delay(int attempt) override;

    // The delay for a given uniform number u in [0, 1).
    static qint64 delayFor(qint64 baseMilliseconds, int attempt, double u);

private:
    double nextUniform();

    qint64 m_baseMilliseconds;
    std::mt19937 m_generator;
};
