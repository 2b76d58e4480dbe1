// The application engine's tests of activating, deactivating and upgrading a project, and the change handlers.
#include "zelvo_app_engine_test_support.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <QtCore/QScopeGuard>

#include "framebuilding/timeline_cues.h"
#include "programming/timeline.h"

namespace zelvo_app_engine_test {

// The project goes through two rounds on one engine: the first compares the services after opening
// and after closing, the second shows that closing left them able to start again. The expected
// values come from the fixture's SetUp, which stores universe 1 and one controller with a patch
// capacity of 2048.
TEST_F(ActiveProjectTest, ActivationStartsTheServicesAndDeactivationStopsThem)
{
    ProgressRecord record;
    ProgressHandler progress(&ProgressRecord::onProgress, nullptr, &record);

    engine->activateProject(project, projectFolder(), progress);

    EXPECT_TRUE(IoModulesApi::hasRuntime());
    EXPECT_TRUE(TimelineBuilder::exists());
    EXPECT_EQ(TimelineBuilder::folder(), projectFolder() + "/framearrays/");
    EXPECT_TRUE(engine->deviceServices().universeNameCache()->hasEntry(1));
    EXPECT_EQ(engine->deviceServices().patchUsage()->total(), 2048u);
    // The record starts at zero, so a total above zero proves that progress was reported, and
    // equal values prove that the last report was a finished stage.
    EXPECT_GT(record.lastTotal, 0u);
    EXPECT_EQ(record.lastDone, record.lastTotal);

    // nextSpaceColour hands out a reference, so the test can plant 7 here. With the pushed undo
    // command this makes the zeros checked after closing the result of a reset, not of values that
    // nobody had touched.
    engine->nextSpaceColour() = 7;
    engine->editingContext().undoManager()->baseStack()->push(new QUndoCommand(QStringLiteral("Edit")));
    engine->deactivateProject(progress);

    EXPECT_FALSE(IoModulesApi::hasRuntime());
    EXPECT_FALSE(engine->deviceServices().universeNameCache()->hasEntry(1));
    EXPECT_EQ(engine->deviceServices().patchUsage()->total(), 0u);
    EXPECT_EQ(engine->nextSpaceColour(), 0u);
    EXPECT_EQ(engine->editingContext().undoManager()->activeStack()->count(), 0);

    // The next project is attached to the same members.
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_TRUE(IoModulesApi::hasRuntime());
    EXPECT_TRUE(engine->deviceServices().universeNameCache()->hasEntry(1));
    engine->deactivateProject(progress);
    EXPECT_FALSE(IoModulesApi::hasRuntime());
}

TEST_F(ActiveProjectTest, AfterAnUpgradeTheProjectCarriesInitialisationDataThatActivationTakes)
{
    // The upgrade calls it inside its own edit context.
    const auto upgrade = [this] {
        Archive::EditContext context;
        engine->afterProjectUpgrade(project);
        context.commit();
    };
    // The check below takes the data out of the project itself, so the upgrade runs a second time
    // to give activation something to take.
    upgrade();
    EXPECT_NE(project.takeInitialisationData(), nullptr);

    upgrade();
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    EXPECT_EQ(project.takeInitialisationData(), nullptr);
    engine->deactivateProject(progress);
}

// Counts the builder's "busy" announcements that reach the application.
class BusyAnnouncements : public QObject
{
public:
    BusyAnnouncements() { QCoreApplication::instance()->installEventFilter(this); }
    ~BusyAnnouncements() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The type is compared first because the cast holds for queue events alone. An event with
        // busy false ends a busy spell and is not counted.
        if (event->type() == TimelineBuilder::QueueEvent::eventType()
            && static_cast<TimelineBuilder::QueueEvent*>(event)->busy)
            ++count;
        return false;
    }
    int count = 0;
};

TEST_F(ActiveProjectTest, BuildsAnUpgradeLeftAreDroppedWhenTheProjectClosesBeforeTheyAreQueued)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    // The pass that stays open is the control: it shows that the same data does lead to one busy
    // announcement, so the zero of the other pass comes from closing early.
    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "closed at once" : "left open");
        auto data = std::make_unique<ZelvoAppEngine::UpgradeBuilds>();
        data->builds[1] = {TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 5)}; // the timeline's own build
        project.setInitialisationData(std::move(data));
        BusyAnnouncements busy;
        engine->activateProject(project, projectFolder(), progress);
        if (closeFirst)
            engine->deactivateProject(progress);
        // Several turns of the event loop let calls that are posted from within posted calls run
        // too. The turn after waitUntilIdle delivers announcements that were still pending when
        // the builder finished.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        TimelineBuilder::waitUntilIdle();
        QCoreApplication::processEvents();
        EXPECT_EQ(busy.count, closeFirst ? 0 : 1);
        if (!closeFirst)
            engine->deactivateProject(progress);
    }
}

