/*
 * Checks a Thread from its owner's side and from inside the function it runs. The helpers that
 * report back do so through the user data pointer, which leads to a local of the test. That local
 * must outlive the thread, so it is declared before the Thread that uses it.
 */
#include "os/thread.h"

#include <condition_variable>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <sys/resource.h>

#include "os/clock.h"

namespace thread_test {

// Holds the thread function until the test opens it.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    uint32_t seenThreadId = 0;
    int calls = 0;

    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

    static void waitUntilOpen(void* userData)
    {
        auto* gate = static_cast<Gate*>(userData);
        std::unique_lock lock(gate->mutex);
        gate->seenThreadId = currentThreadId();
        // The wait gives up the mutex so that release() can take it; if release() came first, the
        // predicate is already true and no notification is needed.
        gate->changed.wait(lock, [gate] { return gate->open; });
        ++gate->calls;
    }
};

void throwRuntimeError(void*)
{
    throw std::runtime_error("scan failed");
}

void throwInt(void*)
{
    throw 42;
}

// On Linux, who = 0 reads the nice value of the calling thread, not of the whole process.
void recordNice(void* userData)
{
    *static_cast<int*>(userData) = ::getpriority(PRIO_PROCESS, 0);
}

void sleepThenSet(void* userData)
{
    sleepMs(50);
    static_cast<std::atomic<bool>*>(userData)->store(true);
}

void returnAtOnce(void*) {}

} // namespace thread_test

TEST(Thread, RunsTheFunctionWithItsUserDataUntilJoined)
{
    thread_test::Gate gate;
    Thread thread;
    thread.start(&thread_test::Gate::waitUntilOpen, &gate, "playback");

    const uint32_t id = thread.threadId();
    EXPECT_NE(id, 0u) << "the id is known as soon as start() returns";
    EXPECT_NE(id, currentThreadId());
    EXPECT_EQ(thread.name(), "playback");
    EXPECT_TRUE(thread.isRunning());

    gate.release();
    thread.join();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.threadId(), 0u);
    EXPECT_EQ(gate.calls, 1);
    // Read without the mutex, since the join has ordered the thread's writes before this.
    EXPECT_EQ(gate.seenThreadId, id);
}

TEST(Thread, EndsRunningWhenTheFunctionReturnsEvenBeforeTheJoin)
{
    Thread thread;
    thread.start(&thread_test::returnAtOnce, nullptr, "Thread");
    // The moment of the end is unknown, so this polls, for 5000 sleeps of 1 ms at most.
    for (int i = 0; i < 5000 && thread.isRunning(); ++i)
        sleepMs(1);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_NE(thread.threadId(), 0u) << "the id stays until the join";
    thread.join();
}

TEST(Thread, AnEscapingExceptionEndsTheThreadWithItsNameInTheDebugOutput)
{
    struct Case
    {
        Thread::Function function;
        const char* name;
    };
    // The int does not derive from std::exception, so a handler for that type alone would miss the
    // second case.
    for (const Case& c : {Case{&thread_test::throwRuntimeError, "scan"}, Case{&thread_test::throwInt, "playback"}}) {
        testing::internal::CaptureStderr();
        Thread thread;
        thread.start(c.function, nullptr, c.name);
        thread.join();
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_THAT(output, testing::HasSubstr(std::string("Thread ") + c.name + " exited due to uncaught exception\n"));
        EXPECT_FALSE(thread.isRunning());
        EXPECT_EQ(thread.threadId(), 0u);
    }
}

TEST(Thread, JoinWithoutAThreadDoesNothing)
{
    Thread thread;
    thread.join();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.threadId(), 0u);
}

TEST(Thread, TheOwnerDeletingTheRecordWaitsForTheThread)
{
    std::atomic<bool> finished{false};
    auto thread = std::make_unique<Thread>();
    thread->start(&thread_test::sleepThenSet, &finished, "Thread");
    // Without a wait in the destructor, the flag would most likely still be false, as the function
    // sleeps 50 ms first.
    thread.reset();
    EXPECT_TRUE(finished.load());
}

TEST(Thread, ALowerPriorityIsInPlaceBeforeTheFunctionRuns)
{
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells a failure.
    errno = 0;
    const int ownNice = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    struct Case
    {
        int priority;
        int niceIncrease;
    };
    for (const Case& c : {Case{3, 0}, Case{2, 5}, Case{1, 10}}) {
        // Outside the nice range of -20 to 19, so a function that never ran cannot pass.
        int seenNice = -100;
        Thread thread;
        thread.start(&thread_test::recordNice, &seenNice, "Thread", c.priority);
        thread.join();
        // The kernel caps nice at 19: from an own value of 12, priority 1 gives 19, not 22.
        EXPECT_EQ(seenNice, std::min(ownNice + c.niceIncrease, 19)) << "priority " << c.priority;
    }
}

TEST(Thread, EveryThreadHasItsOwnId)
{
    thread_test::Gate first;
    thread_test::Gate second;
    Thread a;
    Thread b;
    a.start(&thread_test::Gate::waitUntilOpen, &first, "a");
    b.start(&thread_test::Gate::waitUntilOpen, &second, "b");
    // Both gates are still closed, so both threads are alive and neither id can be a reused one.
    EXPECT_NE(a.threadId(), b.threadId());
    EXPECT_NE(a.threadId(), currentThreadId());
    first.release();
    second.release();
}
