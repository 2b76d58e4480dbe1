#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "os/thread.h"

// A recursive mutex that records the OS id of the thread holding it, so a thread
// can ask whether it already holds the lock (the object database relies on this).
class OwnedMutex
{
public:
    OwnedMutex() = default;
    OwnedMutex(const OwnedMutex&) = delete;
    OwnedMutex& operator=(const OwnedMutex&) = delete;

    void lock()
    {
        m_mutex.lock();
        enter();
    }

    bool tryLock()
    {
        if (!m_mutex.try_lock())
            return false;
        enter();
        return true;
    }

    // Clears the owner first, then unlocks. A nested unlock keeps the owner: the
    // thread still holds the mutex, and "do I hold it?" must go on answering yes.
    void unlock()
    {
        if (--m_depth == 0)
            m_owner.store(0, std::memory_order_relaxed);
        m_mutex.unlock();
    }

    // Names of the standard Lockable requirements, for std::lock_guard and friends.
    bool try_lock() { return tryLock(); }

    uint32_t owner() const { return m_owner.load(std::memory_order_relaxed); }
    // A free mutex (the common answer, asked on every database edit) needs no thread id.
    bool isHeldByCurrentThread() const
    {
        const uint32_t holder = owner();
        return holder != 0 && holder == currentThreadId();
    }

    // Recursion depth of the holding thread; 0 when free.
    uint32_t depth() const { return isHeldByCurrentThread() ? m_depth : 0; }

private:
    void enter()
    {
        if (m_depth++ == 0)
            m_owner.store(currentThreadId(), std::memory_order_relaxed);
    }

    std::recursive_mutex m_mutex;
    std::atomic<uint32_t> m_owner{0};
    uint32_t m_depth = 0; // written only by the holder
};

// Scope locker: locks on construction, unlocks on destruction.
class OwnedMutexLocker
{
public:
    explicit OwnedMutexLocker(OwnedMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~OwnedMutexLocker() { m_mutex.unlock(); }
    OwnedMutexLocker(const OwnedMutexLocker&) = delete;
    OwnedMutexLocker& operator=(const OwnedMutexLocker&) = delete;

private:
    OwnedMutex& m_mutex;
};
