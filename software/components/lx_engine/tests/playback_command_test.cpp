/*
 * Checks what each kind of PlaybackCommand does when PlaybackEngine executes it, including how its
 * numbers are laid out. The engine here belongs to the test and has no playback thread, so execute
 * acts at once and the result can be read on the next line. Commands go through the engine to
 * recording timelines, scenes, spaces, tags and the two engine playbacks. Time moves only when a
 * test calls advance.
 */
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "playback/playback_engine.h"
#include "schedule/schedule_engine.h"

namespace playback_command_test {

using engine_test::RecordingPlayback;
using engine_test::RecordingScene;
using engine_test::RecordingTimeline;
using Call = RecordingTimeline::Call;

// The fade value that leaves the choice to the playback itself; kinds that carry no fade also
// arrive with it.
constexpr int32_t own = 0x7fffffff;

// A stopped engine executes commands directly, as the playback thread does in its
// command step.
class CommandExecution : public ::testing::Test
{
protected:
    // The engine owns every part inserted here. The raw pointers, taken before the moves, only
    // look into them and must not be used once a part has been replaced.
    void SetUp() override
    {
        m_timeline = addTimeline(2);
        m_scene = static_cast<RecordingScene*>(m_engine.scenes().insert(6, std::make_unique<RecordingScene>()));
        auto overrides = std::make_unique<RecordingPlayback>();
        m_overrides = overrides.get();
        m_engine.setEnginePlayback(PlaybackEngine::OverridePlaybackIndex, std::move(overrides));
        auto preview = std::make_unique<RecordingPlayback>(PlaybackBase::FollowsRawTime, 10);
        m_preview = preview.get();
        m_engine.setEnginePlayback(PlaybackEngine::PreviewPlaybackIndex, std::move(preview));
        auto reader = std::make_unique<engine_test::TableReader>();
        m_reader = reader.get();
        m_engine.setProjectReader(std::move(reader));
        auto spaces = std::make_unique<engine_test::RecordingSpaceEngine>();
        m_spaces = spaces.get();
        m_engine.setSpaceEngine(std::move(spaces));
        auto tags = std::make_unique<engine_test::RecordingTagEngine>();
        m_tags = tags.get();
        m_engine.setTagEngine(std::move(tags));
    }

    RecordingTimeline* addTimeline(int32_t id)
    {
        return static_cast<RecordingTimeline*>(m_engine.timelines().insert(id, std::make_unique<RecordingTimeline>()));
    }

    // The id comes first in the argument list because nearly every kind needs it. It travels in
    // p1, while p0 holds the 64-bit time and p2 mostly the fade.
    void run(int32_t kind, int32_t p1 = 0, int64_t p0 = 0, int32_t p2 = 0, int32_t p3 = 0, int32_t p4 = 0)
    {
        PlaybackCommand command(kind);
        command.p0 = p0;
        command.p1 = p1;
        command.p2 = p2;
        command.p3 = p3;
        command.p4 = p4;
        m_engine.execute(command);
    }

    // For kinds that carry two 32-bit values in p0 instead of a time.
    void runHalves(int32_t kind, int32_t low, int32_t high)
    {
        PlaybackCommand command(kind);
        command.setP0Halves(low, high);
        m_engine.execute(command);
    }

