/*
 * Checks the playback thread and its command queue: starting and stopping, who owns a command's
 * payload, when a waiting enqueue returns, and what becomes of commands that cannot run. Commands
 * go from enqueue into the queue, are taken out in a frame's command step and end up as calls
 * recorded by a timeline. Some tests run the real thread and poll with eventually; others install
 * a launcher whose thread runs no frames, or call frame directly, to fix the order of events.
 * Recorded calls are read once the engine is stopped, when the playback thread can no longer add
 * to them.
 */
#include <algorithm>
#include <future>
#include <system_error>

#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "playback/playback_engine.h"

namespace playback_engine_thread_test {

using engine_test::eventually;
using engine_test::RecordingTimeline;

// An engine with one recording timeline in slot 3, stopped again at the end of each test.
class EngineThread : public ::testing::Test
{
protected:
    // The table owns the timeline. m_timeline is a plain view of slot 3 and holds only while that
    // slot is not replaced.
    void SetUp() override { m_timeline = static_cast<RecordingTimeline*>(m_engine.timelines().insert(3, std::make_unique<RecordingTimeline>())); }
    // Also runs after tests that have already stopped the engine or never started it, so stop has
    // to accept both.
    void TearDown() override { m_engine.stop(); }

    static PlaybackCommand startCommand(int32_t timelineId, int64_t time)
    {
        // p1 selects the timeline slot, while p0 and p2 come out as the time and fade arguments of
        // the timeline's start.
        PlaybackCommand command(PlaybackCommand::StartTimeline);
        command.p1 = timelineId;
        command.p0 = time;
        command.p2 = 0x7fffffff;
        return command;
    }

    // A look payload whose release the test can see: the look pointer itself stays null.
    static std::shared_ptr<const Look> trackedLook(std::shared_ptr<std::atomic<bool>> freed)
    {
        // A shared_ptr made with a deleter calls it when the last owner goes, even for a null
        // pointer. The flag is captured by value, so it stays alive for as long as the deleter
        // does.
        return std::shared_ptr<const Look>(static_cast<const Look*>(nullptr), [freed](const Look*) { *freed = true; });
    }

    PlaybackEngine m_engine;
    RecordingTimeline* m_timeline = nullptr;
};

TEST_F(EngineThread, RunsFramesAndExecutesQueuedCommandsInTheNextFrame)
{
    ASSERT_TRUE(m_engine.start());
    EXPECT_TRUE(m_engine.isRunning());
    EXPECT_FALSE(m_engine.isPlaybackThread());

    PlaybackCommand command = startCommand(3, 77);
    m_engine.enqueue(command, false);
    // An empty queue shows that the command was taken out, and a tick shows that a playback step
    // ran. Both are polled because they happen on the other thread.
    ASSERT_TRUE(eventually([&] { return m_engine.queuedCommandCount() == 0; }));
    ASSERT_TRUE(eventually([&] { return m_timeline->ticks.load() > 0; }));
    m_engine.stop();
    EXPECT_FALSE(m_engine.isRunning());
    ASSERT_FALSE(m_timeline->calls.empty());
    EXPECT_EQ(m_timeline->calls.front(), (RecordingTimeline::Call{"start", 77, 0x7fffffff}));
}

// The editor's Play may reach the engine before the edit that makes the timeline's playback
// is applied: the start waits for the playback and runs in the first frame that has it, and a
// release before that takes it back. Outside the editor's simulation a start of a timeline
// the engine does not have stays dropped.
TEST(EngineStartBeforeItsTimeline, AnEditorsStartWaitsForThePlaybackAndAReleaseTakesItBack)
{
    // No thread is started: execute and frame run on the test's own thread, so each step happens
    // exactly where it is written.
    PlaybackEngine engine;
    uint64_t raw = 100;
    engine.frame(raw);
    struct Row
    {
        const char* what;
        bool simulation;
        bool releasedFirst;
        bool started;
    };
    const Row rows[] = {
        {"the editor's start", true, false, true},
        {"released before its playback came", true, true, false},
        {"outside the editor", false, false, false},
    };
    int32_t id = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        engine.setTimelineSimulationMode(row.simulation);
        PlaybackCommand start(PlaybackCommand::StartTimeline);
        // Each row gets an id of its own (11, 12, 13), so a timeline or waiting start left by one
        // row cannot affect the next.
        start.p1 = ++id;
        start.p2 = 0;
        engine.execute(start);
        if (row.releasedFirst) {
            PlaybackCommand release(PlaybackCommand::ReleaseTimeline);
            release.p1 = id;
            engine.execute(release);
        }
        // A frame passes while the timeline is still missing. A waiting start has to survive it,
        // not just be tried once and dropped.
        engine.frame(raw += 2);
        auto* timeline = static_cast<engine_test::RecordingTimeline*>(
            engine.timelines().insert(id, std::make_unique<engine_test::RecordingTimeline>()));
        const auto starts = [timeline] {
            return std::count_if(timeline->calls.begin(), timeline->calls.end(),
                                 [](const engine_test::RecordingTimeline::Call& call) { return call.what == "start"; });
        };
        // The first frame that finds the playback. A start still waiting runs here.
        engine.frame(raw += 2);
        EXPECT_EQ(starts(), row.started ? 1 : 0);
        EXPECT_EQ(timeline->running, row.started);
        // One more frame shows that the waiting start was used up and does not fire again.
        engine.frame(raw += 2);
        EXPECT_EQ(starts(), row.started ? 1 : 0) << "started once";
    }
}

