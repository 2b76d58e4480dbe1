/*
 * Tests the clock arithmetic of PlaybackBase and the start, look and release cycle of
 * StaticScenePlayback, without a playback thread. An EngineClock sets the engine time by running a
 * frame; the test then ticks its playback by hand, and the tick derives position, media time and
 * cue clocks from that engine time. Scene starts and ends are observed through a recording trigger
 * manager, looks through a scene that notes them instead of playing them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "play_test_support.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "scenes/static_scene.h"

namespace playback_base_test {

using namespace play_test;

// Keeps starts and ends in one list, so their order can be checked along with their ids. The
// timeline events are ignored, but have to be defined for the class to be instantiated.
class SceneEvents : public TriggerManagerInterface
{
public:
    void tick(int) override {}
    void reset() override {}
    void raiseTimelineStarted(int32_t, int32_t, int32_t) override {}
    void dispatchTimelineEnd(int32_t, int32_t) override {}
    void raiseTimelineFlag(int32_t, uint16_t, int64_t) override {}
    void raiseTimelineEnded(int32_t, int32_t, int32_t) override {}
    void raiseSceneStarted(int32_t id, int32_t) override { events.push_back("started " + std::to_string(id)); }
    void raiseSceneEnded(int32_t id, int32_t) override { events.push_back("ended " + std::to_string(id)); }
    std::vector<std::string> events;
};

// A scene playback that records the looks it applies instead of playing them.
class RecordingScene : public StaticScenePlayback
{
public:
    using StaticScenePlayback::StaticScenePlayback;
    // Notes the position along with the arguments, as it is at the moment the look is applied. No
    // elements are created, so the tests need no players.
    void applyLook(const Look&, int32_t startTime, int32_t key, int32_t fade, bool samePlayback,
                   bool reuseClock) override
    {
        applied.push_back({startTime, key, fade, samePlayback, reuseClock, position});
    }
    struct Applied
    {
        int32_t startTime, key, fade;
        bool samePlayback, reuseClock;
        int64_t position;
    };
    std::vector<Applied> applied;
};

// Gives each test an engine of its own. The playbacks tested with it are only pointed at this
// engine, not inserted into its tables, so a frame does not tick them and the tests must do so.
struct EngineClock
{
    PlaybackEngine engine;
    SceneEvents events;
    EngineClock() { engine.setTriggerManager(&events); }
    void at(uint64_t time) { engine.frame(time); }
};

TEST(PlaybackBase, PositionFollowsEngineTimeAtTheRate)
{
    EngineClock clock;
    PlaybackBase playback;
    playback.engine = &clock.engine;
    clock.at(1000);
    playback.tick();
    EXPECT_EQ(playback.position, 1000);

    // At 1101 the source time is 1101 - 100 = 1001. The distance from the base is 1001 - 500 =
    // 501, half of which is 250.5, rounded to 251; added to 40 this gives 291.
    playback.pauseOffset = 100;
    playback.rateBaseTime = 500;
    playback.positionAtBase = 40;
    playback.rate = 0x8000;
    clock.at(1101);
    playback.tick();
    // (1001 - 500) / 2 rounds half up.
    EXPECT_EQ(playback.position, 40 + 251);
    EXPECT_EQ(playback.sourceTime, 1001);
    EXPECT_EQ(playback.heldTime, 1001);

    playback.rate = 0x10000;
    EXPECT_EQ(playback.positionAt(1001), 40 + 501);
    clock.engine.setTimelineSimulationMode(true);
    EXPECT_EQ(playback.positionAt(1001), 40 + 501) << "the scaled form agrees at normal speed";

    // The reset clears the pause offset and the base as well as the rate, so the position equals
    // the engine time again.
    playback.reset();
    EXPECT_EQ(playback.rate, 0x10000);
    EXPECT_EQ(playback.position, 1101);
}

TEST(PlaybackBase, TickLatchesOnstageAndTheMediaClock)
{
    EngineClock clock;
    PlaybackBase byPosition;
    PlaybackBase byRawTime(PlaybackBase::FollowsRawTime, 10);
    for (PlaybackBase* playback : {&byPosition, &byRawTime}) {
        playback->engine = &clock.engine;
        // The held-back 300 count for only one of the two: the first playback's media time is 1000
        // - 300 - 50 = 650, the raw-time one's 1000 - 50 = 950.
        playback->pauseOffset = 300;
        playback->fxTimer.mediaStartTime = 50;
        playback->outputThisFrame = true;
    }
    clock.at(1000);
    byPosition.tick();
    byRawTime.tick();
    EXPECT_EQ(byPosition.fxTimer.mediaElapsed, 700 - 50);
    EXPECT_EQ(byRawTime.fxTimer.mediaElapsed, 1000 - 50) << "keeps running while the clock is held back";
    // A tick moves the output mark into onstage and clears it. With no new output before the
    // second tick, onstage therefore falls back to false.
    EXPECT_TRUE(byPosition.onstage);
    EXPECT_FALSE(byPosition.outputThisFrame);
    byPosition.tick();
    EXPECT_FALSE(byPosition.onstage);
}

TEST(PlaybackBase, CueClocksRunWhileUsedAndOutliveTheirPlayback)
{
    EngineClock clock;
    auto playback = std::make_unique<PlaybackBase>();
    playback->engine = &clock.engine;
    // What keeps a clock in the playback is its users count, not the shared pointers to it: this
    // one is dropped although the test still holds it.
    std::shared_ptr<VideoTimer> unused = playback->addCueClock(0, 1);
    std::shared_ptr<VideoTimer> later = playback->addCueClock(500, 2);
    std::shared_ptr<VideoTimer> running = playback->addCueClock(100, 3);
    later->users = 1;
    running->users = 1;

    clock.at(300);
    playback->tick();
    ASSERT_EQ(playback->cueClocks.size(), 2u) << "a clock with no users goes at the next frame";
    EXPECT_EQ(playback->cueClocks[0], later) << "the rest keep their order";
    // At 300 the clock starting at 500 stays at 0 instead of going to -200, while the one started
    // at 100 has run for 200.
    EXPECT_EQ(later->elapsed, 0) << "not before its start";
    EXPECT_EQ(running->elapsed, 200);

    // An element still holding a clock keeps it readable after its playback is gone.
    std::weak_ptr<VideoTimer> gone = unused;
    // With the test's own pointer gone the clock expires, which proves that the playback kept no
    // hidden reference to it.
    unused.reset();
    EXPECT_TRUE(gone.expired());
    playback.reset();
    EXPECT_EQ(running->elapsed, 200);
    EXPECT_EQ(running.use_count(), 1);
}

TEST(StaticScenePlayback, LookPlaysInTheFrameAfterTheStart)
{
    EngineClock clock;
    RecordingScene scene(0, 0, 17);
    scene.engine = &clock.engine;
    scene.scene = Archive::ConstObjectPtr<StaticScene>();
    clock.at(1000);
    // The start falls on the current engine time, so the position is 0. The look needs a position
    // above 0 and so waits for a later frame, here at position 6.
    scene.start(1000, 150);
    EXPECT_TRUE(scene.running);
    EXPECT_TRUE(scene.hasStarted);
    EXPECT_EQ(scene.position, 0);
    EXPECT_EQ(clock.events.events, std::vector<std::string>{"started 17"});

    scene.tick();
    EXPECT_FALSE(scene.lookApplied) << "position 0 is not above 0";
    clock.at(1006);
    scene.tick();
    EXPECT_EQ(scene.position, 6);
    EXPECT_TRUE(scene.lookApplied);
    EXPECT_EQ(scene.firstLookFade, INT_MAX) << "later plays use the look's own fade";
}

TEST(StaticScenePlayback, ReleaseOfAnIdleSceneDoesNothing)
{
    EngineClock clock;
    StaticScenePlayback scene(0, 0, 4);
    scene.engine = &clock.engine;
    // The scene was never started, so there is nothing to release: no end is raised and the scene
    // does not count as released.
    scene.releaseAt(100, INT_MAX);
    EXPECT_TRUE(clock.events.events.empty());
    EXPECT_FALSE(scene.released());
}

TEST(StaticScenePlayback, SimulationRaisesNoSceneEvents)
{
    EngineClock clock;
    clock.engine.setTimelineSimulationMode(true);
    StaticScenePlayback scene(0, 0, 4);
    scene.engine = &clock.engine;
    scene.start(0, INT_MAX);
    // The state still changes as usual in simulation; only the events to the trigger manager are
    // held back.
    scene.releaseAt(0, INT_MAX);
    EXPECT_TRUE(scene.released());
    EXPECT_TRUE(clock.events.events.empty());
}

TEST(StaticScenePlayback, RestartAndReleaseActOnTheSceneElements)
{
    EngineClock clock;
    Rig rig({{0, definition(false)}});
    auto owned = std::make_unique<StaticScenePlayback>(0, 0, 9);
    StaticScenePlayback& scene = *owned;
    scene.engine = &clock.engine;
    // The scene finds its elements through the engine's players, so the player has to be in that
    // table for the release and the stop to reach it.
    PlayFixElement* player = clock.engine.players().insert(rig.elementId, std::move(rig.player));
    rig.player = nullptr;
    ASSERT_TRUE(player);

    scene.start(0, INT_MAX);
    clock.at(10);
    scene.tick();
    PlayParam& intensity = *player->param(0);
    Lkel lkel;
    lkel.setFuncId(0);
    lkel.setValueOrId(200);
    LookContext cue;
    cue.player = player;
    PlayElPtr element = LtpPlayEl<uint8_t>::create(&scene, 1, &scene.fxTimer);
    // Stays usable after the move because the parameter then owns the element. The stop below
    // destroys it, so it must not be read after that.
    PlayEl* raw = element.get();
    static_cast<LtpPlayEl<uint8_t>*>(raw)->initialise(lkel, intensity, cue);
    intensity.addElement(std::move(element), true);
    player->refresh();
    ASSERT_TRUE(raw->touched());

    scene.releaseAt(10, INT_MAX);
    EXPECT_TRUE(raw->isReleasing());
    EXPECT_EQ(raw->fadeTime(), 200) << "the default release fade of the playback";
    EXPECT_EQ(clock.events.events, (std::vector<std::string>{"started 9", "ended 9"}));

    scene.stop();
    EXPECT_TRUE(intensity.elements().empty()) << "stop removes the elements at once";
    // Takes the player out while the rig still exists; the rig is declared after the clock and
    // would otherwise be destroyed before the engine and its players.
    clock.engine.players().take(rig.elementId);
}

TEST(StaticScenePlayback, ChangedSceneReplaysItsLookAtOnce)
{
    EngineClock clock;
    RecordingScene scene(0, 0, 3);
    scene.engine = &clock.engine;
    scene.start(0, 40);
    clock.at(5);
    scene.tick();
    ASSERT_TRUE(scene.lookApplied);
    // A new scene clears only the mark that the look was applied. The next tick then plays it
    // without a second start, and the scene keeps running.
    scene.setScene(Archive::ConstObjectPtr<StaticScene>());
    EXPECT_FALSE(scene.lookApplied);
    clock.at(6);
    scene.tick();
    EXPECT_TRUE(scene.lookApplied);
    EXPECT_TRUE(scene.running);
}

} // namespace playback_base_test