    PlaybackEngine m_engine;
    RecordingTimeline* m_timeline = nullptr;
    RecordingScene* m_scene = nullptr;
    RecordingPlayback* m_overrides = nullptr;
    RecordingPlayback* m_preview = nullptr;
    engine_test::TableReader* m_reader = nullptr;
    engine_test::RecordingSpaceEngine* m_spaces = nullptr;
    engine_test::RecordingTagEngine* m_tags = nullptr;
};

TEST_F(CommandExecution, TimelineKindsReachTheTimelinePlayback)
{
    run(PlaybackCommand::StartTimeline, 2, 300, own);
    run(PlaybackCommand::PauseTimeline, 2);
    EXPECT_TRUE(m_timeline->paused);
    run(PlaybackCommand::ResumeTimeline, 2);
    EXPECT_FALSE(m_timeline->paused);
    // Rate and position travel in p2, the place of the fade in the start and release kinds, and
    // carry no time.
    run(PlaybackCommand::SetTimelineRate, 2, 0, 0x8000);
    EXPECT_EQ(m_timeline->rate, 0x8000);
    run(PlaybackCommand::SetTimelinePosition, 2, 0, 450);
    EXPECT_EQ(m_timeline->position, 450);
    // Set by hand so that the release can be seen to clear it.
    m_timeline->holding = true;
    run(PlaybackCommand::ReleaseTimeline, 2, 500, 40);
    EXPECT_FALSE(m_timeline->holding);
    run(PlaybackCommand::ToggleTimeline, 2, 600, 25); // stopped: starts with the fade
    m_timeline->holding = true;
    run(PlaybackCommand::ToggleTimeline, 2, 700, 15); // running: releases
    EXPECT_FALSE(m_timeline->holding);
    EXPECT_EQ(m_timeline->calls, (std::vector<Call>{{"start", 300, own},
                                                   {"release", 500, 40},
                                                   {"start", 600, 25},
                                                   {"release", 700, 15}}));
}

TEST_F(CommandExecution, ReleaseTimesKeepAll64Bits)
{
    // 4294967301 needs more than 32 bits; a time cut to 32 bits anywhere on the way would arrive
    // as 5.
    const int64_t late = (int64_t{1} << 32) + 5;
    run(PlaybackCommand::StartTimeline, 2, late, own);
    run(PlaybackCommand::ReleaseTimeline, 2, late + 1, 0);
    run(PlaybackCommand::StartScene, 6, late);
    run(PlaybackCommand::ReleaseScene, 6, late + 2, 0);
    // Only flag byte 0 is set, which selects the timelines. The scene therefore shows just its own
    // release at late + 2 and none at late + 3.
    run(PlaybackCommand::ReleaseAll, PlaybackCommand::withByte(0, 0, 1), late + 3, 0);
    EXPECT_EQ(m_timeline->calls,
              (std::vector<Call>{{"start", late, own}, {"release", late + 1, 0}, {"release", late + 3, 0}}));
    EXPECT_EQ(m_scene->releases, (std::vector<std::pair<int64_t, int32_t>>{{late + 2, 0}}));
}

TEST_F(CommandExecution, IdsOutsideTheTableOrOnEmptySlotsDoNothing)
{
    // Mixes slots that hold no playback, such as 3, with ids like -1 that no table can have. The
    // real timeline 2 and scene 6 must stay untouched, so a bad id is not redirected to another
    // slot.
    for (int32_t id : {500, 501, -1, 3, 499}) {
        run(PlaybackCommand::ReleaseTimeline, id, 10, 0);
        run(PlaybackCommand::StartTimeline, id, 10, 0);
        run(PlaybackCommand::StartScene, id, 10);
    }
    EXPECT_TRUE(m_timeline->calls.empty());
    EXPECT_TRUE(m_scene->starts.empty());
}

TEST_F(CommandExecution, TimelineSimulationRewindsAndUsesEngineTime)
{
    m_engine.advance(900);
    m_engine.setTimelineSimulationMode(true);
    // In simulation the times 123 and 456 in the commands are ignored in favour of the engine time
    // 900. The reset comes before the start, so that the timeline begins from its beginning.
    run(PlaybackCommand::StartTimeline, 2, 123, 30);
    run(PlaybackCommand::ReleaseTimeline, 2, 456, 0);
    EXPECT_EQ(m_timeline->calls, (std::vector<Call>{{"reset", 0, 0}, {"start", 900, 30}, {"release", 900, 0}}));
}

TEST_F(CommandExecution, JumpsInTimelineSimulationGoBackNoFurtherThanTheRun)
{
    m_engine.advance(200);
    // A jump takes effect with the next advance. Going back 300 from 200 would give -100, which is
    // raised to 0; the engine now runs 200 behind the time passed to advance.
    runHalves(PlaybackCommand::JumpTime, -300, 2);
    m_engine.advance(200);
    EXPECT_EQ(m_engine.engineTime(), 0) << "outside simulation only the zero floor limits it";

    m_engine.advance(5000);
    m_engine.setTimelineSimulationMode(true);
    // The high half of the jump names timeline 2, which has run for only 100, so the jump of -300
    // is cut to -100. From 4800 the engine goes back to 4700.
    m_timeline->positionSinceStart = 100;
    runHalves(PlaybackCommand::JumpTime, -300, 2);
    m_engine.advance(5000);
    EXPECT_EQ(m_engine.engineTime(), 5000 - 200 - 100);
}

TEST_F(CommandExecution, SceneKindsStartWithTheirOwnFade)
{
    run(PlaybackCommand::StartScene, 6, 40);
    run(PlaybackCommand::ToggleScene, 6, 50, 12); // running: release
    // The 12 applies only when the toggle releases; as a start it is ignored and the scene uses
    // its own fade.
    run(PlaybackCommand::ToggleScene, 6, 60, 12); // stopped: start as kind 7
    run(PlaybackCommand::ReleaseScene, 6, 70, 9);
    EXPECT_EQ(m_scene->starts, (std::vector<std::pair<int64_t, int32_t>>{{40, own}, {60, own}}));
    EXPECT_EQ(m_scene->releases, (std::vector<std::pair<int64_t, int32_t>>{{50, 12}, {70, 9}}));
}

TEST_F(CommandExecution, ALookStaysWithItsCommandAndIsFreedAfterExecution)
{
    auto freed = std::make_shared<bool>(false);
    {
        PlaybackCommand command(PlaybackCommand::PlayLook);
        command.setP0Halves(PlaybackEngine::PreviewPlaybackIndex, 0);
        // A shared_ptr built with a deleter calls it even for a null pointer, so the look's
        // release can be observed without building a real one.
        command.payload = std::make_unique<PlaybackCommand::Payload>(
            std::shared_ptr<const Look>(static_cast<const Look*>(nullptr), [freed](const Look*) { *freed = true; }));
        m_engine.execute(command);
        EXPECT_EQ(m_preview->lookFades, std::vector<int32_t>{0});
        EXPECT_EQ(m_preview->lastKey, -1);
        // The recorder holds a second reference to the look. Once it is gone, the command's
        // payload is the last owner, and the look is freed when the command goes out of scope.
        m_preview->lastLook.reset();
    }
    EXPECT_TRUE(*freed);

    PlaybackCommand outOfRange(PlaybackCommand::PlayLook);
    outOfRange.setP0Halves(3, 0);
    m_engine.execute(outOfRange); // no playback at index 3: nothing
}

TEST_F(CommandExecution, KindElevenReleasesOverridesOrDropsThePreview)
{
    m_engine.advance(77);
    // The low half picks the playback, 0 for the overrides and 1 for the preview, and the high
    // half is the fade. No time is carried, so the release uses the engine time 77.
    runHalves(PlaybackCommand::ReleaseEnginePlayback, 0, 35);
    EXPECT_EQ(m_overrides->releases, (std::vector<std::pair<int64_t, int32_t>>{{77, 35}}));
    runHalves(PlaybackCommand::ReleaseEnginePlayback, 1, 35);
    EXPECT_TRUE(m_preview->releases.empty()) << "the preview leaves the players at once";
}

TEST_F(CommandExecution, GroupOverridesApplyToTheGroupsElements)
{
    // Listed out of order on purpose: the command carries only the group id, and the elements
    // looked up for it arrive sorted as 3, 12, 40.
    m_reader->groups[5] = {12, 3, 40};
    PlaybackCommand command(PlaybackCommand::OverrideGroup);
    OverrideValues values;
    values.intensity = 0x8000;
    command.payload = std::make_unique<PlaybackCommand::Payload>(PlaybackCommand::GroupOverride{5, values});
    m_engine.execute(command);
    ASSERT_EQ(m_overrides->overrides.size(), 1u);
    EXPECT_EQ(m_overrides->overrides[0].first, (std::vector<uint32_t>{3, 12, 40}));
    EXPECT_EQ(m_overrides->overrides[0].second, values);
}

TEST_F(CommandExecution, ReleaseAllInGroupHonoursTheFlagsAndInversion)
{
    RecordingTimeline* other = addTimeline(9);
    m_timeline->playbackGroup = 1;
    other->playbackGroup = 2;
    // The scene's group comes from the project reader, while the timelines carry theirs in a
    // field. This puts scene 6 in group 2.
    m_reader->playbackGroups[{6, 6}] = 2;
    m_timeline->start(0, own);
    other->start(0, own);
    m_timeline->calls.clear();
    other->calls.clear();

    PlaybackCommand command(PlaybackCommand::ReleaseAllInGroup);
    command.p0 = 100;
    command.p2 = 20;
    command.p3 = 1;
    // Byte 0 selects the timelines and byte 1 the scenes. With group 1 in p3 and the inversion in
    // p4, timeline 2 is spared, while timeline 9 and the scene, both in group 2, are released.
    command.p1 = PlaybackCommand::withByte(PlaybackCommand::withByte(0, 0, 1), 1, 1);
    command.p4 = PlaybackCommand::withByte(0, 0, 1); // every group but 1
    m_engine.execute(command);
    EXPECT_TRUE(m_timeline->calls.empty());
    EXPECT_EQ(other->calls, (std::vector<Call>{{"release", 100, 20}}));
    EXPECT_EQ(m_scene->releases, (std::vector<std::pair<int64_t, int32_t>>{{100, 20}}));

    // Without a group the timeline of group 1 is released too. The flag for scenes is missing, so
    // the overrides stay until the next command sets both.
    run(PlaybackCommand::ReleaseAll, PlaybackCommand::withByte(0, 0, 1), 200, 5);
    EXPECT_EQ(m_timeline->calls.back(), (Call{"release", 200, 5}));
    EXPECT_TRUE(m_overrides->releases.empty()) << "overrides go only when both flags are set";
    run(PlaybackCommand::ReleaseAll, PlaybackCommand::withByte(PlaybackCommand::withByte(0, 0, 1), 1, 1), 300, 5);
    EXPECT_EQ(m_overrides->releases.size(), 1u);
}

TEST_F(CommandExecution, ResetAndClearLeaveTheClockRunningOrPausedAtZero)
{
    engine_test::CallbackTriggers triggers;
    m_engine.setTriggerManager(&triggers);
    m_engine.advance(1000);
    m_timeline->start(0, own);

    run(PlaybackCommand::ResetSimulation);
    EXPECT_FALSE(m_timeline->running);
    EXPECT_EQ(m_engine.engineTime(), 0);
    EXPECT_FALSE(m_engine.clockPaused());
    EXPECT_EQ(triggers.resets.load(), 1);
    EXPECT_EQ(m_tags->starts, 1);
    EXPECT_EQ(m_spaces->resets, 1);
    // The reset made 1000 the new zero of the running clock, so advancing to 1100 gives 100.
    m_engine.advance(1100);
    EXPECT_EQ(m_engine.engineTime(), 100);

    run(PlaybackCommand::ClearSimulation);
    EXPECT_TRUE(m_engine.clockPaused());
    EXPECT_EQ(m_tags->stops, 1);
    // After the clear the clock is paused, so 500 more leave the engine time at 0.
    m_engine.advance(1500);
    EXPECT_EQ(m_engine.engineTime(), 0);
    // The triggers are a local of this test and are destroyed before the engine, which must not
    // keep their address.
    m_engine.setTriggerManager(nullptr);
}

TEST_F(CommandExecution, ClockKindsPauseResumeAndSetRateAndSource)
{
    m_engine.advance(100);
    run(PlaybackCommand::PauseClock);
    EXPECT_TRUE(m_engine.clockPaused());
    run(PlaybackCommand::ResumeClock);
    EXPECT_FALSE(m_engine.clockPaused());
    // 0x20000 is twice the normal rate of 0x10000; rate and source mode both travel in the low
    // half of p0.
    runHalves(PlaybackCommand::SetClockRate, 0x20000, 0);
    EXPECT_EQ(m_engine.rate(), 0x20000);
    runHalves(PlaybackCommand::SetTimeSourceMode, 1, 0);
    EXPECT_EQ(m_engine.timeSourceMode(), 1);
}

TEST_F(CommandExecution, SpaceTagAndScheduleKindsReachTheirParts)
{
    m_engine.advance(10);
    run(PlaybackCommand::StartSpaceScene, 14, 333, 50);
    ASSERT_EQ(m_spaces->started.size(), 1u);
    EXPECT_EQ(m_spaces->started[0].sceneId, 14u);
    EXPECT_EQ(m_spaces->started[0].fade, 50);
    EXPECT_EQ(m_spaces->started[0].time, 333);
    run(PlaybackCommand::ClearSpaceOverride, 3, 0, 0);
    EXPECT_EQ(m_spaces->cleared, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}}));
    // This kind is sent without a fade, and the tag engine is given own in its place.
    run(PlaybackCommand::ActivateTag, 8, 444);
    ASSERT_EQ(m_tags->activations.size(), 1u);
    EXPECT_EQ(m_tags->activations[0].fade, own);
    EXPECT_EQ(m_tags->activations[0].time, 444);
    run(PlaybackCommand::SetScheduleSuppressed, 1, 10);
    EXPECT_TRUE(m_engine.scheduleEngine().isSuppressed());
    // The low half is the Julian day, the high half the milliseconds since midnight: 3600000 is
    // one hour. The schedule's window then opens at the midnight of that day, not at the time set.
    runHalves(PlaybackCommand::SetDateTime, 2460311, 3600000); // 1 January 2024, 01:00
    EXPECT_EQ(m_engine.scheduleEngine().lastTime(), QDateTime(QDate(2024, 1, 1), QTime(1, 0), Qt::UTC));
    EXPECT_EQ(m_engine.scheduleEngine().windowStart(), QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    run(PlaybackCommand::ClearSimulation);
    EXPECT_FALSE(m_engine.scheduleEngine().lastTime().isValid()) << "the clear forgets the schedule's window";
}

