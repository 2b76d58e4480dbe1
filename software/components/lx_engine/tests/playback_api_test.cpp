/*
 * Checks that the PlaybackAPI facade has the right effect on the process-wide PlaybackEngine,
 * whichever thread it is called from. With the engine stopped, or on the playback thread, a call
 * acts directly; from another thread while the engine runs, it is queued and acts in a later
 * frame. The fixture plugs in recording parts, which the engine then owns, and keeps raw pointers
 * to them to see what arrived. Tests of the queued road therefore start the engine, make their
 * calls, wait for the engine and stop it before they read a recorder.
 */
#include <optional>

#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/change_signal.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "audio_buses/audio_buses.h"
#include "engine_test_support.h"
#include "output/fixture.h"
#include "playback/playback_api.h"
#include "playback/playback_engine.h"
#include "project/project_properties.h"
#include "scratch_project_database.h"

namespace playback_api_test {

using engine_test::eventually;
using engine_test::RecordingPlayback;
using engine_test::RecordingTimeline;
using Call = RecordingTimeline::Call;

// The fade that stands for "none given": startTimeline(2, 55) names no fade and is recorded as
// {"start", 55, own}.
constexpr int32_t own = 0x7fffffff;

// Drives the process-wide engine through the facade; every test leaves it stopped, empty
// and with its default parts.
class PlaybackApi : public ::testing::Test
{
protected:
    // Opened by the tests that need a project; first, so that it outlives everything the
    // test builds.
    std::optional<ScratchProjectDatabase> m_project;

    // Each raw pointer is taken before its part is moved into the engine and stays valid only
    // while the engine holds that part. A test that replaces a part must not use the matching
    // pointer afterwards.
    void SetUp() override
    {
        // Resetting here as well as in TearDown keeps this test independent of whatever else in
        // the process used the shared engine before it.
        reset();
        m_timeline = static_cast<RecordingTimeline*>(engine().timelines().insert(2, std::make_unique<RecordingTimeline>()));
        auto overrides = std::make_unique<RecordingPlayback>();
        m_overrides = overrides.get();
        engine().setEnginePlayback(PlaybackEngine::OverridePlaybackIndex, std::move(overrides));
        auto reader = std::make_unique<engine_test::TableReader>();
        m_reader = reader.get();
        engine().setProjectReader(std::move(reader));
        auto spaces = std::make_unique<engine_test::RecordingSpaceEngine>();
        m_spaces = spaces.get();
        engine().setSpaceEngine(std::move(spaces));
    }

    void TearDown() override { reset(); }

    static PlaybackEngine& engine() { return PlaybackEngine::instance(); }

    // Stopping comes first, so that no playback thread is still using the parts while they are
    // exchanged. The trigger manager has to go too: the engine was given the address of a fixture
    // member, which dies with the test.
    static void reset()
    {
        PlaybackEngine& e = engine();
        e.stop();
        e.setThreadLauncher(nullptr);
        e.setTriggerManager(nullptr);
        e.setSuspended(false);
        e.setTimelineSimulationMode(false);
        e.unloadProject();
        e.setSpaceEngine(nullptr);
        e.setTagEngine(nullptr);
        e.setProjectReader(nullptr);
        // The override slot gets a plain PlaybackBase rather than being left with the recorder, so
        // a later override still finds a playback there.
        e.setEnginePlayback(PlaybackEngine::OverridePlaybackIndex, std::make_unique<PlaybackBase>());
    }

    // Runs a callback once on the playback thread, from the trigger step of a frame.
    void onPlaybackThread(const std::function<void()>& body)
    {
        // Shared with the callback: the engine may still be in its tick when this returns.
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The flag is set after the body has run. Once the wait below sees it, the results the
        // body wrote through references to the test's locals are complete, and later ticks leave
        // those locals alone.
        m_triggers.onTick = [done, body] {
            if (!done->load()) {
                body();
                *done = true;
            }
        };
        engine().setTriggerManager(&m_triggers);
        // The engine is started if necessary and left running, so the caller has to stop it. A
        // failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(engine().isRunning() || PlaybackAPI::startEngine());
        ASSERT_TRUE(eventually([done] { return done->load(); }));
        engine().setTriggerManager(nullptr);
    }

