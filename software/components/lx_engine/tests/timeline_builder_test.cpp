/*
 * Checks how timeline builds are queued, run by worker threads, cancelled and cleaned up after.
 * The first tests drive BuildQueue directly, without threads. The later ones run the static
 * TimelineBuilder with recording functions in place of the real build steps, so that a test can
 * read which steps ran and can hold a worker in the middle of one. Archive edits have to be
 * committed before a build is queued, because the workers look the timeline up by its id. Waiting
 * in the test thread runs the event loop, which several tests use to act during a wait.
 */
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "core/progress_handler.h"
#include "framebuilding/frame_array_files.h"
#include "framebuilding/timeline_builder.h"
#include "output/frame_array.h"
#include "programming/timeline.h"
#include "scratch_project_database.h"

namespace {

// --- The queue alone -------------------------------------------------------------------

TEST(BuildQueueTest, SameOperationTwiceLeavesOneAtTheEnd)
{
    BuildQueue queue;
    const uint32_t key = BuildQueue::key(3, BuildQueue::TIMELINE);
    // The result is true when the key is new to the queue and false when it already has an entry.
    // The third call repeats the first operation, so 100 leaves its place at the front and goes
    // behind 200.
    EXPECT_TRUE(queue.enqueue(key, {1, 100, 0}));
    EXPECT_FALSE(queue.enqueue(key, {1, 200, 0}));
    EXPECT_FALSE(queue.enqueue(key, {1, 100, 0}));
    const auto& ops = queue.entries().at(key).operations;
    EXPECT_EQ(std::vector<BuildOperation>(ops.begin(), ops.end()),
              (std::vector<BuildOperation>{{1, 200, 0}, {1, 100, 0}}));
}

TEST(BuildQueueTest, RunningOperationQueuedAgainIsCancelled)
{
    BuildQueue queue;
    const uint32_t key = BuildQueue::key(9, BuildQueue::FRAME_ARRAY);
    queue.enqueue(key, {1, 4, 7});
    auto* taken = queue.takeNext();
    ASSERT_TRUE(taken);
    // The first {1, 4, 7} is already running, so it cannot simply be moved to the end. It is
    // flagged as cancelled, and the repeat is queued behind it, which makes two operations.
    queue.enqueue(key, {1, 4, 7});
    const BuildQueueEntry& entry = queue.entries().at(key);
    EXPECT_TRUE(entry.cancel->load());
    EXPECT_EQ(entry.operations.size(), 2u);

    // The cancelled rebuild's filter follow-up is not queued; the new rebuild runs next.
    const BuildOperation filter{2, 4, 7};
    // Finishing removes the running operation from the front. True means that the key has more
    // work: the entry stays taken, and its cancel flag is cleared so that the next operation does
    // not start out cancelled.
    EXPECT_TRUE(queue.finishOperation(key, &filter));
    EXPECT_FALSE(entry.cancel->load());
    EXPECT_EQ(std::vector<BuildOperation>(entry.operations.begin(), entry.operations.end()),
              (std::vector<BuildOperation>{{1, 4, 7}}));
    EXPECT_TRUE(entry.taken);
    // Nothing is left for the key now, so its entry leaves the queue. The reference held in entry
    // must not be used after this call.
    EXPECT_FALSE(queue.finishOperation(key, nullptr));
    EXPECT_TRUE(queue.empty());
}

TEST(BuildQueueTest, NewRebuildDropsPendingRebuildAndItsFilter)
{
    BuildQueue queue;
    const uint32_t key = BuildQueue::key(9, BuildQueue::FRAME_ARRAY);
    queue.enqueue(key, {1, 4, 7});
    queue.enqueue(key, {2, 4, 7});
    queue.enqueue(key, {2, 4, 8});
    // A rebuild of element 7 makes both the waiting rebuild and the waiting filter of element 7
    // pointless, so these two go. The filter of element 8 is a different piece of work and keeps
    // its place ahead of the new rebuild.
    queue.enqueue(key, {1, 4, 7});
    const auto& ops = queue.entries().at(key).operations;
    EXPECT_EQ(std::vector<BuildOperation>(ops.begin(), ops.end()),
              (std::vector<BuildOperation>{{2, 4, 8}, {1, 4, 7}}));
}

TEST(BuildQueueTest, DropPendingKeepsOnlyRunningOperations)
{
    BuildQueue queue;
    const uint32_t running = BuildQueue::key(1, BuildQueue::TIMELINE);
    const uint32_t waiting = BuildQueue::key(2, BuildQueue::TIMELINE);
    queue.enqueue(running, {1, 0, 0});
    queue.enqueue(running, {1, 10, 0});
    queue.takeNext();
    queue.enqueue(waiting, {1, 0, 0});
    // Of the key that was taken, the operation at 0 is running and stays, while the one at 10 is
    // dropped. The other key was not taken, so its whole entry goes. The running operation is told
    // to cancel as well.
    queue.dropPending();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.entries().at(running).operations.size(), 1u);
    EXPECT_TRUE(queue.entries().at(running).cancel->load());
}

