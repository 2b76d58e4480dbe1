#pragma once

#include <cstdint>

// Re-entrancy guard with hooks: the first lock and the last release call
// overridable hooks (the application shows and clears its busy state there),
// and callers that find it locked may refuse to start. Not thread-safe: used on
// the GUI thread only.
class ScopeLockable
{
public:
    ScopeLockable() = default;
    virtual ~ScopeLockable() = default;
    ScopeLockable(const ScopeLockable&) = delete;
    ScopeLockable& operator=(const ScopeLockable&) = delete;

    // Raises the count; calls onFirstLock() when it becomes 1. Returns the new count.
    uint32_t lock()
    {
        if (++m_lockCount == 1)
            onFirstLock();
        return m_lockCount;
    }

    // Lowers the count. Returns onLastUnlock()'s result when it reaches 0, the
    // new count otherwise; at 0 already it does nothing and returns 0.
    uint32_t release()
    {
        if (m_lockCount == 0)
            return 0;
        if (--m_lockCount == 0)
            return onLastUnlock();
        return m_lockCount;
    }

    uint32_t lockCount() const { return m_lockCount; }
    bool isLocked() const { return m_lockCount != 0; }

protected:
    virtual void onFirstLock() {}
    virtual uint32_t onLastUnlock() { return 0; }

private:
    uint32_t m_lockCount = 0;
};

// Holds a ScopeLockable locked for the life of a scope.
class ScopeLockableLocker
{
public:
    explicit ScopeLockableLocker(ScopeLockable& lockable) : m_lockable(lockable) { m_lockable.lock(); }
    ~ScopeLockableLocker() { m_lockable.release(); }
    ScopeLockableLocker(const ScopeLockableLocker&) = delete;
    ScopeLockableLocker& operator=(const ScopeLockableLocker&) = delete;

private:
    ScopeLockable& m_lockable;
};
