/*
 * Builds small projects with SmallProject, loads them into a PlaybackEngine and checks what
 * reaches the output: channel levels, driver sets and whole live records. A test fills the project
 * first, then calls loadProject, clears the suspension, starts a playback and steps the time by
 * hand through Frames. Live records travel as events to a registered receiver and are looked at
 * only after delivery. The remaining tests check lookups, skipped patch data and the trap for
 * loading while the engine runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "output/pixel_matrix.h"
#include "playback/output_drivers.h"
#include "playback/output_live.h"
#include "playback/play_fix_element.h"
#include "playback/playback_base.h"
#include "project_load_test_support.h"

using load_test::SmallProject;

namespace {

// Plays frames at 60 ms steps of raw time, from the time given.
struct Frames
{
    PlaybackEngine& engine;
    // Carried over between calls of run() and raised before each frame: run(1) followed by run(2)
    // plays at 6, 12 and 18. One unit is 10 ms.
    uint64_t raw = 0;
    void run(int count)
    {
        for (int i = 0; i < count; ++i) {
            raw += 6;
            engine.frame(raw);
        }
    }
};

} // namespace

TEST(ProjectLoad, ALoadedStaticScenePlaysIntoTheHandCheckedRecord)
{
    SmallProject project;
    const auto element = project.elements[0];
    const auto sceneId = project.addStaticScene(
        7, {project.value(element, load_test::kPan, 0x1234), project.value(element, load_test::kTilt, 0x80)});

    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    // Loading leaves the engine suspended, so a test that plays something has to call
    // setSuspended(false) first.
    EXPECT_TRUE(engine.suspended());
    EXPECT_TRUE(engine.skipNextFlush());
    ASSERT_NE(engine.elementPlayer(element), nullptr);
    ASSERT_NE(engine.driverSet(project.controller), nullptr);
    ASSERT_NE(engine.scenePlayback(sceneId), nullptr);
    // The index leads from the user number 7 to the scene's object id. A number it does not hold
    // gives -1, as the check after the unload shows.
    EXPECT_EQ(engine.sceneIndex(7), static_cast<int32_t>(sceneId));
    EXPECT_EQ(engine.fixtureIdFromUserNumber(101), static_cast<int32_t>(project.fixtures[0]));

    // In place before the first frame plays, so that a record sent too early would be caught by
    // the empty check below.
    output_test::ScopedReceiver live;
    engine.setSuspended(false);
    engine.scenePlayback(sceneId)->start(0, 0);
    Frames frames{engine};
    frames.run(1); // the scene plays its look; the first frame after a load sends nothing
    live.receiver.deliver();
    EXPECT_TRUE(live.receiver.records.empty());
    frames.run(1);
    live.receiver.deliver();
    ASSERT_EQ(live.receiver.records.size(), 1u);

    // 00 04 (Art-Net) | 64 x FF (every channel driven) | 00 01 (universe 1) | levels from
    // byte 68: channels 10-11 pan 12 34, channel 12 tilt 80, channel 13 the fixed 42,
    // channel 14 repeats channel 12; every other byte 00.
    std::array<uint8_t, LiveOutputRecord::SIZE> expected{};
    expected[1] = 0x04;
    // Bytes 2 to 65 hold one bit for each channel: 64 bytes of 8 bits cover 512 channels.
    for (int i = 2; i < 66; ++i)
        expected[i] = 0xFF;
    expected[67] = 0x01;
    expected[78] = 0x12;
    expected[79] = 0x34;
    expected[80] = 0x80;
    expected[81] = 0x42;
    expected[82] = 0x80;
    const LiveOutputRecord& record = live.receiver.records[0];
    // ASSERT stops at the first wrong byte, so a shifted record gives one message instead of a
    // long list.
    for (int i = 0; i < LiveOutputRecord::SIZE; ++i)
        ASSERT_EQ(record.bytes[i], expected[i]) << "byte " << i;

    engine.unloadProject();
    EXPECT_EQ(engine.elementPlayer(element), nullptr);
    EXPECT_EQ(engine.driverSet(project.controller), nullptr);
    EXPECT_EQ(engine.sceneIndex(7), -1);
}

namespace {

// A receiver that, like the controller link, keeps the record it took until it takes the
// next one, and notes where each record it was handed lives.
class HoldingReceiver : public QObject
{
public:
    bool event(QEvent* event) override
    {
        // Events of other kinds go on to QObject. An output event counts as handled even when
        // takeRecord() gives null; then nothing is noted and the held record stays.
        if (event->type() != OutputLive::DmxOutputEvent::eventType())
            return QObject::event(event);
        if (OutputLive::RecordPtr record = static_cast<OutputLive::DmxOutputEvent*>(event)->takeRecord()) {
            // The address and the bytes are taken before the move below, which leaves record
            // empty.
            addresses.push_back(record.get());
            last = record->bytes;
            // The earlier record is let go only here, once its successor has arrived, so the
            // sender needs another one to fill in the meantime.
            held = std::move(record);
        }
        return true;
    }

    OutputLive::RecordPtr held;
    // Only compared with each other, never read through, so an address may outlast its record.
    std::vector<const LiveOutputRecord*> addresses;
    std::array<uint8_t, LiveOutputRecord::SIZE> last{};
};

} // namespace

// Frame after frame of live output, the engine's drivers and the receiver pass the same
// few records back and forth: no record is made once the universe has its own, and every
// record still carries the frame's levels.
TEST(ProjectLoad, LiveOutputFramesReuseTheirRecords)
{
    SmallProject project;
    const auto element = project.elements[0];
    const auto sceneId = project.addStaticScene(7, {project.value(element, load_test::kPan, 0x1234)});
    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    engine.setSuspended(false);
    engine.scenePlayback(sceneId)->start(0, 0);

    HoldingReceiver receiver;
    OutputLive::setReceiver(&receiver);
    Frames frames{engine};
    // The first frame after a load sends nothing, so these four frames deliver three records at
    // most.
    for (int i = 0; i < 4; ++i) { // the universe gets its records
        frames.run(1);
        // Delivers the events waiting for the receiver at once, as the test runs no event loop.
        QCoreApplication::sendPostedEvents(&receiver);
    }
    // Both counters are compared with their values after the warm-up, so whatever was made earlier
    // does not count.
    const uint64_t made = OutputLive::recordsMade();
    const uint64_t eventsMade = OutputLive::eventsMade();
    receiver.addresses.clear();
    constexpr int kFrames = 60;
    for (int i = 0; i < kFrames; ++i) {
        frames.run(1);
        QCoreApplication::sendPostedEvents(&receiver);
    }
    EXPECT_EQ(OutputLive::recordsMade(), made);
    EXPECT_EQ(OutputLive::eventsMade(), eventsMade) << "the handled events' memory is posted again";
    ASSERT_EQ(receiver.addresses.size(), static_cast<size_t>(kFrames)) << "one record a frame";
    // std::unique drops only equal neighbours, hence the sort. The 60 noted addresses must shrink
    // to three or fewer.
    std::vector<const LiveOutputRecord*> distinct = receiver.addresses;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_LE(distinct.size(), 3u) << "the pending, the held and at most one spare";
    // Channel 0 is at byte 68 of the record, so bytes 78 and 79 are channels 10 and 11, the high
    // and the low byte of pan.
    EXPECT_EQ(receiver.last[68 + 10], 0x12);
    EXPECT_EQ(receiver.last[68 + 11], 0x34);

    // The receiver is a local object, so it is unregistered before it goes out of scope. The
    // record it holds is let go first, while the project is still loaded.
    receiver.held.reset();
    OutputLive::setReceiver(nullptr);
    engine.unloadProject();
}

TEST(ProjectLoad, ATimelineFromItsStoredCueListPlaysItsCues)
{
    SmallProject project;
    const auto element = project.elements[0];
    // Cue times are in units of 10 ms. The cue at 100000 has an empty look, yet it sets
    // lastCueTime and lies far beyond the frames played here.
    const auto timelineId =
        project.addTimeline(31, {{0, {project.value(element, load_test::kTilt, 10)}}, {50, {project.value(element, load_test::kTilt, 200)}},
                                 {100000, {}}});
    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    TimelinePlayback* timeline = engine.timelinePlayback(timelineId);
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->lastCueTime, 100000);
    EXPECT_EQ(engine.timelineIndex(31), static_cast<int32_t>(timelineId));
    EXPECT_EQ(engine.timelineName(static_cast<int32_t>(timelineId)), QStringLiteral("Timeline 31"));

    engine.setSuspended(false);
    timeline->start(0, 0);
    Frames frames{engine};
    // These two frames are at raw times 6 and 12, still before the cue at 50.
    frames.run(2);
    // Looked up once and read again after later frames. Tilt is on channel 12: the fixture starts
    // at channel 10 and tilt has offset 2.
    const auto* channels = engine.driverSet(project.controller)->channels(static_cast<int32_t>(project.universeId));
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ((*channels)[12].level(), 10);
    // Raw time goes on to 12 + 10 x 6 = 72.
    frames.run(10); // past 50 (0.5 s)
    EXPECT_EQ((*channels)[12].level(), 200);
    engine.unloadProject();
}

TEST(ProjectLoad, ScenePriorityIsTheScenesSecondNumber)
{
    SmallProject project;
    const auto low = project.addStaticScene(1, {project.value(project.elements[0], load_test::kTilt, 20)}, 1);
    const auto high = project.addStaticScene(2, {project.value(project.elements[0], load_test::kTilt, 90)}, 5);
    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    EXPECT_EQ(engine.scenePlayback(high)->priority, 5);
    engine.setSuspended(false);
    // The higher-priority scene wins although the lower one started later.
    engine.scenePlayback(high)->start(0, 0);
    Frames frames{engine};
    frames.run(1);
    // Starts at the engine's present time, after the other scene has played a frame. If the latest
    // start won, channel 12 would show 20 instead of 90.
    engine.scenePlayback(low)->start(engine.engineTime(), 0);
    frames.run(2);
    const auto* channels = engine.driverSet(project.controller)->channels(static_cast<int32_t>(project.universeId));
    EXPECT_EQ((*channels)[12].level(), 90);
    engine.unloadProject();
}

TEST(ProjectLoad, IndexesKeepTheLowerIdAndObjectsBeyondTheTablesAreSkipped)
{
    SmallProject project(2);
    {
        Archive::EditContext context(project.database);
        Archive::edit<Fixture>(project.fixtures[1])->userId.setNumber(101); // same number as the first
        context.commit();
    }
    // A universe naming a controller beyond the 40 driver sets, a universe with no
    // controller, and a patch record naming an element beyond the 2000 players.
    project.addUniverse(45, UniverseAddress(UniverseAddress::ArtNet, 9));
    project.addUniverse(-1, UniverseAddress(UniverseAddress::ArtNet, 10));
    {
        Archive::EditContext context(project.database);
        // Covers channels 100 to 103 of the universe that does load. Channel 100 must stay
        // unpatched, while the valid record in the same universe still patches channel 10.
        Archive::edit<Universe>(project.universeId)->insertPatchRecord(PatchRecord(5000, 0, 100, 4));
        context.commit();
    }

    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    EXPECT_EQ(engine.fixtureIdFromUserNumber(101), static_cast<int32_t>(project.fixtures[0]));
    // The one set belongs to the project's own controller; neither 45 nor -1 adds another.
    EXPECT_EQ(engine.driverSets().list().size(), 1u);
    const auto* channels = engine.driverSet(project.controller)->channels(static_cast<int32_t>(project.universeId));
    ASSERT_NE(channels, nullptr);
    EXPECT_FALSE((*channels)[100].patched());
    EXPECT_TRUE((*channels)[10].patched());
    engine.unloadProject();
}

TEST(ProjectLoad, ADaliUniverseIsNeverPatchedToADriver)
{
    SmallProject project;
    auto* dali = new Universe(project.controller, UniverseAddress(UniverseAddress::Dali, 0));
    // Element and controller are valid ones, so the Dali address type is what has to keep this
    // record away from a driver.
    dali->insertPatchRecord(PatchRecord(project.elements[0], 0, 0, 1));
    project.addObject(dali);
    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/project"), false);
    EXPECT_EQ(engine.driverSet(project.controller)->driver(UniverseAddress::Dali), nullptr);
    engine.unloadProject();
}

TEST(ProjectLoad, LoadingWhileRunningIsFatal)
{
#ifndef KORVEL_DEBUG_CHECKS
    // GTEST_SKIP returns from the test, so the death check below is not reached without the debug
    // checks.
    GTEST_SKIP() << "needs the debug checks";
#endif
    // The statement runs in a child process, so the trap ends only that process. The expected text
    // is a regular expression, which is why the brackets of isRunning() are escaped.
    EXPECT_DEATH(
        {
            PlaybackEngine engine;
            engine.start();
            engine.loadProject(QStringLiteral("/tmp/project"), false);
        },
        "Trap: 'isRunning\\(\\)' is TRUE");
}