TEST_F(EngineThread, WaitingEnqueueReturnsAfterTwoFurtherFrames)
{
    ASSERT_TRUE(m_engine.start());
    // Read before the command is queued, so the frames counted include the whole wait. The
    // unsigned difference stays right even if the counter wraps.
    const uint32_t before = m_engine.frameCounter();
    PlaybackCommand command(PlaybackCommand::WaitForEngine);
    m_engine.enqueue(command, true);
    EXPECT_GE(m_engine.frameCounter() - before, 2u);
}

TEST_F(EngineThread, SuspendedEngineStillRunsCommandsButWaitsForNothing)
{
    // Suspended before the thread starts, so that not even a first frame can tick the timeline.
    m_engine.setSuspended(true);
    ASSERT_TRUE(m_engine.start());
    PlaybackCommand command = startCommand(3, 5);
    const uint32_t before = m_engine.frameCounter();
    m_engine.enqueue(command, true); // returns at once although it asked to wait
    // Had the call waited, at least two frames would have passed, as in the test above.
    EXPECT_LT(m_engine.frameCounter() - before, 2u);
    ASSERT_TRUE(eventually([&] { return m_engine.queuedCommandCount() == 0; }));
    m_engine.stop();
    EXPECT_EQ(m_timeline->ticks.load(), 0) << "no clock and playback step while suspended";
    ASSERT_EQ(m_timeline->calls.size(), 1u);
    EXPECT_EQ(m_timeline->calls[0].what, "start");
}

TEST_F(EngineThread, StopWakesCallersWaitingInEnqueue)
{
    // A thread that is started but runs no frames: a waiter can only be released by stop.
    std::promise<void> release;
    // A shared_future can be copied, which a plain future cannot. The launcher is held in a
    // std::function and so must be copyable, and its thread needs a copy as well.
    std::shared_future<void> released = release.get_future().share();
    // The frame loop passed in is ignored. The thread only blocks until released, so nothing takes
    // commands from the queue.
    m_engine.setThreadLauncher([released](std::function<void()>) { return std::thread([released] { released.wait(); }); });
    ASSERT_TRUE(m_engine.start());

    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        PlaybackCommand command(PlaybackCommand::WaitForEngine);
        m_engine.enqueue(command, true);
        returned = true;
    });
    // Once the command is in the queue, the waiter has got past the checks that would have let
    // enqueue return at once.
    ASSERT_TRUE(eventually([&] { return m_engine.queuedCommandCount() == 1; }));
    EXPECT_FALSE(returned.load());

    // Lets the launched thread finish before stop is called; otherwise a join inside stop would
    // have nothing to end it.
    release.set_value();
    m_engine.stop();
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(m_engine.queuedCommandCount(), 0u);
}

