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

    // The recursion is counted here rather than by a recursive mutex: a thread that holds
    // the lock already takes it again with no atomic operation, and a first lock is the
    // plain mutex's one atomic step instead of the recursive mutex's longer path, which an
    // edit of thousands of database objects paid twice per object.
    void lock()
    {
        const uint32_t self = currentThreadId();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return;
        }
        m_mutex.lock();
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }

    bool tryLock()
    {
        const uint32_t self = currentThreadId();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return true;
        }
        if (!m_mutex.try_lock())
            return false;
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
        return true;
    }

    // The last unlock clears the owner first, then unlocks. A nested unlock keeps the
    // owner: the thread still holds the mutex, and "do I hold it?" must go on answering yes.
    void unlock()
    {
        if (--m_depth == 0) {
            m_owner.store(0, std::memory_order_relaxed);
            m_mutex.unlock();
        }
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
    std::mutex m_mutex;
    // Only the holding thread stores its own id here, and clears it before it lets go, so
    // a thread that reads its own id holds the lock; any other thread reads another value.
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
