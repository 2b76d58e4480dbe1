#include "core/event_wait.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>

namespace event_wait_test {

TEST(ProcessEventsUntil, ADoneConditionReturnsAtOnceAndRunsNoEvent)
{
    QObject receiver;
    bool ran = false;
    QMetaObject::invokeMethod(&receiver, [&] { ran = true; }, Qt::QueuedConnection);
    int looks = 0;
    processEventsUntil([&] {
        ++looks;
        return true;
    });
    EXPECT_EQ(looks, 1);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

// The wait sleeps between events: while another thread has not yet posted the event that
// ends it, the condition is looked at only as events come, not over and over. The wake
// timer is set far beyond the test, so only the posted event can end the wait.
TEST(ProcessEventsUntil, TheThreadSleepsUntilAnEventEndsTheWait)
{
    QObject receiver;
    std::mutex mutex;
    std::condition_variable looked;
    bool firstLook = false;
    bool done = false;
    std::atomic<int> looks = 0;
    // What earlier tests left queued (a change of the default locale posts one) would
    // wake the wait once more: the count is of this test's events alone.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    std::thread poster([&] {
        {
            std::unique_lock lock(mutex);
            looked.wait(lock, [&] { return firstLook; });
        }
        QMetaObject::invokeMethod(&receiver, [&] { done = true; }, Qt::QueuedConnection);
    });
    processEventsUntil(
        [&] {
            if (++looks == 1) {
                std::lock_guard lock(mutex);
                firstLook = true;
                looked.notify_one();
            }
            return done;
        },
        24 * 60 * 60 * 1000);
    poster.join();
    EXPECT_TRUE(done);
    // Once before the wait and once after the event (a spinning wait looks thousands of
    // times while the other thread starts).
    EXPECT_LE(looks.load(), 3);
}

} // namespace event_wait_test