// --- The builder with its workers ------------------------------------------------------

struct Recorder
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> calls;
    std::vector<QThread::Priority> priorities;
    bool hold = false;
    int held = 0;

    void add(const std::string& call)
    {
        std::unique_lock lock(mutex);
        calls.push_back(call);
        priorities.push_back(QThread::currentThread()->priority());
        // The count goes up and is announced before the wait, so that waitForHeld() can see a
        // worker that is about to block. The wait gives up the mutex, which lets other workers log
        // their calls and release() clear the flag.
        ++held;
        changed.notify_all();
        changed.wait(lock, [this] { return !hold; });
        --held;
    }
    void release()
    {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }
    // Waits until count calls are inside add() at the same time. It gives up after ten seconds and
    // returns false, so a build that does not start fails the test and does not hang it.
    bool waitForHeld(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return held >= count; });
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard lock(mutex);
        return calls;
    }
};

// Runs the builder on a scratch database and a temporary folder. The builder's state is static and
// so outlives one test, which is why SetUp installs its functions and TearDown takes them out
// again.
class TimelineBuilderTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The functions keep this plain pointer into the fixture, and the workers call them. They
        // are installed before initialise(), so that no worker can meet an empty function.
        Recorder* recorder = &m_recorder;
        TimelineBuilder::setCueFunctions(
            [recorder](const Timeline& t, int32_t time) {
                recorder->add("cue " + std::to_string(t.objectId()) + " " + std::to_string(time));
            },
            [recorder](const Timeline& t, int32_t time) {
                recorder->add("distribute " + std::to_string(t.objectId()) + " " + std::to_string(time));
            });
        // 219 is the kind that addTimeline() gives its element, which ties that element's frame
        // array rebuild to this function.
        TimelineBuilder::setFrameArrayRebuild(219, [recorder](const Timeline& t, uint32_t element, const std::atomic<bool>*) {
            recorder->add("rebuild " + std::to_string(t.objectId()) + " " + std::to_string(element));
            return 1;
        });
        TimelineBuilder::setFilterFunction(
            [recorder](const Timeline& t, uint32_t element, bool renew, const std::atomic<bool>*) {
                recorder->add("filter " + std::to_string(t.objectId()) + " " + std::to_string(element)
                              + (renew ? " renew" : ""));
            });
        TimelineBuilder::initialise(m_dir.path());
    }

    void TearDown() override
    {
        // Releasing comes first, because a worker still blocked in add() could not end. The
        // functions are emptied after the shutdown: they point to m_recorder, which goes away with
        // the fixture.
        m_recorder.release();
        TimelineBuilder::shutdown();
        TimelineBuilder::setCueFunctions({}, {});
        TimelineBuilder::setFilterFunction({});
        TimelineBuilder::setFrameArrayRebuild(219, {});
        FrameArrayFiles::closeAll();
    }

    // A timeline with one gradient-mesh element (id 0); gives the timeline id.
    static uint32_t addTimeline()
    {
        Archive::EditContext context;
        auto timeline = Archive::create<Timeline>();
        TimelineEl el;
        el.value.setKind(219);
        TimelineChangeKeys keys;
        timeline->setLength(10000);
        timeline->addElement(el, 0, 1000, 0, 0, 0, 3, keys);
        const uint32_t id = uint32_t(timeline->objectId());
        context.commit();
        return id;
    }

    // Waits until the queue is empty; the deadline only ends a wait that would hang.
    static bool idleWithin(int ms)
    {
        // The builder reads this flag through the pointer while it waits, and the timer sets it
        // from the event loop that runs during the wait. After a timeout the queue still holds
        // work, so the function returns false.
        bool expired = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&expired] { expired = true; });
        deadline.start(ms);
        TimelineBuilder::waitUntilIdle(&expired);
        return TimelineBuilder::pendingCount() == 0;
    }

    // Releases the held builds from within the next wait of the builder that runs the
    // event loop, so the release comes after the wait has begun.
    void releaseDuringTheWait()
    {
        // A queued call runs when the event loop next gets to it, and that is inside the builder's
        // wait. Releasing directly at this point would let the builds finish before the cancel had
        // been asked for, and the test would show nothing.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { m_recorder.release(); }, Qt::QueuedConnection);
    }

    QTemporaryDir m_dir;
    Recorder m_recorder;
};

