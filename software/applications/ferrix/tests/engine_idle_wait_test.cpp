/*
 * Checks when runWhenEngineIdle calls its function: later from the event loop if TimelineBuilder
 * is idle, after the work is done if it is busy, and not at all once the context object is gone.
 * The fixture installs a cue function that blocks its worker until release(), so a test decides
 * how long the builder stays busy. Progress is measured by counting busy checks, not by sleeping.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "commands/engine_idle_wait.h"
#include "framebuilding/frame_array_files.h"
#include "framebuilding/timeline_builder.h"
#include "programming/timeline.h"
#include "scratch_project_database.h"

namespace engine_idle_wait_test {
namespace {

// A builder whose cue builds stay running until the test lets them go.
class EngineIdleWaitTest : public ::testing::Test
{
    // Declared first, so it is created before the other members and destroyed after them.
    ScratchProjectDatabase m_database;

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        TimelineBuilder::setCueFunctions(
            [this](const Timeline&, int32_t) {
                // The flag changes under the mutex, so startHeldBuild cannot miss it. Once m_hold
                // is false, later builds pass straight through.
                std::unique_lock lock(m_mutex);
                m_running = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return !m_hold; });
            },
            {});
        TimelineBuilder::initialise(m_folder.path());
    }

    void TearDown() override
    {
        // Frees a worker that a failed test may have left blocked, before the builder shuts down.
        // The cue function captures this fixture, so it is removed as well.
        release();
        TimelineBuilder::shutdown();
        TimelineBuilder::setCueFunctions({}, {});
        FrameArrayFiles::closeAll();
    }

    // Queues a cue build of a new timeline and waits until a worker is inside it.
    void startHeldBuild()
    {
        uint32_t id = 0;
        {
            Archive::EditContext context;
            auto timeline = Archive::create<Timeline>();
            timeline->setLength(10000);
            id = uint32_t(timeline->objectId());
            // The build is queued by id alone, so the timeline must be committed first.
            context.commit();
        }
        TimelineBuilder::Operations ops{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 10)};
        TimelineBuilder::queueBuild(id, ops);
        std::unique_lock lock(m_mutex);
        ASSERT_TRUE(m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_running; }));
    }

    // Returns once a wait queued now has run: every wait queued before it on an idle
    // builder has had its turn by then.
    static void settle()
    {
        bool settled = false;
        runWhenEngineIdle(nullptr, [&] { settled = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, 10000));
    }

    // Returns once the pending waits have found the builder busy `count` more times.
    static void pollBusy(uint64_t count)
    {
        // With 5 checks so far and a count of 3, this returns at 8 or more; testing for equality
        // could miss the value between two looks.
        const uint64_t target = engineIdleBusyChecks() + count;
        ASSERT_TRUE(QTest::qWaitFor([&] { return engineIdleBusyChecks() >= target; }, 10000));
    }

    void release()
    {
        std::lock_guard lock(m_mutex);
        m_hold = false;
        m_changed.notify_all();
    }

    QTemporaryDir m_folder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_hold = true;
    bool m_running = false;
};

TEST_F(EngineIdleWaitTest, AnIdleBuilderStillRunsTheFunctionFromTheEventLoop)
{
    int runs = 0;
    runWhenEngineIdle(nullptr, [&] { ++runs; });
    EXPECT_EQ(runs, 0) << "never inside the caller";
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 5000));
    settle();
    EXPECT_EQ(runs, 1) << "once";
}

TEST_F(EngineIdleWaitTest, ABusyBuilderDefersTheFunctionUntilItsWorkIsDone)
{
    startHeldBuild();
    int runs = 0;
    runWhenEngineIdle(nullptr, [&] {
        // Checked inside the callback, because only there does it show the builder's state at the
        // moment of the call.
        EXPECT_EQ(TimelineBuilder::pendingCount(), 0u);
        ++runs;
    });
    pollBusy(3);
    EXPECT_EQ(runs, 0) << "the build is still running";
    release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 10000));
}

TEST_F(EngineIdleWaitTest, DestroyingTheContextDropsThePendingWait)
{
    startHeldBuild();
    int runs = 0;
    auto context = std::make_unique<QObject>();
    runWhenEngineIdle(context.get(), [&] { ++runs; });
    pollBusy(2);
    // Destroyed while the build is still held, so the builder cannot have become idle while the
    // context lived. The final settle() then separates a dropped call from a late one.
    context.reset();
    release();
    EXPECT_TRUE(QTest::qWaitFor([] { return TimelineBuilder::pendingCount() == 0; }, 10000));
    settle();
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace engine_idle_wait_test