    void openProject() { m_project.emplace(); }

    // Needs an open project. INVALID_OBJECT as the starting id lets the archive assign one; the
    // assigned id is what the caller gets back and later uses to address the fixture.
    Archive::ObjectId addFixture(std::vector<Archive::ObjectId> elementIds)
    {
        Archive::EditContext context(m_project->id());
        auto fixture = Archive::ObjectPtr<Fixture>::fromNewObject(new Fixture());
        fixture->elementIds = std::move(elementIds);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(Fixture::ARRAY_ID, id, fixture, m_project->id());
        context.commit();
        return id;
    }

    engine_test::CallbackTriggers m_triggers;
    RecordingTimeline* m_timeline = nullptr;
    RecordingPlayback* m_overrides = nullptr;
    engine_test::TableReader* m_reader = nullptr;
    engine_test::RecordingSpaceEngine* m_spaces = nullptr;
};

TEST_F(PlaybackApi, StartTimelineActsAtOnceOnThePlaybackThread)
{
    bool runningOnReturn = false;
    // The running state is read inside the callback, straight after the start. Reading it after
    // the helper returned would not tell a direct start from one that was queued and ran a frame
    // later.
    onPlaybackThread([&] {
        PlaybackAPI::startTimeline(2, 55);
        runningOnReturn = PlaybackAPI::timelineIsRunning(2);
    });
    EXPECT_TRUE(runningOnReturn);
    PlaybackAPI::stopEngine();
    EXPECT_EQ(m_timeline->calls, (std::vector<Call>{{"start", 55, own}}));
}

TEST_F(PlaybackApi, FromAnotherThreadACallActsInTheNextFrame)
{
    // A playback thread that runs no frames of its own: this test runs them.
    engine().setThreadLauncher([](std::function<void()>) { return std::thread([] {}); });
    ASSERT_TRUE(PlaybackAPI::startEngine());
    // The start waits in the queue, as the unchanged running state and the count of 1 show, until
    // the test runs a frame. That frame is at time 1, yet the recorder gets 55: the command
    // carries its caller's time.
    PlaybackAPI::startTimeline(2, 55);
    EXPECT_FALSE(PlaybackAPI::timelineIsRunning(2));
    EXPECT_EQ(engine().queuedCommandCount(), 1u);
    engine().frame(1);
    EXPECT_TRUE(PlaybackAPI::timelineIsRunning(2));
    EXPECT_EQ(m_timeline->calls, (std::vector<Call>{{"start", 55, own}}));
}

TEST_F(PlaybackApi, ToggleTimelineStartsWithTheSameFadeDirectOrQueued)
{
    // Stopped engine: the direct path.
    EXPECT_TRUE(PlaybackAPI::toggleTimeline(2, 30, 100));
    // The arguments are id, fade and time, while the recorder lists time before fade. The result
    // is true only for a timeline started by this call; a release and a missing timeline both give
    // false.
    EXPECT_FALSE(PlaybackAPI::toggleTimeline(2, 30, 200)) << "a running timeline is released";
    EXPECT_FALSE(PlaybackAPI::toggleTimeline(9, 30, 200)) << "no timeline";

    // Running engine: the queued command.
    ASSERT_TRUE(PlaybackAPI::startEngine());
    // This call does start the timeline, but still returns false, because the outcome is not known
    // when the command is queued. Hence the polling on the next line.
    EXPECT_FALSE(PlaybackAPI::toggleTimeline(2, 30, 300));
    EXPECT_TRUE(eventually([] { return PlaybackAPI::timelineIsRunning(2); }));
    PlaybackAPI::stopEngine();
    EXPECT_EQ(m_timeline->calls,
              (std::vector<Call>{{"start", 100, 30}, {"release", 200, 30}, {"start", 300, 30}}));
}

TEST_F(PlaybackApi, ClearOverrideTakesTheSameFadeDirectOrQueued)
{
    // A fade of own reaches the space engine as 0, while 80 passes unchanged. The same pair is
    // sent on both roads, so the recorder must show {4, 0}, {4, 80} twice.
    PlaybackAPI::clearOverride(4, own);
    PlaybackAPI::clearOverride(4, 80);
    ASSERT_TRUE(PlaybackAPI::startEngine());
    PlaybackAPI::clearOverride(4, own);
    PlaybackAPI::clearOverride(4, 80);
    // Gives the queued commands their frame before the engine stops; the comparison counts on both
    // having arrived.
    PlaybackAPI::waitForEngine();
    PlaybackAPI::stopEngine();
    EXPECT_EQ(m_spaces->cleared, (std::vector<std::pair<int32_t, int32_t>>{{4, 0}, {4, 80}, {4, 0}, {4, 80}}));
}

TEST_F(PlaybackApi, StartSpaceSceneReturnsTheSpaceEnginesResultOnlyWhenDirect)
{
    // The 7 is the recording space engine's own answer, passed through by the direct call. The
    // queued call can only return 0, though its scene is started as well, which the count of 2
    // confirms.
    EXPECT_EQ(PlaybackAPI::startSpaceScene(3, 10, 20), 7);
    ASSERT_TRUE(PlaybackAPI::startEngine());
    EXPECT_EQ(PlaybackAPI::startSpaceScene(3, 10, 20), 0);
    PlaybackAPI::waitForEngine();
    PlaybackAPI::stopEngine();
    EXPECT_EQ(m_spaces->started.size(), 2u);
}

TEST_F(PlaybackApi, FixtureOverridesCheckTheirTargetBeforeQueueing)
{
    openProject();
    const Archive::ObjectId withElements = addFixture({4, 9});
    const Archive::ObjectId withoutElements = addFixture({});
    ASSERT_TRUE(PlaybackAPI::startEngine());
    // A suspended engine leaves its queue alone. Without this, a count of 0 could also mean that
    // the playback thread had already taken the commands.
    PlaybackAPI::suspendEngine();

    OverrideValues values;
    values.red = 0x10000;
    // In these four functions true means refused and false means accepted. The target is looked up
    // at the time of the call, so a refused override never enters the queue.
    EXPECT_TRUE(PlaybackAPI::setFixtureOverride(77, values)) << "no such fixture";
    EXPECT_TRUE(PlaybackAPI::clearFixtureOverride(static_cast<int32_t>(withoutElements), own));
    EXPECT_TRUE(PlaybackAPI::setGroupOverride(5, values)) << "a group without elements";
    EXPECT_TRUE(PlaybackAPI::clearGroupOverride(5, own));
    EXPECT_EQ(engine().queuedCommandCount(), 0u);

    // The one accepted call: false is returned, and after the resume the override arrives with the
    // element ids 4 and 9 stored in the archived fixture.
    EXPECT_FALSE(PlaybackAPI::setFixtureOverride(static_cast<int32_t>(withElements), values));
    PlaybackAPI::resumeEngine();
    PlaybackAPI::waitForEngine();
    PlaybackAPI::stopEngine();
    ASSERT_EQ(m_overrides->overrides.size(), 1u);
    EXPECT_EQ(m_overrides->overrides[0].first, (std::vector<uint32_t>{4, 9}));
    EXPECT_EQ(m_overrides->overrides[0].second, values);
}

TEST_F(PlaybackApi, ChannelValuesAreCopiedWhileTheLockIsHeld)
{
    // The lookup has two steps, from universe 5 to controller 2 and from controller 2 to the
    // driver set inserted under id 2. Both entries are needed before a level can be read.
    m_reader->universeControllers[5] = 2;
    auto* drivers = static_cast<engine_test::FixedLevelDrivers*>(engine().driverSets().insert(
        2, std::make_unique<engine_test::FixedLevelDrivers>(2, 5, std::vector<uint8_t>{10, 20, 30})));

    // The 99 shows that a successful read replaces the old content instead of appending to it.
    std::vector<uint8_t> levels{99};
    ASSERT_TRUE(PlaybackAPI::getChannelValue(5, levels));
    EXPECT_EQ(levels, (std::vector<uint8_t>{10, 20, 30}));
    drivers->m_channels.clear(); // the engine swaps or drops its arrays: the copy stays whole
    EXPECT_EQ(levels, (std::vector<uint8_t>{10, 20, 30}));

    // A failed read also empties the vector, so no levels of an earlier universe remain in it.
    EXPECT_FALSE(PlaybackAPI::getChannelValue(6, levels)) << "no controller";
    EXPECT_TRUE(levels.empty());
    // Now the first step succeeds, but controller 3 has no driver set, so the read still fails.
    m_reader->universeControllers[6] = 3;
    EXPECT_FALSE(PlaybackAPI::getChannelValue(6, levels)) << "no driver set";

    // The array was cleared above, so it now holds two zeros. Channel numbers count from 0:
    // parking channel 1 gives {0, 0xAB}, while channel 7 is past the end and is refused.
    drivers->m_channels.resize(2);
    EXPECT_TRUE(PlaybackAPI::parkChannel(5, 1, 0xAB));
    EXPECT_FALSE(PlaybackAPI::parkChannel(5, 7, 0xAB));
    ASSERT_TRUE(PlaybackAPI::getChannelValue(5, levels));
    EXPECT_EQ(levels, (std::vector<uint8_t>{0, 0xAB}));
}

TEST_F(PlaybackApi, SetOutputEnabledSaysItDidNothing)
{
    // The result stays false for both values of the flag, so a caller must not take it as a sign
    // that the output was switched.
    for (uint16_t kind : {1, 4, 16, 512})
        for (bool disable : {false, true})
            EXPECT_FALSE(PlaybackAPI::setOutputEnabled(kind, disable)) << kind;
}

TEST_F(PlaybackApi, SceneIdsOfASpaceAreACopyAndSpace30HasNone)
{
    m_spaces->setSceneIds(2, {5, 6, 7});
    // The list is returned by value. Emptying the space's own list afterwards leaves the three ids
    // here as they were.
    std::vector<int32_t> ids = PlaybackAPI::sceneIdsOfSpace(2);
    EXPECT_EQ(ids, (std::vector<int32_t>{5, 6, 7}));
    m_spaces->setSceneIds(2, {});
    EXPECT_EQ(ids.size(), 3u);
    // Ids 30 and -1 are answered with an empty list, and the state of space 30 reports -1 as its
    // current scene, so callers need no range check of their own.
    EXPECT_TRUE(PlaybackAPI::sceneIdsOfSpace(30).empty());
    EXPECT_TRUE(PlaybackAPI::sceneIdsOfSpace(-1).empty());
    EXPECT_EQ(PlaybackAPI::spaceState(30).currentScene, -1);
}

TEST_F(PlaybackApi, LookupsReadTheIndexesUnderTheirLock)
{
    // The maps are changed only inside this callback, which runs while the engine holds the index
    // lock. Keys are user numbers or names, values are ids; a missing key such as 102 is answered
    // with -1.
    engine().updateIndexes([](PlaybackIndexes& indexes) {
        indexes.timelines[101] = 2;
        indexes.scenes[7] = 6;
        indexes.fixtures[12] = 40;
        indexes.groups[3] = 5;
        indexes.playbackGroups[1] = 11;
        indexes.groupNames["Lobby"] = 11;
    });
    EXPECT_EQ(PlaybackAPI::timelineIndex(101), 2);
    EXPECT_EQ(PlaybackAPI::timelineIndex(102), -1);
    EXPECT_EQ(PlaybackAPI::sceneIndex(7), 6);
    EXPECT_EQ(PlaybackAPI::fixtureIdFromUserNumber(12), 40);
    EXPECT_EQ(PlaybackAPI::groupIdFromUserNumber(3), 5);
    EXPECT_EQ(PlaybackAPI::playbackGroupIdFromUserNumber(1), 11);
    EXPECT_EQ(PlaybackAPI::groupIdFromName("Lobby"), 11);
    EXPECT_EQ(PlaybackAPI::groupIdFromName("lobby"), -1) << "names compare case-sensitively";

    // A lookup from another thread while the engine rebuilds the index sees the old or the
    // new entry, never a map in the middle of a change.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Even rounds store n + 1000 and odd rounds store n, so number 25 leads to 1025 or 25 in
        // turn.
        for (int round = 0; !stop.load(); ++round) {
            engine().updateIndexes([round](PlaybackIndexes& indexes) {
                indexes.timelines.clear();
                for (int n = 0; n < 50; ++n)
                    indexes.timelines[n] = round % 2 ? n : n + 1000;
            });
        }
    });
    for (int i = 0; i < 20000; ++i) {
        // -1 is a legitimate answer here too, since number 25 has no entry until the writer
        // finishes its first round.
        const int32_t id = PlaybackAPI::timelineIndex(25);
        ASSERT_TRUE(id == 25 || id == 1025 || id == -1) << id;
    }
    stop = true;
    writer.join();
}