TEST_F(EngineThread, StopDropsQueuedCommandsUnexecutedAndFreesTheirPayloads)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    m_engine.setThreadLauncher([released](std::function<void()>) { return std::thread([released] { released.wait(); }); });
    ASSERT_TRUE(m_engine.start());

    auto freed = std::make_shared<std::atomic<bool>>(false);
    PlaybackCommand look(PlaybackCommand::PlayLook);
    look.setP0Halves(PlaybackEngine::PreviewPlaybackIndex, 0);
    look.payload = std::make_unique<PlaybackCommand::Payload>(trackedLook(freed));
    // Enqueue moves the payload out of the caller's command, so look must not be used as a source
    // of the payload afterwards.
    m_engine.enqueue(look, false);
    EXPECT_FALSE(look.ownsPayload()) << "the queue owns the payload now";
    PlaybackCommand start = startCommand(3, 1);
    m_engine.enqueue(start, false);
    EXPECT_EQ(m_engine.queuedCommandCount(), 2u);
    EXPECT_FALSE(freed->load());

    release.set_value();
    m_engine.stop();
    // No frame ever ran, so the look can only have been freed by stop clearing the queue.
    EXPECT_TRUE(freed->load());
    EXPECT_TRUE(m_timeline->calls.empty());
}

TEST_F(EngineThread, CommandsWithoutAThreadAreDroppedAndTheProducerKeepsThePayload)
{
    auto freed = std::make_shared<std::atomic<bool>>(false);
    {
        PlaybackCommand look(PlaybackCommand::PlayLook);
        look.payload = std::make_unique<PlaybackCommand::Payload>(trackedLook(freed));
        // Asks to wait, but without a thread the call returns at once, queues nothing and leaves
        // the payload with the caller. Its release then follows from the end of the scope.
        m_engine.enqueue(look, true);
        EXPECT_TRUE(look.ownsPayload());
        EXPECT_EQ(m_engine.queuedCommandCount(), 0u);
        EXPECT_FALSE(freed->load());
    }
    EXPECT_TRUE(freed->load()) << "the producer's command freed its look";
}