TEST_F(TimelineBuilderTest, InitialiseMakesTheFolderAndIdleWorkers)
{
    EXPECT_EQ(TimelineBuilder::folder(), m_dir.path() + "/framearrays/");
    EXPECT_TRUE(QDir(m_dir.path() + "/framearrays").exists());
    // One thread is left free for the rest of the program: an ideal count of 8 gives 7 workers.
    // With an ideal count of 1 the difference is 0, and the maximum keeps one worker.
    EXPECT_EQ(TimelineBuilder::workerCount(), std::max(1, QThread::idealThreadCount() - 1));

    const uint32_t id = addTimeline();
    TimelineBuilder::Operations ops{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 500)};
    TimelineBuilder::queueBuild(id, ops);
    ASSERT_TRUE(idleWithin(5000));
    std::lock_guard lock(m_recorder.mutex);
    // Without this check an empty list would pass the loop below untested.
    ASSERT_FALSE(m_recorder.priorities.empty());
    for (QThread::Priority priority : m_recorder.priorities)
        EXPECT_EQ(priority, QThread::IdlePriority);
}

TEST_F(TimelineBuilderTest, CueBuildIsFollowedByItsDistribution)
{
    const uint32_t id = addTimeline();
    TimelineBuilder::Operations ops{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 500),
                                  TimelineBuilder::elementOperation(TimelineBuilder::REBUILD_FRAME_ARRAY, 3, 0),
                                  TimelineBuilder::operation(TimelineBuilder::NOT_QUEUED)};
    TimelineBuilder::queueBuild(id, ops);
    EXPECT_TRUE(ops.empty());
    ASSERT_TRUE(idleWithin(5000));
    const std::string t = std::to_string(id);
    const auto calls = m_recorder.snapshot();
    const auto position = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    // The cue and the rebuild each bring one follow-up, and NOT_QUEUED brings no call, which makes
    // four. The order is checked within each pair; how the two pairs lie to each other is left
    // open.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_LT(position("cue " + t + " 500"), position("distribute " + t + " 500"));
    EXPECT_LT(position("rebuild " + t + " 0"), position("filter " + t + " 0 renew"));
}

TEST_F(TimelineBuilderTest, TimelineIdsFrom500AreNotQueued)
{
    TimelineBuilder::Operations ops{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 10)};
    TimelineBuilder::queueBuild(500, ops);
    // The operations are taken from the caller even though nothing was queued, so the caller sees
    // the same empty set either way.
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(TimelineBuilder::pendingCount(), 0u);

    // 499 is queued (and dropped by the worker, as there is no such timeline).
    m_recorder.hold = true;
    TimelineBuilder::Operations kept{TimelineBuilder::operation(TimelineBuilder::BUILD_IGNORED, 10)};
    TimelineBuilder::queueBuild(499, kept);
    EXPECT_TRUE(kept.empty());
    EXPECT_TRUE(idleWithin(5000));
}

TEST_F(TimelineBuilderTest, BusyEventsMarkTheQueueTurningBusyAndIdle)
{
    // Notes the queue's busy events in the order in which they arrive. It returns false, so the
    // events still reach their receivers.
    struct Catcher : QObject
    {
        std::vector<bool> seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == TimelineBuilder::QueueEvent::eventType())
                seen.push_back(static_cast<TimelineBuilder::QueueEvent*>(event)->busy);
            return false;
        }
    } catcher;
    QCoreApplication::processEvents();  // events of earlier tests
    QCoreApplication::instance()->installEventFilter(&catcher);
    const uint32_t id = addTimeline();
    TimelineBuilder::Operations ops{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 0),
                                  TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 100),
                                  TimelineBuilder::elementOperation(TimelineBuilder::REBUILD_FRAME_ARRAY, 3, 0)};
    TimelineBuilder::queueBuild(id, ops);
    ASSERT_TRUE(idleWithin(5000));
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&catcher);
    ASSERT_GE(catcher.seen.size(), 2u);
    EXPECT_TRUE(catcher.seen.front());
    EXPECT_FALSE(catcher.seen.back());
    // Three operations for one timeline raise a single busy event, because the queue turns from
    // empty to busy once. Work added while it is busy is not announced again.
    EXPECT_EQ(std::count(catcher.seen.begin(), catcher.seen.end(), true), 1);
}