TEST_F(PlaybackApi, EngineTimeIsReadWhileTheEngineAdvances)
{
    ASSERT_TRUE(PlaybackAPI::startEngine());
    const int64_t first = PlaybackAPI::engineTime();
    // Only a strictly later time passes, so the playback thread must really have run frames while
    // this thread was reading.
    EXPECT_TRUE(eventually([first] { return PlaybackAPI::engineTime() > first; }));
    PlaybackAPI::stopEngine();
}

TEST_F(PlaybackApi, TimeSourcesAcceptOnlyTheirBuses)
{
    openProject();
    {
        Archive::EditContext context(m_project->id());
        // The bus object is stored under its fixed OBJECT_ID, so there is one per project, and the
        // band check further down reads its count from there.
        auto buses = Archive::ObjectPtr<AudioBuses>::fromNewObject(new AudioBuses());
        buses->setValue(1, 3); // bus 201 has three bands
        Archive::ObjectId id = AudioBuses::OBJECT_ID;
        Archive::add(AudioBuses::ARRAY_ID, id, buses, m_project->id());
        context.commit();
    }
    // The setters return nothing, so a refusal shows only as an unchanged source bus: 2 is no
    // default source and leaves 0, while 1 is taken.
    PlaybackAPI::setTimelineDefaultSource(2, 2);
    EXPECT_EQ(PlaybackAPI::timelineSourceBus(2), 0);
    PlaybackAPI::setTimelineDefaultSource(2, 1);
    EXPECT_EQ(PlaybackAPI::timelineSourceBus(2), 1);

    // Bus 112 is refused and the default source 1 stays; 111 is accepted together with its offset
    // of 40.
    PlaybackAPI::setTimelineTimecodeSource(2, 112, 40);
    EXPECT_EQ(PlaybackAPI::timelineSourceBus(2), 1);
    PlaybackAPI::setTimelineTimecodeSource(2, 111, 40);
    EXPECT_EQ(PlaybackAPI::timelineSourceBus(2), 111);
    EXPECT_EQ(PlaybackAPI::timelineTimeOffset(2), 40);

    // Neither call may change anything, even in part. The first names an unsuitable bus, the
    // second asks for band 4 of a bus with three, so the timecode bus 111 remains.
    PlaybackAPI::setTimelineAudioSource(2, 199, 1, 1, true);
    PlaybackAPI::setTimelineAudioSource(2, 201, 4, 1, true); // more bands than the bus has
    EXPECT_EQ(PlaybackAPI::timelineSourceBus(2), 111);
    // Band 3 is the last one of bus 201 and is accepted, so bands count from 1.
    PlaybackAPI::setTimelineAudioSource(2, 201, 3, 2, true);
    EXPECT_EQ(PlaybackAPI::timelineSourceBus(2), 201);
    EXPECT_EQ(PlaybackAPI::timelineAudioBand(2), 3);
    EXPECT_EQ(PlaybackAPI::timelineAudioChannel(2), 2);
    EXPECT_TRUE(PlaybackAPI::timelineAudioPeak(2));
}

