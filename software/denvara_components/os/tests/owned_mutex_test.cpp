/*
 * Checks that OwnedMutex nests for its holder and reports who holds it: owner() is 0 while it is
 * free, and depth() counts the takes not yet undone. Other threads probe it with tryLock(), which
 * returns at once.
 */
#include "os/owned_mutex.h"

#include <gtest/gtest.h>
#include <thread>

TEST(OwnedMutex, OwnerFollowsTheHoldingThreadThroughRecursion)
{
    OwnedMutex mutex;
    EXPECT_EQ(mutex.owner(), 0u);
    mutex.lock();
    EXPECT_TRUE(mutex.isHeldByCurrentThread());
    mutex.lock();
    mutex.unlock();
    EXPECT_TRUE(mutex.isHeldByCurrentThread()) << "a nested unlock must not clear the owner";
    std::thread other([&] { EXPECT_FALSE(mutex.isHeldByCurrentThread()); EXPECT_FALSE(mutex.tryLock()); });
    other.join();
    mutex.unlock();
    EXPECT_EQ(mutex.owner(), 0u);
}

TEST(OwnedMutex, HolderTakesItAgainByTryLockAndOnlyTheLastUnlockFreesIt)
{
    OwnedMutex mutex;
    ASSERT_TRUE(mutex.tryLock());
    ASSERT_TRUE(mutex.tryLock()) << "the holder's second take nests instead of failing";
    EXPECT_EQ(mutex.depth(), 2u);
    mutex.unlock();
    EXPECT_EQ(mutex.depth(), 1u);
    // Starts as true, so the check passes only if the thread really wrote its refusal.
    bool takenWhileHeld = true;
    std::thread([&] { takenWhileHeld = mutex.tryLock(); }).join();
    EXPECT_FALSE(takenWhileHeld);
    mutex.unlock();
    EXPECT_EQ(mutex.owner(), 0u);
    bool takenOnceFree = false;
    uint32_t depthThere = 0;
    std::thread([&] {
        takenOnceFree = mutex.tryLock();
        depthThere = mutex.depth();
        // The thread that took the mutex must also release it, or owner() would not be 0 after the
        // join.
        if (takenOnceFree)
            mutex.unlock();
    }).join();
    EXPECT_TRUE(takenOnceFree);
    EXPECT_EQ(depthThere, 1u);
    EXPECT_EQ(mutex.owner(), 0u);
}