// One build more than there are workers is queued. With 4 workers, 4 builds are held inside the
// cue function and the fifth waits, so 5 are pending; the close has to drop the fifth, which
// leaves 4, and then wait until the held ones end and 0 are left.
TEST_F(ActiveProjectTest, ClosingTheProjectDropsQueuedBuildsAndWaitsForTheRunningOnes)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    const int workers = TimelineBuilder::workerCount();
    ASSERT_GT(workers, 0);
    std::vector<uint32_t> timelines;
    {
        Archive::EditContext context;
        // The loop runs to workers inclusive, so the last timeline is the spare one whose build
        // finds no free worker.
        for (int i = 0; i <= workers; ++i) {
            auto timeline = Archive::create<Timeline>();
            timeline->setLength(10000);
            timelines.push_back(uint32_t(timeline->objectId()));
        }
        context.commit();
    }

    // Every worker stops inside a cue build until let go; what they did is recorded.
    std::mutex mutex;
    // The mutex guards hold and the counters below, which the workers and the test both use. The
    // condition is signalled when a build starts and when hold falls, so both sides can wait on
    // it.
    std::condition_variable changed;
    bool hold = true;
    int running = 0;
    std::vector<uint32_t> built;
    int distributed = 0;
    int builtWithoutDatabase = 0;
    // These stand in for the real cue functions and refer to locals of this test by reference, so
    // they must be replaced again before the locals go; the scope guard below does that.
    TimelineBuilder::setCueFunctions(
        [&](const Timeline& timeline, int32_t) {
            std::unique_lock lock(mutex);
            built.push_back(uint32_t(timeline.objectId()));
            ++running;
            changed.notify_all();
            // Waiting gives the mutex back, which lets the other workers enter and count
            // themselves. The predicate also covers a build that starts after the release: it
            // passes straight through.
            changed.wait(lock, [&] { return !hold; });
            // Looked up after the release, when the close is already under way: a worker that
            // resumes must still find its database.
            if (!Archive::databaseExists(database.id()))
                ++builtWithoutDatabase;
        },
        [&](const Timeline&, int32_t) {
            std::lock_guard lock(mutex);
            ++distributed;
        });
    const auto letGo = [&] {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    };
    // Runs on each way out, including an early return from a failed assertion. The order matters:
    // held workers have to be let go or waitUntilIdle would not return, and the builder has to be
    // idle before the functions change, since a running build still uses the locals above.
    const auto restore = qScopeGuard([&] {
        letGo();
        TimelineBuilder::waitUntilIdle();
        TimelineCues::registerWithBuilder();
    });

    for (int i = 0; i < workers; ++i) {
        TimelineBuilder::Operations ops{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 10)};
        TimelineBuilder::queueBuild(timelines[size_t(i)], ops);
    }
    {
        std::unique_lock lock(mutex);
        // The time limit turns builds that do not start into a failure instead of a hang.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return running == workers; }));
    }
    // One more build waits in the queue: no worker is free for it.
    TimelineBuilder::Operations ops{TimelineBuilder::operation(TimelineBuilder::BUILD_CUE, 10)};
    TimelineBuilder::queueBuild(timelines.back(), ops);
    // The pending count includes running builds as well as waiting ones.
    ASSERT_EQ(TimelineBuilder::pendingCount(), uint32_t(workers + 1));

    // The running builds are let go once the waiting one has been dropped, from the event
    // loop the close turns while it waits for them.
    std::function<void()> releaseOnceDropped;
    // The function is declared before it is assigned so that the lambda can post itself again.
    // Each try is a new zero-delay timer and not a loop, which leaves the event loop free to go on
    // with the close. The first try is posted beforehand, because deactivateProject does not
    // return while the builds are held.
    releaseOnceDropped = [&] {
        if (TimelineBuilder::pendingCount() <= uint32_t(workers))
            letGo();
        else
            QTimer::singleShot(0, engine.get(), releaseOnceDropped);
    };
    QTimer::singleShot(0, engine.get(), releaseOnceDropped);
    engine->deactivateProject(progress);

    // Nothing is left working on the database that the close destroys next.
    EXPECT_EQ(TimelineBuilder::pendingCount(), 0u);
    // Declared after the scope guard, this lock is released before the guard runs, whose letGo
    // needs the same mutex.
    std::lock_guard lock(mutex);
    // The counter is not lowered when a build ends, so it holds the number of builds ever started.
    EXPECT_EQ(running, workers);
    EXPECT_EQ(std::count(built.begin(), built.end(), timelines.back()), 0) << "the queued build ran";
    // A cancelled build is not followed by its distribution.
    EXPECT_EQ(distributed, 0);
    EXPECT_EQ(builtWithoutDatabase, 0);
}