TEST_F(PlaybackApi, StateQueriesAndGroupQueries)
{
    auto* other = static_cast<RecordingTimeline*>(engine().timelines().insert(8, std::make_unique<RecordingTimeline>()));
    // The second number of the key is the timeline id: timeline 2 is in group 1 and timeline 8 in
    // group 2. In the queries below, group -1 asks about every group.
    m_reader->playbackGroups[{14, 2}] = 1;
    m_reader->playbackGroups[{14, 8}] = 2;

    EXPECT_FALSE(PlaybackAPI::anyTimelineOnstageInGroup(-1));
    PlaybackAPI::startTimeline(8, 0);
    other->onstage = true; // its elements gave output in the last frame
    EXPECT_TRUE(PlaybackAPI::anyTimelineOnstageInGroup(-1));
    EXPECT_TRUE(PlaybackAPI::anyTimelineOnstageInGroup(2));
    EXPECT_FALSE(PlaybackAPI::anyTimelineOnstageInGroup(1));
    // A timeline holding at its end still counts as running for its group, although its own
    // running flag is off and it is reported as released.
    other->holding = true;
    other->running = false;
    EXPECT_TRUE(PlaybackAPI::anyTimelineHoldingAtEndInGroup(2));
    EXPECT_TRUE(PlaybackAPI::anyTimelineRunningInGroup(2));
    EXPECT_TRUE(PlaybackAPI::timelineIsReleased(8));
    EXPECT_FALSE(PlaybackAPI::anySceneOnstageInGroup(-1));

    m_timeline->length = 100000;
    m_timeline->start(0, own);
    m_timeline->onstage = true;
    m_timeline->setPaused(true);
    m_timeline->setRate(0x8000);
    m_timeline->setPosition(250);
    // The source starts at -1 because 0 is the expected answer; a value the call failed to write
    // would otherwise go unnoticed.
    uint8_t flags = 0;
    int64_t position = 0;
    int32_t source = -1;
    ASSERT_TRUE(PlaybackAPI::timelineState(2, flags, position, source));
    EXPECT_EQ(flags, PlaybackAPI::Running | PlaybackAPI::Paused | PlaybackAPI::Holding | PlaybackAPI::Onstage
                         | PlaybackAPI::RateChanged);
    // The timeline's position of 250 is reported as 2500: the facade multiplies by ten, here and
    // in timelinePosition.
    EXPECT_EQ(position, 2500);
    EXPECT_EQ(source, 0);
    EXPECT_EQ(PlaybackAPI::timelinePosition(2), 2500);
    EXPECT_FALSE(PlaybackAPI::timelineState(3, flags, position, source));
}