TEST_F(TimelineBuilderTest, CancelAllKeepingPendingThenRestart)
{
    const int workers = TimelineBuilder::workerCount();
    std::vector<uint32_t> ids;
    // There is one timeline more than there are workers. Each of the first ones occupies a worker,
    // so the last is certain to be still waiting when the cancel comes. With 7 workers this makes
    // 8 timelines and 8 pending entries.
    for (int i = 0; i <= workers; ++i)
        ids.push_back(addTimeline());
    m_recorder.hold = true;
    for (int i = 0; i < workers; ++i) {
        TimelineBuilder::Operations ops{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 10)};
        TimelineBuilder::queueBuild(ids[size_t(i)], ops);
    }
    ASSERT_TRUE(m_recorder.waitForHeld(workers));
    TimelineBuilder::Operations last{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 10)};
    TimelineBuilder::queueBuild(ids.back(), last);
    EXPECT_EQ(TimelineBuilder::pendingCount(), uint32_t(workers + 1));

    releaseDuringTheWait();
    // True keeps the work that has not started. The held cue builds are released during this wait
    // and end without queueing their distributions, so the count falls from workers + 1 to 1.
    TimelineBuilder::cancelAll(true);
    // The running builds finished without their follow-ups; the waiting one stays.
    EXPECT_EQ(TimelineBuilder::pendingCount(), 1u);
    const std::string lastCue = "cue " + std::to_string(ids.back()) + " 10";
    auto calls = m_recorder.snapshot();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), lastCue), 0);

    // The kept build had not run up to this point. Once this call has been made it runs, exactly
    // once.
    TimelineBuilder::removeStaleFiles();
    ASSERT_TRUE(idleWithin(5000));
    calls = m_recorder.snapshot();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), lastCue), 1);
}

TEST_F(TimelineBuilderTest, CancelAllDroppingPendingWaitsForRunningBuilds)
{
    const uint32_t id = addTimeline();
    m_recorder.hold = true;
    // All three belong to one timeline and so to one queue entry, whose operations run one after
    // the other. One is held and two wait behind it.
    TimelineBuilder::Operations ops{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 10),
                                  TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 20),
                                  TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 30)};
    TimelineBuilder::queueBuild(id, ops);
    ASSERT_TRUE(m_recorder.waitForHeld(1));
    releaseDuringTheWait();
    TimelineBuilder::cancelAll(false);
    EXPECT_EQ(TimelineBuilder::pendingCount(), 0u);
    EXPECT_EQ(m_recorder.snapshot().size(), 1u) << "only the running build ran, without its distribution";
}

TEST_F(TimelineBuilderTest, StaleFilesGoButLinksAndOutsideFilesAreSafe)
{
    const QString folder = TimelineBuilder::folder();
    QUuid mainUuid;
    QUuid slotUuid;
    {
        // The frame array is committed with the uuids of its main slot and of slot 5. The files
        // named after these two are the ones the sweep has to keep.
        Archive::EditContext context;
        auto frameArray = Archive::create<FrameArray>();
        mainUuid = frameArray->fileUuid(FrameArray::MAIN_FILE_SLOT);
        frameArray->renewFileUuid(5);
        slotUuid = frameArray->fileUuid(5);
        context.commit();
    }
    // Makes a one-byte file and reports whether both the opening and the writing worked, so that a
    // failed setup is not taken for a successful removal later.
    const auto touch = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    QTemporaryDir outside;
    const QString outsideFile = outside.path() + "/precious.txt";
    ASSERT_TRUE(touch(outsideFile));
    ASSERT_TRUE(touch(FrameArrayFiles::fileName(folder, mainUuid, false)));
    ASSERT_TRUE(touch(FrameArrayFiles::fileName(folder, slotUuid, true)));
    const QString stale = FrameArrayFiles::fileName(folder, QUuid::createUuid(), false);
    const QString obsolete = folder + QUuid::createUuid().toString() + ".dfa";
    ASSERT_TRUE(touch(stale));
    ASSERT_TRUE(touch(obsolete));
    ASSERT_TRUE(touch(folder + ".hidden"));
    ASSERT_TRUE(QFile::link(outsideFile, folder + "link.fa"));
    ASSERT_TRUE(QDir(folder).mkdir("sub"));

    TimelineBuilder::removeStaleFiles();
    EXPECT_TRUE(QFile::exists(FrameArrayFiles::fileName(folder, mainUuid, false)));
    EXPECT_TRUE(QFile::exists(FrameArrayFiles::fileName(folder, slotUuid, true)));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(QFile::exists(obsolete));
    EXPECT_FALSE(QFile::exists(folder + ".hidden"));
    // isSymLink() looks at the link itself. exists() would follow it and could not tell a removed
    // link from one whose target is gone.
    EXPECT_FALSE(QFileInfo(folder + "link.fa").isSymLink());
    EXPECT_TRUE(QFile::exists(outsideFile)) << "a link is removed, never what it points to";
    EXPECT_TRUE(QDir(folder + "sub").exists());

    // A "framearrays" folder that is itself a link is left alone.
    QTemporaryDir project;
    // The folder the sweep would clean is now a link to the outside folder. precious.txt is no
    // name of a frame array, so it would be removed if the sweep went through the link.
    ASSERT_TRUE(QFile::link(outside.path(), project.path() + "/framearrays"));
    TimelineBuilder::initialise(project.path());
    TimelineBuilder::removeStaleFiles();
    EXPECT_TRUE(QFile::exists(outsideFile));
}