TEST_F(ActiveProjectTest, WaitingForBackgroundTasksSaysSo)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->waitForBackgroundTasks(progress);
    EXPECT_EQ(progress.text(), QStringLiteral("Waiting for background tasks to finish..."));
}

TEST_F(ActiveProjectTest, ColourSwatchResetGivesTwelveHuesThenWhite)
{
    {
        Archive::EditContext context;
        ZelvoAppEngine::resetColourSwatches(database.id());
        context.commit();
    }
    const auto state = Archive::get<ColourDataState>(ColourDataState::OBJECT_ID);
    ASSERT_TRUE(state);
    ASSERT_EQ(state->colourPalette.size(), 13u);
    // Twelve hues lie 30 degrees apart, so index 4 is 120 degrees, green, and index 8 is 240
    // degrees, blue. The top byte is the alpha value, fully opaque.
    EXPECT_EQ(state->colourPalette[0], 0xFFFF0000u);
    EXPECT_EQ(state->colourPalette[4], 0xFF00FF00u);
    EXPECT_EQ(state->colourPalette[8], 0xFF0000FFu);
    EXPECT_EQ(state->colourPalette[12], 0xFFFFFFFFu);
}

TEST_F(ActiveProjectTest, CommittedChangesReachTheirReceivers)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    commitTo(Universe::ARRAY_ID, &ZelvoAppEngine::onUniverseArrayChanged,
             [] { addNewObject(2, new Universe(0, UniverseAddress(UniverseAddress::Sacn, 3))); });
    EXPECT_TRUE(engine->deviceServices().universeNameCache()->hasEntry(2));
    EXPECT_EQ(engine->deviceServices().universeNameCache()->universeName(2), QStringLiteral("sACN universe 4"));

    QSignalSpy usage(engine->deviceServices().patchUsage(), &PatchUsage::usageChanged);
    {
        Archive::ObjectTransponder controller(Controller::ARRAY_ID, 0);
        QObject::connect(&controller, &Archive::ObjectTransponder::objectChanged, engine.get(),
                         [this](const Archive::ObjectChangeSignal& signal) { engine->onControllerChanged(signal); });
        Archive::EditContext context;
        Archive::edit<Controller>(0)->setPatchCapacity(512);
        context.commit();
    }
    ASSERT_EQ(usage.count(), 1);
    EXPECT_EQ(usage[0][1].toUInt(), 512u);

    QSignalSpy names(engine->deviceServices().universeNameCache(), &UniverseNameCache::universeNameChanged);
    engine->retranslate();
    // Universe 1 from SetUp and universe 2 added above are both renamed, hence two signals.
    EXPECT_EQ(names.count(), 2);
    engine->deactivateProject(progress);
}

TEST_F(ZelvoAppEngineTest, TheBuilderBusyStateReachesTheRebuildIndicator)
{
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    RebuildProgressAction* action = engine.simulationServices().rebuildProgressAction();
    ASSERT_NE(action, nullptr);
    auto* showTimer = action->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(showTimer, nullptr);

    // Busy starts a timer and does not show the action yet. Since the state ends before the timer
    // fires, the action stays hidden.
    engine.setRebuildBusy(TimelineBuilder::QueueEvent(true));
    EXPECT_TRUE(showTimer->isActive());
    engine.setRebuildBusy(TimelineBuilder::QueueEvent(false));
    EXPECT_FALSE(showTimer->isActive());
    EXPECT_FALSE(action->isVisible());
}

TEST_F(ActiveProjectTest, AMovedWorkingFolderMovesTheBuilderAndAnUnmovedOneKeepsIt)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    const QString moved = folders.path(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().mkpath(moved));

    // The flag decides, not the path: with false the builder keeps its folder although another
    // path is passed.
    engine->onProjectFolderChanged(false, moved);
    EXPECT_EQ(TimelineBuilder::folder(), projectFolder() + "/framearrays/");

    engine->onProjectFolderChanged(true, moved);
    EXPECT_EQ(TimelineBuilder::folder(), moved + "/framearrays/");
    EXPECT_TRUE(QFileInfo(moved + "/framearrays").isDir());
    engine->deactivateProject(progress);
}

