/*
 * Checks a lock counter whose hooks run only when the count leaves 0 and when it returns to 0.
 * BusyGuard counts the hook calls, and ScopeLockableLocker pairs lock() with release() over a
 * scope.
 */
#include "os/scope_lockable.h"

#include <gtest/gtest.h>

namespace scope_lockable_test {

class BusyGuard : public ScopeLockable
{
public:
    int firstLocks = 0;
    int lastUnlocks = 0;

protected:
    void onFirstLock() override { ++firstLocks; }
    uint32_t onLastUnlock() override
    {
        ++lastUnlocks;
        // A value that no lock count here reaches, so a 77 from release() can only come from this
        // hook.
        return 77;
    }
};

} // namespace scope_lockable_test

TEST(ScopeLockable, HooksRunOnTheFirstLockAndTheLastRelease)
{
    scope_lockable_test::BusyGuard guard;
    EXPECT_EQ(guard.lock(), 1u);
    EXPECT_EQ(guard.lock(), 2u);
    EXPECT_EQ(guard.firstLocks, 1);
    EXPECT_TRUE(guard.isLocked());

    EXPECT_EQ(guard.release(), 1u) << "the new count while still locked";
    EXPECT_EQ(guard.lastUnlocks, 0);
    EXPECT_EQ(guard.release(), 77u) << "the hook's result at the last release";
    EXPECT_EQ(guard.lastUnlocks, 1);
    EXPECT_EQ(guard.lockCount(), 0u);
}

TEST(ScopeLockable, ReleaseWhenUnlockedDoesNothing)
{
    scope_lockable_test::BusyGuard guard;
    // An unmatched release must neither run the hook nor take the count below 0.
    EXPECT_EQ(guard.release(), 0u);
    EXPECT_EQ(guard.lastUnlocks, 0);
    EXPECT_EQ(guard.lockCount(), 0u);

    ScopeLockable plain;
    plain.lock();
    EXPECT_EQ(plain.release(), 0u) << "the default last-unlock hook gives 0";
}

TEST(ScopeLockable, LockerHoldsForItsScope)
{
    scope_lockable_test::BusyGuard guard;
    {
        ScopeLockableLocker outer(guard);
        {
            ScopeLockableLocker inner(guard);
            EXPECT_EQ(guard.lockCount(), 2u);
        }
        // The inner locker only took the count from 2 to 1.
        EXPECT_EQ(guard.lastUnlocks, 0);
    }
    EXPECT_EQ(guard.firstLocks, 1);
    EXPECT_EQ(guard.lastUnlocks, 1);
    EXPECT_FALSE(guard.isLocked());
}