TEST_F(CommandExecution, KindsWithoutAnEffectAcceptTheirPayloads)
{
    // Numbers without an effect, up to 1000, are passed over quietly, and the payload is freed
    // with its command.
    for (int32_t kind : {15, 18, 26, 27, 29, 37, 99, 109, 111, 1000}) {
        PlaybackCommand command(kind);
        command.payload = std::make_unique<PlaybackCommand::Payload>(std::vector<uint8_t>{1, 2, 3});
        m_engine.execute(command);
    }
    EXPECT_TRUE(m_timeline->calls.empty());
    EXPECT_TRUE(m_overrides->overrides.empty());
}

TEST(PlaybackCommandLayout, HalvesAndFlagBytes)
{
    PlaybackCommand command;
    command.setP0Halves(-300, 7);
    EXPECT_EQ(command.p0Low(), -300);
    EXPECT_EQ(command.p0High(), 7);
    // -300 is 0xFFFFFED4 in 32 bits. Its sign must not spread into the high half, which would
    // overwrite the 7 there.
    EXPECT_EQ(static_cast<uint64_t>(command.p0), 0x00000007FFFFFED4u);
    // Each call replaces one byte and keeps the others: 1 in byte 0 and 0xff in byte 1 make
    // 0xff01. A byte is read back unsigned, as 255 and not as -1.
    const int32_t flags = PlaybackCommand::withByte(PlaybackCommand::withByte(0, 0, 1), 1, 0xff);
    EXPECT_EQ(flags, 0xff01);
    EXPECT_EQ(PlaybackCommand::byteOf(flags, 1), 0xff);
    EXPECT_EQ(PlaybackCommand::byteOf(flags, 2), 0);
}

} // namespace playback_command_test
