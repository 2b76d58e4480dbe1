// A function started on a thread pool whose thread is idle, waiting for more work, must see
// everything its starter wrote before starting it. The pool wakes that thread under a mutex
// of Qt's own; the thread sanitizer's build reports a race here if that hand-over is not
// made visible to it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <numeric>
#include <vector>

#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtTest/QTest>

namespace thread_pool_handover_test {

TEST(ThreadPoolHandOver, AFunctionStartedOnAnIdlePoolThreadSeesWhatItsStarterWrote)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);

    std::mutex mutex;
    std::condition_variable reported;
    std::vector<QThread*> threads;
    int sum = 0;

    pool.start([&] {
        const std::lock_guard lock(mutex);
        threads.push_back(QThread::currentThread());
        reported.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(reported.wait_for(lock, std::chrono::seconds(60), [&] { return threads.size() == 1; }));
    }
    // Wait until the pool's only thread is back waiting for work, so that the next function
    // is handed to it rather than to a new thread.
    ASSERT_TRUE(QTest::qWaitFor([&pool] { return pool.activeThreadCount() == 0; }, 60000));

    // Written by the starter only, before the start; read by the pool thread only.
    const std::vector<int> values{3, 5, 7, 11};
    pool.start([&mutex, &reported, &threads, &sum, values] {
        const int total = std::accumulate(values.begin(), values.end(), 0);
        const std::lock_guard lock(mutex);
        threads.push_back(QThread::currentThread());
        sum = total;
        reported.notify_all();
    });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(reported.wait_for(lock, std::chrono::seconds(60), [&] { return threads.size() == 2; }));
    EXPECT_EQ(sum, 26);
    EXPECT_EQ(threads[1], threads[0]) << "the idle thread ran the second function";
    lock.unlock();
    pool.waitForDone();
}

} // namespace thread_pool_handover_test