TEST_F(EngineThread, AFailedThreadStartIsReportedAndLeavesTheEngineStopped)
{
    // Another thread's command that reaches the queue while the start is under way.
    auto freed = std::make_shared<std::atomic<bool>>(false);
    m_engine.setThreadLauncher([this, freed](std::function<void()>) -> std::thread {
        PlaybackCommand look(PlaybackCommand::PlayLook);
        look.payload = std::make_unique<PlaybackCommand::Payload>(trackedLook(freed));
        // The wait flag has to be false: this runs inside start, so a wait here would hold up the
        // very call that could end it.
        m_engine.enqueue(look, false);
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_engine.start());
    const std::string report = testing::internal::GetCapturedStderr();
    // 11 is EAGAIN on Linux, the system value behind resource_unavailable_try_again.
    EXPECT_NE(report.find("Couldn't create thread, error 11"), std::string::npos) << report;
    EXPECT_FALSE(m_engine.isRunning());
    EXPECT_EQ(m_engine.queuedCommandCount(), 0u) << "nothing stays queued for a thread that does not exist";
    EXPECT_TRUE(freed->load());

    PlaybackCommand command = startCommand(3, 1);
    m_engine.enqueue(command, true); // returns at once: nothing to wait for
    EXPECT_EQ(m_engine.queuedCommandCount(), 0u);

    // The engine can be started once the system allows it.
    m_engine.setThreadLauncher(nullptr);
    // With the launcher cleared the engine creates its own thread again. The failed attempt must
    // leave nothing behind that makes this start fail; TearDown stops the engine.
    EXPECT_TRUE(m_engine.start());
    EXPECT_TRUE(m_engine.isRunning());
}

TEST_F(EngineThread, StartingARunningEngineIsAFatalError)
{
#if KORVEL_DEBUG_CHECKS
    // This style runs the test binary anew for the child process instead of going on from a plain
    // fork, which is unreliable once a process has several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The engine is built inside the statement, so the trap ends only the child process. Its
    // thread returns at once, but the engine counts as running until stop, so the second start
    // meets the check.
    EXPECT_DEATH(
        {
            PlaybackEngine engine;
            engine.setThreadLauncher([](std::function<void()>) { return std::thread([] {}); });
            engine.start();
            engine.start();
        },
        "Trap: 'isRunning\\(\\)' is TRUE");
#else
    GTEST_SKIP() << "checks are off in this build";
#endif
}

TEST_F(EngineThread, ThePlaybackThreadNeverWaitsForItself)
{
    // A trigger action on the playback thread that queues with the wait flag: no deadlock.
    engine_test::CallbackTriggers triggers;
    std::atomic<int> queued{0};
    triggers.onTick = [&] {
        // onTick is called in every playback step, so without this guard each frame would queue
        // another start.
        if (queued.load() == 0) {
            PlaybackCommand command = startCommand(3, 9);
            m_engine.enqueue(command, true); // the playback thread never waits for itself
            ++queued;
        }
    };
    m_engine.setTriggerManager(&triggers);
    ASSERT_TRUE(m_engine.start());
    ASSERT_TRUE(eventually([&] { return queued.load() == 1 && m_engine.queuedCommandCount() == 0; }));
    m_engine.stop();
    // The triggers are local while the engine belongs to the fixture and outlives them. The
    // pointer is cleared only after stop, when no frame can still be using it.
    m_engine.setTriggerManager(nullptr);
    ASSERT_FALSE(m_timeline->calls.empty());
    EXPECT_EQ(m_timeline->calls[0].time, 9);
}

// A timeline whose start queues another command, as an operation reached from a command
// may do on the playback thread.
class QueueingTimeline : public RecordingTimeline
{
public:
    explicit QueueingTimeline(PlaybackEngine& engine) : m_engine(engine) {}
    void start(int64_t time, int32_t fade) override
    {
        // Records this start first, then queues a second one for slot 3 with the time raised by
        // one, so the two can be told apart.
        RecordingTimeline::start(time, fade);
        PlaybackCommand next(PlaybackCommand::StartTimeline);
        next.p1 = 3;
        next.p0 = time + 1;
        // Runs on the playback thread, so the wait flag has no effect here. Waiting for further
        // frames would block the thread that has to produce them.
        m_engine.enqueue(next, true);
    }

private:
    PlaybackEngine& m_engine;
};

TEST_F(EngineThread, ACommandQueuedFromACommandRunsInTheSameStep)
{
    m_engine.timelines().insert(4, std::make_unique<QueueingTimeline>(m_engine));
    ASSERT_TRUE(m_engine.start());
    PlaybackCommand command = startCommand(4, 20);
    // Waiting matters here: with a plain enqueue, stop could drop the command before any frame had
    // run it.
    m_engine.enqueue(command, true);
    m_engine.stop();
    ASSERT_EQ(m_timeline->calls.size(), 1u);
    // The start at 20 went to slot 4, which queued the one at 21 for slot 3, the timeline looked
    // at here.
    EXPECT_EQ(m_timeline->calls[0].time, 21);
}

TEST_F(EngineThread, TheFirstFrameAfterALoadSendsNoOutput)
{
    auto* drivers = static_cast<engine_test::FixedLevelDrivers*>(
        m_engine.driverSets().insert(2, std::make_unique<engine_test::FixedLevelDrivers>(2, 5, std::vector<uint8_t>{1})));
    m_engine.loadProject(QStringLiteral("/tmp/project"), false);
    EXPECT_EQ(m_engine.frameArrayFolder(), QStringLiteral("/tmp/project/framearrays/"));
    EXPECT_TRUE(m_engine.suspended());
    // Loading leaves the engine suspended, and a suspended frame skips the playback step, so the
    // skipped flush could not be told from a skipped step without this.
    m_engine.setSuspended(false);
    m_engine.frame(10);
    EXPECT_EQ(drivers->flushes, 0);
    // The skip lasts for one frame only: the second frame after the load sends output again.
    m_engine.frame(16);
    EXPECT_EQ(drivers->flushes, 1);
    // The same one-time skip, asked for directly: the count stays at 1 after the next frame.
    m_engine.setSkipNextFlush();
    m_engine.frame(22);
    EXPECT_EQ(drivers->flushes, 1);
}

} // namespace playback_engine_thread_test