// A worker writes a frame array under its staging name, which no frame array names: a
// removal asked for meanwhile must leave it alone and sweep the folder once the builder
// is idle.
TEST_F(TimelineBuilderTest, StaleFilesWaitForTheRunningBuild)
{
    const QString folder = TimelineBuilder::folder();
    const auto touch = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    const uint32_t id = addTimeline();
    m_recorder.hold = true;
    TimelineBuilder::Operations ops{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 10)};
    TimelineBuilder::queueBuild(id, ops);
    ASSERT_TRUE(m_recorder.waitForHeld(1));
    // Neither name belongs to a frame array in the database. The one stands for the file that the
    // running build is writing, the other for a real leftover.
    const QString staging = FrameArrayFiles::stagingFileName(folder, QUuid::createUuid());
    const QString stale = FrameArrayFiles::fileName(folder, QUuid::createUuid(), false);
    ASSERT_TRUE(touch(staging));
    ASSERT_TRUE(touch(stale));

    TimelineBuilder::removeStaleFiles();
    EXPECT_TRUE(QFile::exists(staging)) << "the running build's file is kept";
    EXPECT_TRUE(QFile::exists(stale)) << "the whole sweep waits";

    m_recorder.release();
    ASSERT_TRUE(idleWithin(5000));
    // The worker that finished hands the sweep to this (the GUI) thread.
    // The sweep arrives as an event; the timer ends a wait for one that never comes.
    QTimer wake;
    wake.start(5000);
    // The timer alone would just wake the loop again and again. The deadline is what ends it when
    // the stale file stays.
    const QDeadlineTimer deadline(5000);
    while (QFile::exists(stale) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(QFile::exists(staging)) << "left behind by no build, it is stale now";
}

TEST_F(TimelineBuilderTest, WaitingStopsOnAbortOrCancelAndOtherwiseUntilIdle)
{
    const uint32_t id = addTimeline();
    m_recorder.hold = true;
    TimelineBuilder::Operations ops{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 10)};
    TimelineBuilder::queueBuild(id, ops);
    ASSERT_TRUE(m_recorder.waitForHeld(1));

    // The flag is already true when the wait starts, so the call comes back although the build is
    // still held, and the entry is still pending.
    const bool abort = true;
    TimelineBuilder::waitUntilIdle(&abort);
    EXPECT_EQ(TimelineBuilder::pendingCount(), 1u);

    struct Progress
    {
        uint64_t done = 0;
        uint64_t total = 0;
        // ProgressHandler takes a plain function and a pointer, so the object is passed as self
        // and cast back here.
        static void report(uint64_t done, uint64_t total, void* self)
        {
            static_cast<Progress*>(self)->done = done;
            static_cast<Progress*>(self)->total = total;
        }
    } seen;
    ProgressHandler cancelled(&Progress::report, nullptr, &seen);
    cancelled.cancel();
    TimelineBuilder::waitWithProgress(cancelled);
    EXPECT_EQ(TimelineBuilder::pendingCount(), 1u);

    // The third wait has neither an abort flag nor a cancelled handler. It has to last until the
    // held build is released and done.
    releaseDuringTheWait();
    ProgressHandler progress(&Progress::report, nullptr, &seen);
    TimelineBuilder::waitWithProgress(progress);
    EXPECT_EQ(TimelineBuilder::pendingCount(), 0u);
    // With an empty queue and no flag to stop it, this has to return at once; otherwise the test
    // would hang here.
    TimelineBuilder::waitUntilIdle();
}

TEST(RebuildProgressTest, ToolTipText)
{
    EXPECT_EQ(rebuildProgressToolTip(1), "1 task remaining");
    // The singular is for exactly 1, so 0 takes the plural like 12.
    EXPECT_EQ(rebuildProgressToolTip(0), "0 tasks remaining");
    EXPECT_EQ(rebuildProgressToolTip(12), "12 tasks remaining");
}

} // namespace