TEST_F(PlaybackApi, PositionFractionsUseThePlayedCueListOnBothRoads)
{
    // The stored length of 1000 differs on purpose from the last cue's time of 400. The fraction
    // 0x8000 is half of 0x10000, so the cue list gives 200 where the stored length would give 500.
    m_reader->lengths[2] = 1000;
    auto cues = std::make_shared<PlayCuelist>();
    cues->cues.resize(2);
    cues->cues[1].time = 400;
    m_timeline->setCuelist(cues);
    m_timeline->start(0, own);
    PlaybackAPI::setTimelinePositionFraction(2, 0, 0x8000);
    EXPECT_EQ(m_timeline->position, 200) << "direct: the time of the last cue";

    ASSERT_TRUE(PlaybackAPI::startEngine());
    // 0x4000 is a quarter: 100 of the played 400, against 250 of the stored 1000.
    PlaybackAPI::setTimelinePositionFraction(2, 0, 0x4000);
    PlaybackAPI::waitForEngine();
    PlaybackAPI::stopEngine();
    EXPECT_EQ(m_timeline->position, 100) << "queued: the same length, not the stored one";
    EXPECT_EQ(PlaybackAPI::timelineLength(2), 1000);
    EXPECT_EQ(PlaybackAPI::timelineLength(3), 0);
}