// Which array changes the engine hands to the playback engine, which holds them until the
// end of the commit: a handed change raises the hold, and onArchiveEdited always lowers it.
TEST_F(ZelvoAppEngineTest, OnlyTheQueueingHandlersHandTheirChangesToPlayback)
{
    using Handler = void (ZelvoAppEngine::*)(const Archive::ArrayChangeSignal&);
    struct Row
    {
        Archive::ArrayId array;
        Handler handler;
        bool queues;
    } rows[] = {
        {15, &ZelvoAppEngine::onCuelistArrayChanged, true},
        {9, &ZelvoAppEngine::onFrameArrayArrayChanged, true},
        {8, &ZelvoAppEngine::onPixelMatrixArrayChanged, true},
        {51, &ZelvoAppEngine::onBackgroundElementArrayChanged, false},
        {2, &ZelvoAppEngine::onFixtureArrayChanged, true},
        {3, &ZelvoAppEngine::onFixtureElementArrayChanged, true},
        {4, &ZelvoAppEngine::onFixtureInstanceArrayChanged, true},
        {34, &ZelvoAppEngine::onFixtureModelArrayChanged, false},
        {49, &ZelvoAppEngine::onFixtureSamplerArrayChanged, false},
        {5, &ZelvoAppEngine::onGroupArrayChanged, false},
        {53, &ZelvoAppEngine::onInteractionBindingArrayChanged, true},
        {21, &ZelvoAppEngine::onKinetPowerSupplyArrayChanged, false},
        {23, &ZelvoAppEngine::onLayoutArrayChanged, false},
        {7, &ZelvoAppEngine::onMediaClipArrayChanged, false},
        {20, &ZelvoAppEngine::onRemoteDeviceArrayChanged, false},
        {48, &ZelvoAppEngine::onSceneArrayChanged, true},
        {45, &ZelvoAppEngine::onSpaceArrayChanged, true},
        {6, &ZelvoAppEngine::onStaticSceneArrayChanged, true},
        {50, &ZelvoAppEngine::onStationArrayChanged, false},
        {14, &ZelvoAppEngine::onTimelineArrayChanged, true},
        {30, &ZelvoAppEngine::onUniverseArrayChanged, true},
        {47, &ZelvoAppEngine::onTagArrayChanged, true},
        {46, &ZelvoAppEngine::onTagSetArrayChanged, true},
        {52, &ZelvoAppEngine::onSchedulingEventArrayChanged, true},
    };
    ScratchProjectDatabase database;
    ZelvoAppEngine engine(nullptr, unreadFlavour());
    const auto held = [] { return (PlaybackEngine::instance().changeFlags() & PlaybackEngine::HOLD_BIT) != 0; };
    PlaybackAPI::syncArchiveChanges();

    for (const Row& row : rows) {
        // The change set is empty, so the outcome depends on which handler is called and not on
        // what changed.
        const Archive::ArrayChangeSignal signal(database.id(), row.array,
                                                std::make_shared<const Archive::ArrayChangeSet>());
        (engine.*row.handler)(signal);
        EXPECT_EQ(held(), row.queues) << "array " << row.array;
        // Lowering the hold after each row keeps a queueing handler from making the next row look
        // held.
        engine.onArchiveEdited();
        EXPECT_FALSE(held()) << "array " << row.array;
    }

    // The frame-array builder's workers commit cue lists, frame arrays and pixel matrices on
    // their own threads.
    std::thread worker([&] {
        for (Archive::ArrayId array : {15, 9, 8}) {
            const Archive::ArrayChangeSignal signal(database.id(), array,
                                                    std::make_shared<const Archive::ArrayChangeSet>());
            const Handler handler = array == 15 ? &ZelvoAppEngine::onCuelistArrayChanged
                                    : array == 9 ? &ZelvoAppEngine::onFrameArrayArrayChanged
                                                 : &ZelvoAppEngine::onPixelMatrixArrayChanged;
            (engine.*handler)(signal);
        }
    });
    // Joined before the check, so all three handlers have returned by the time the flag is read.
    worker.join();
    EXPECT_TRUE(held());
    engine.onArchiveEdited();
    EXPECT_FALSE(held());
}

} // namespace zelvo_app_engine_test
