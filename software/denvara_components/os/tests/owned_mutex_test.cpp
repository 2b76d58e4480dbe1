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