TEST_F(PlaybackApi, MastersAndSchedulesWorkOnEitherPath)
{
    const GroupFaderKey key = 0x00050001;
    EXPECT_EQ(PlaybackAPI::getIntensityMaster(key), 100);
    PlaybackAPI::setMasterIntensity(key, 0, 0x8000, 0, 0);
    // The new master value counts only after the engine's time has advanced; 0x8000 of 0x10000
    // then reads as 50 percent.
    engine().advance(1);
    EXPECT_EQ(PlaybackAPI::getIntensityMaster(key), 50);

    PlaybackAPI::setScheduleSuppressed(true);
    EXPECT_TRUE(PlaybackAPI::scheduleSuppressed());
    ASSERT_TRUE(PlaybackAPI::startEngine());
    PlaybackAPI::setScheduleSuppressed(false);
    // Lowers the master by 0x8000, another 50 points, so the 50 set on the direct road ends at 0.
    PlaybackAPI::decreaseIntensity(key, 0, 0x8000, 0, 0);
    PlaybackAPI::waitForEngine();
    PlaybackAPI::stopEngine();
    EXPECT_FALSE(PlaybackAPI::scheduleSuppressed());
    EXPECT_EQ(PlaybackAPI::getIntensityMaster(key), 0);

    // The engine is process-wide: leave the master as the next test expects it.
    PlaybackAPI::setMasterIntensity(key, 0, 0x10000, 0, 0);
    engine().advance(1);
    EXPECT_EQ(PlaybackAPI::getIntensityMaster(key), 100);
}

TEST_F(PlaybackApi, StartingTheEngineSetsTheAstronomicalSite)
{
    m_reader->hasSite = true;
    m_reader->siteLatitude = {0, 52, 0, 0};
    m_reader->siteLongitude = {0, 13, 0, 0};
    ASSERT_TRUE(PlaybackAPI::startEngine());
    PlaybackAPI::stopEngine();
    // Longitude is kept in 65536ths of a degree, so 13 degrees read 851968. The clock is static
    // and keeps its site after the engine stops.
    EXPECT_EQ(AstroClock::longitude(), 13 * 65536);
    EXPECT_EQ(AstroClock::solarTimes(5, 20)[AstroClock::Sunrise], 10020);
}

TEST_F(PlaybackApi, TheSiteAndOverridePriorityComeFromTheProjectProperties)
{
    // This also drops the reader made in SetUp, so m_reader must not be used in the rest of this
    // test.
    engine().setProjectReader(nullptr); // the engine's own reads
    openProject();
    {
        Archive::EditContext context(m_project->id());
        auto properties = Archive::ObjectPtr<ProjectProperties>::fromNewObject(new ProjectProperties());
        properties->location.latitude = GeoCoord{0, 70, 0, 0};
        properties->location.longitude = GeoCoord{0, 20, 0, 0};
        // The priority is taken from the low part of this value: 0x10007 gives 7, without the bit
        // set above it.
        properties->playbackParameter = 0x10007;
        Archive::ObjectId id = ProjectProperties::OBJECT_ID;
        Archive::add(ProjectProperties::ARRAY_ID, id, properties, m_project->id());
        context.commit();
    }
    ASSERT_TRUE(PlaybackAPI::startEngine());
    PlaybackAPI::stopEngine();
    EXPECT_EQ(AstroClock::longitude(), 20 * 65536);
    EXPECT_EQ(AstroClock::solarTimes(11, 20)[AstroClock::CivilDawn], 30840);

    // The override playback takes its priority when the change is signalled; with the engine
    // stopped, this happens within the call.
    PlaybackAPI::projectPropertiesChanged(Archive::ObjectChangeSignal(m_project->id(), 0, 0, {}, {}));
    EXPECT_EQ(engine().enginePlayback(PlaybackEngine::OverridePlaybackIndex)->priority, 7);
    PlaybackAPI::syncArchiveChanges();
}

TEST_F(PlaybackApi, AnUnsetSiteLeavesTheClockAlone)
{
    engine().setProjectReader(nullptr);
    openProject();
    {
        Archive::EditContext context(m_project->id());
        auto properties = Archive::ObjectPtr<ProjectProperties>::fromNewObject(new ProjectProperties());
        // The unset mark in the latitude's sign is enough to make the whole site count as missing;
        // the longitude is not marked.
        properties->location.latitude = GeoCoord{LocationData::UNSET_SIGN, 0, 0, 0};
        Archive::ObjectId id = ProjectProperties::OBJECT_ID;
        Archive::add(ProjectProperties::ARRAY_ID, id, properties, m_project->id());
        context.commit();
    }
    // The clock is shared by the process, so it first gets a known site. Had the start applied the
    // unset location, the longitude would no longer read 5 degrees.
    AstroClock::setSite({0, 10, 0, 0}, {0, 5, 0, 0}, DateTime());
    ASSERT_TRUE(PlaybackAPI::startEngine());
    PlaybackAPI::stopEngine();
    EXPECT_EQ(AstroClock::longitude(), 5 * 65536);
}

} // namespace playback_api_test
