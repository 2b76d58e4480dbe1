/*
 * Drives one timeline playback by hand on a private engine and checks its position, current cue,
 * applied looks, raised events and rate. A test points the timeline at the engine, gives it cues,
 * sets the engine time, starts it, moves the time on and calls tick(), then reads the results.
 * Looks are caught by an override in the timeline itself, while start, flag and end events travel
 * through the engine to the recording trigger manager. Positions and engine times count hundredths
 * of a second, whereas sync flags and their windows are given in milliseconds, so a flag at 1000
 * lies at position 100.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "output_test_support.h"
#include "playback/astro_clock.h"
#include "playback/cuelist_adapter.h"
#include "playback/engine_neighbours.h"
#include "playback/playback_base.h"
#include "playback/playback_command.h"
#include "playback/playback_engine.h"
#include "programming/cue_list.h"
#include "programming/timeline.h"
#include "scoped_time_zone.h"

namespace timeline_playback_test {

// Writes the events it receives as text lines in order of arrival, so one comparison covers their
// order and their arguments. Scene events, ticks and resets leave no line, which means a test
// cannot tell from this list whether they came.
class TimelineEvents : public TriggerManagerInterface
{
public:
    void tick(int) override {}
    void reset() override {}
    void raiseTimelineStarted(int32_t id, int32_t flag, int32_t delay) override
    {
        events.push_back("start " + std::to_string(id) + " flag " + std::to_string(flag) + " delay "
                         + std::to_string(delay));
    }
    void dispatchTimelineEnd(int32_t id, int32_t delay) override
    {
        events.push_back("end " + std::to_string(id) + " delay " + std::to_string(delay));
    }
    void raiseTimelineFlag(int32_t id, uint16_t flag, int64_t time) override
    {
        events.push_back("flag " + std::to_string(id) + " " + std::to_string(flag) + " at " + std::to_string(time));
    }
    // The third argument does not appear in the text, so a wrong value there would go unnoticed by
    // the comparisons.
    void raiseTimelineEnded(int32_t id, int32_t flag, int32_t) override
    {
        events.push_back("released " + std::to_string(id) + " flag " + std::to_string(flag));
    }
    void raiseSceneStarted(int32_t, int32_t) override {}
    void raiseSceneEnded(int32_t, int32_t) override {}
    std::vector<std::string> events;
};

// A timeline that records the looks it applies.
class Timeline : public TimelinePlayback
{
public:
    // The last argument is the id that comes back in the event texts, as in "start 5 flag 0 delay
    // 0".
    explicit Timeline(uint32_t flags = 0) : TimelinePlayback(flags, 0, 5) {}
    // Takes the place of the base method, so no look is worked out here and lookCounter has to be
    // advanced by hand. The look itself and the last flag are dropped. The record puts the key
    // before the start time, the reverse of the parameter order, which matters when expected
    // values are written as plain brace lists.
    void applyLook(const Look&, int32_t startTime, int32_t key, int32_t fade, bool samePlayback, bool) override
    {
        applied.push_back({key, startTime, fade, samePlayback});
        ++lookCounter;
    }
    struct Applied
    {
        int32_t key, startTime, fade;
        bool samePlayback;
        // The defaulted comparison lets a test match whole records, and vectors of them, in one
        // expectation.
        bool operator==(const Applied&) const = default;
    };
    std::vector<Applied> applied;
};

// An engine with the event recorder already attached. The engine is given the address of the
// recorder, so the two belong in one object that stays where it is. Tests declare it before the
// timeline, so that the timeline, which points at the engine, is destroyed first.
struct Clock
{
    PlaybackEngine engine;
    TimelineEvents events;
    Clock() { engine.setTriggerManager(&events); }
    // Runs an engine frame at the given time. The tests call the timeline's tick() themselves
    // afterwards, so the time can move on without the timeline having looked at it yet.
    void at(uint64_t time) { engine.frame(time); }
};

// Builds cues in the order given, without sorting, so callers list rising times. A flag of 0 adds
// no macro, and so does a list with fewer than two cues. For example, cuesAt({0, 100, 200}, 9)
// puts flag 9 on the cue at 100.
std::shared_ptr<PlayCuelist> cuesAt(std::initializer_list<int32_t> times, uint16_t flagAtSecond = 0)
{
    auto list = std::make_shared<PlayCuelist>();
    for (int32_t time : times) {
        PlayCue cue;
        cue.time = time;
        list->cues.push_back(cue);
    }
    if (flagAtSecond && list->cues.size() > 1)
        list->cues[1].macros.push_back({PlayCueMacro::FLAG, flagAtSecond});
    return list;
}

TEST(TimelinePlayback, CueAtZeroPlaysInTheFrameOfTheStart)
{
    Clock clock;
    Timeline timeline;
    timeline.engine = &clock.engine;
    timeline.setCuelist(cuesAt({0, 100, 200}, 9));
    clock.at(1000);
    // No tick follows before the first checks: the look of the cue at 0 must come out of start()
    // itself, with the fade handed to start().
    timeline.start(1000, INT_MAX);
    ASSERT_EQ(timeline.applied.size(), 1u);
    EXPECT_EQ(timeline.applied[0], (Timeline::Applied{0, 0, INT_MAX, true}));
    EXPECT_TRUE(timeline.running);
    EXPECT_TRUE(timeline.holding);

    // Position 150 lies between the cues at 100 and 200, so index 1 is current. Its flag is
    // reported at 1000 + 100 = 1100, the moment the cue was due, and not at 1150 when the tick
    // noticed it.
    clock.at(1150);
    timeline.tick();
    EXPECT_EQ(timeline.currentCue, 1);
    EXPECT_EQ(timeline.applied.back(), (Timeline::Applied{1, 100, INT_MAX, true}));
    EXPECT_EQ(clock.events.events,
              (std::vector<std::string>{"start 5 flag 0 delay 0", "flag 5 9 at 1100"}));
}

TEST(TimelinePlayback, JumpBackReplaysCuesSilently)
{
    Clock clock;
    Timeline timeline;
    timeline.engine = &clock.engine;
    timeline.setCuelist(cuesAt({0, 100, 200, 300}, 9));
    clock.at(0);
    timeline.start(0, INT_MAX);
    clock.at(250);
    timeline.tick();
    EXPECT_EQ(timeline.currentCue, 2);
    // Flag 9 was already raised on the way forward, so both records are emptied to leave just what
    // the jump does.
    clock.events.events.clear();
    timeline.applied.clear();

    // Going back rebuilds the stage from the first cue: those at 0 and 100 lie at or before 120
    // and are applied again with fade 0 and samePlayback false, while the cue at 200 is left out.
    timeline.setPosition(120);
    EXPECT_EQ(timeline.position, 120);
    EXPECT_EQ(timeline.currentCue, 1);
    EXPECT_EQ(timeline.applied, (std::vector<Timeline::Applied>{{0, 0, 0, false}, {1, 100, 0, false}}));
    EXPECT_TRUE(clock.events.events.empty()) << "no macros run on a jump back";
}

TEST(TimelinePlayback, LoopRestartsByTheOvershoot)
{
    Clock clock;
    Timeline timeline(TimelinePlayback::Loop);
    timeline.engine = &clock.engine;
    timeline.setCuelist(cuesAt({0, 100}));
    clock.at(0);
    timeline.start(0, INT_MAX);
    clock.at(130);
    timeline.tick();
    // The last cue marks the end of the run at 100, and the tick comes 30 late. The new run is
    // counted from 100, not from 130, so it is already 30 in and repeated loops do not drift.
    EXPECT_EQ(timeline.startPosition, 100);
    EXPECT_EQ(timeline.positionSinceStart, 30);
    EXPECT_TRUE(timeline.running);
    EXPECT_TRUE(timeline.holding);
    // Stops the test here if events are missing, as the lines below index into the list.
    ASSERT_GE(clock.events.events.size(), 4u);
    EXPECT_EQ(clock.events.events[1], "released 5 flag 1") << "a looping end is not an explicit release";
    EXPECT_EQ(clock.events.events[2], "end 5 delay 30");
    EXPECT_EQ(clock.events.events[3], "start 5 flag 1 delay 30");
    EXPECT_EQ(timeline.currentCue, 0) << "the new run played its first cue";
}

TEST(TimelinePlayback, EndWithoutLoopReleasesAndFinishes)
{
    Clock clock;
    Timeline timeline;
    timeline.engine = &clock.engine;
    timeline.setCuelist(cuesAt({0, 100}));
    clock.at(0);
    timeline.start(0, INT_MAX);
    clock.at(120);
    // The same cues as in the loop test, but without the Loop flag: passing the end at 100 clears
    // both running and holding.
    timeline.tick();
    EXPECT_FALSE(timeline.running);
    EXPECT_FALSE(timeline.holding);
    EXPECT_EQ(timeline.displayTime(), 0) << "not running: the offset";
}

TEST(TimelinePlayback, EmptyCueListStopsAtTheFirstUpdateAndIdleReleaseDoesNothing)
{
    Clock clock;
    Timeline timeline;
    timeline.engine = &clock.engine;
    timeline.setCuelist(std::make_shared<PlayCuelist>());
    // Released before it was started, the timeline must stay silent and raise no end event.
    timeline.releaseAt(0, INT_MAX);
    EXPECT_TRUE(clock.events.events.empty());
    timeline.start(0, INT_MAX);
    // Set by hand so that the check below proves the tick cleared it, whatever start() left
    // behind.
    timeline.holding = true;
    timeline.tick();
    EXPECT_FALSE(timeline.running);
    EXPECT_FALSE(timeline.holding);
}

TEST(TimelinePlayback, SimulationRaisesNoEventsAndIgnoresTheOffset)
{
    Clock clock;
    clock.engine.setTimelineSimulationMode(true);
    Timeline timeline;
    timeline.engine = &clock.engine;
    timeline.timeOffset = 500;
    timeline.setCuelist(cuesAt({0, 100, 200}, 9));
    clock.at(0);
    timeline.start(0, INT_MAX);
    clock.at(150);
    timeline.tick();
    // The position is the plain 150 elapsed since the start, untouched by the offset of 500. The
    // flag on the cue at 100 has been passed by now, yet no event may appear.
    EXPECT_EQ(timeline.position, 150);
    EXPECT_EQ(timeline.currentCue, 1);
    EXPECT_TRUE(clock.events.events.empty());
}

// The editor's Play may reach the engine before the builder has delivered the timeline's
// cues (or after an edit left it none): the run goes on on its clock, and the cues play from
// its position as they come, instead of the timeline staying dark until Play is pressed again.
TEST(TimelinePlayback, SimulationStartedBeforeItsCuesPlaysThemFromItsPositionWhenTheyCome)
{
    Clock clock;
    clock.engine.setTimelineSimulationMode(true);
    Timeline timeline;
    timeline.engine = &clock.engine;
    timeline.setCuelist(std::make_shared<PlayCuelist>());
    clock.at(0);
    // A fade of 0, unlike the INT_MAX used elsewhere, lets the checks tell the start's own fade
    // from the INT_MAX that later cues carry.
    timeline.start(0, 0);
    clock.at(60);
    timeline.tick();
    EXPECT_TRUE(timeline.running) << "no cues yet: still started";
    EXPECT_TRUE(timeline.applied.empty());

    timeline.setCuelist(cuesAt({0, 100, 200}));
    // The clock kept counting from the start at 0, so at 150 two cues are due at once and both are
    // applied, in order. Counting from the arrival of the cues would have given a smaller
    // position.
    clock.at(150);
    timeline.tick();
    EXPECT_EQ(timeline.position, 150);
    EXPECT_EQ(timeline.currentCue, 1);
    ASSERT_EQ(timeline.applied.size(), 2u);
    EXPECT_EQ(timeline.applied[0], (Timeline::Applied{0, 0, 0, true})) << "the start's first-cue fade";
    EXPECT_EQ(timeline.applied[1], (Timeline::Applied{1, 100, INT_MAX, true}));

    // An edit that takes every cue away, then one that gives it cues again.
    timeline.setCuelist(std::make_shared<PlayCuelist>());
    clock.at(160);
    timeline.tick();
    EXPECT_TRUE(timeline.running);
    // Emptied so that the later check can be met just by looks applied after the cues return.
    timeline.applied.clear();
    timeline.setCuelist(cuesAt({0, 100, 200}));
    clock.at(170);
    timeline.tick();
    EXPECT_EQ(timeline.currentCue, 1);
    EXPECT_FALSE(timeline.applied.empty());
    EXPECT_TRUE(clock.events.events.empty());

    // Stopped, it waits for no cues.
    timeline.releaseAt(170, 0);
    // With running ended by the release and holding cleared by hand, nothing is left that would
    // let the new cues start the timeline.
    timeline.holding = false;
    timeline.setCuelist(cuesAt({0, 100}));
    clock.at(180);
    timeline.tick();
    EXPECT_FALSE(timeline.running);
}

TEST(TimelinePlayback, RateChangesKeepThePositionContinuous)
{
    Clock clock;
    Timeline timeline;
    timeline.engine = &clock.engine;
    // The far second cue keeps the timeline from reaching its end while the rate is being tested.
    timeline.setCuelist(cuesAt({0, 100000}));
    clock.at(0);
    timeline.start(0, INT_MAX);
    clock.at(400);
    timeline.tick();
    // Rates are fixed point with 0x10000 as normal speed, so this is half speed. The position must
    // stay at 400 when the rate changes; the next 200 of clock time then add 100, which gives 500.
    timeline.setRate(0x8000);
    timeline.tick();
    EXPECT_EQ(timeline.position, 400);
    clock.at(600);
    timeline.tick();
    EXPECT_EQ(timeline.position, 500);

    // Cancelling a synchronisation returns to normal speed without a jump.
    timeline.syncToFlag(0xFFFF);
    // After the call with 0xFFFF the rate is normal again, and the tick at the unchanged time 600
    // must still find position 500.
    EXPECT_EQ(timeline.rate, 0x10000);
    timeline.tick();
    EXPECT_EQ(timeline.position, 500);
}

TEST(TimelinePlayback, SyncToFlagReachesTheNextFlagAtItsTime)
{
    Clock clock;
    Timeline timeline;
    timeline.engine = &clock.engine;
    timeline.setCuelist(cuesAt({0, 100000}));
    // Each entry holds the flag's id, its time in milliseconds and its reference; 0xFFFF there
    // marks a plain flag whose due time is its own position.
    timeline.syncFlags = {{1, 1000, 0xFFFF}, {2, 3000, 0xFFFF}};
    clock.at(0);
    timeline.start(0, INT_MAX);
    clock.at(100);
    timeline.tick();
    // Flag 1 at position 100 was reached at time 100; flag 2 (position 300) is due at
    // time 300: the rate stays normal.
    timeline.syncToFlag(1);
    EXPECT_EQ(timeline.rate, 0x10000);

    // The target equal to the flag's own time gives no rate: the speed is kept.
    timeline.syncFlags = {{1, 1000, 0xFFFF}, {2, 1000, 0xFFFF}};
    // Half speed is set first so that a kept rate can be told from one that was put back to
    // normal.
    timeline.setRate(0x8000);
    timeline.syncToFlag(1);
    EXPECT_EQ(timeline.rate, 0x8000);

    // Flag 1 was reached late (a pause held the timeline back by 50): to reach flag 2 on
    // time the timeline runs 200 units in 150.
    timeline.setRate(0x10000);
    timeline.syncFlags = {{1, 1000, 0xFFFF}, {2, 3000, 0xFFFF}};
    timeline.pauseOffset = 50;
    timeline.syncToFlag(1);
    // 200 * 65536 / 150 gives 87381 in whole numbers, about 1.33 times normal speed.
    EXPECT_EQ(timeline.rate, 200 * 0x10000 / 150);
}

// A fixed local time for timelines to read in place of the real clock, which keeps the expected
// rates the same on each run. Month and day count from 0, so 11 and 16 stand for 17 December, and
// the year counts from 2000.
DateTime syncClockNow()
{
    // 00:00:04 local time on 2026-12-17.
    DateTime value;
    value.year = 26;
    value.month = 11;
    value.day = 16;
    value.hour = 0;
    value.minute = 0;
    value.second = 4;
    value.weekday = 4;
    return value;
}

TEST(TimelinePlayback, TimedSyncReferencesTargetTheirTimeOfDayInsideTheirWindow)
{
    // A timed reference carries the section in its upper 16 bits and the point within it in the
    // lower 16.
    constexpr uint32_t kTimed = (1u << 16) | 7;
    // The rate that syncing at flag 1 (position 100, reached at time 150) gives, with the
    // timed flag 2 at position 300 and the plain flag 3 at position 500.
    const auto rateAfterSync = [&](std::vector<TimedSyncPoint> points) {
        // A fresh clock and timeline for each call, so no rate or pause carries over from one case
        // to the next.
        Clock clock;
        Timeline timeline;
        timeline.engine = &clock.engine;
        timeline.setCuelist(cuesAt({0, 100000}));
        timeline.localNow = &syncClockNow;
        timeline.syncPoints = std::move(points);
        timeline.syncFlags = {{1, 1000, 0xFFFF}, {2, 3000, kTimed}, {3, 5000, 0xFFFF}};
        clock.at(0);
        timeline.start(0, INT_MAX);
        clock.at(100);
        timeline.tick();
        // Flag 1 at position 100 now counts as reached at 100 + 50 = 150, the start of the time
        // span in the rates below.
        timeline.pauseOffset = 50;
        timeline.syncToFlag(1);
        return timeline.rate;
    };
    // Point 7 of section 1 names the current local time (kind 2), 00:00:04: time 400.
    EXPECT_EQ(rateAfterSync({{kTimed, 2, 0, INT_MAX, INT_MAX}}), 200 * 0x10000 / 250)
        << "positions 100 to 300 in times 150 to 400";
    // The offset is in minutes: 64 seconds make time 6400, less 150 leaves 6250 for the same 200
    // units.
    EXPECT_EQ(rateAfterSync({{kTimed, 2, 1, INT_MAX, INT_MAX}}), 200 * 0x10000 / 6250) << "one minute later";
    // Outside its window (it ends at 3.5 s) the timed flag is passed over for the next.
    EXPECT_EQ(rateAfterSync({{kTimed, 2, 0, 0, 3500}}), 400 * 0x10000 / 350)
        << "plain flag 3: positions 100 to 500 by time 500";
    // The local time of 4 s lies before the start at 4.5 s, so flag 3 is used: 400 units in 500 -
    // 150 = 350.
    EXPECT_EQ(rateAfterSync({{kTimed, 2, 0, 4500, INT_MAX}}), 400 * 0x10000 / 350) << "window starting later";
    // A reference to a point the timeline does not have is passed over too.
    EXPECT_EQ(rateAfterSync({}), 400 * 0x10000 / 350);
}

TEST(TimelinePlayback, TimedTargetsReadTheSunEventOfTheirKind)
{
    // Pins the local zone to UTC, so that the sun times do not depend on the machine that runs the
    // test.
    korvel_test::ScopedTimeZone zone("UTC0");
    DateTime day = syncClockNow();
    day.hour = 12;
    AstroClock::setSite({0, 51, 30, 0}, {0, 0, 7, 0}, day);
    // No engine is attached: timedTarget() is handed the day and the reference and needs just the
    // sync points.
    TimelinePlayback timeline(0, 0, 5);
    struct Row
    {
        uint8_t kind;
        DateTime (*event)(const DateTime&);
    };
    const Row rows[] = {{0, &AstroClock::sunrise},      {1, &AstroClock::sunset},
                        {3, &AstroClock::civilDawn},    {4, &AstroClock::civilDusk},
                        {5, &AstroClock::nauticalDawn}, {6, &AstroClock::nauticalDusk}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int{row.kind});
        timeline.syncPoints = {{0x00020003u, row.kind, -30, 1000, 2000}};
        TimelinePlayback::SyncTarget target;
        // The target is read below, so a row without one must end the test here.
        ASSERT_TRUE(timeline.timedTarget(0x00020003u, day, target));
        const DateTime at = row.event(day);
        ASSERT_TRUE(at.isValid());
        // The offset of -30 is added in minutes before the seconds, and the sum is turned into
        // hundredths. An event at 08:03:20 would give (-30 + 483) * 60 + 20 = 27200 seconds, so
        // 2720000.
        EXPECT_EQ(target.time, ((-30 + at.hour * 60 + at.minute) * 60 + at.second) * 100);
        EXPECT_EQ(target.windowStart, 1000);
        EXPECT_EQ(target.windowEnd, 2000);
    }
    // At the pole the sun does not rise that day: no target.
    AstroClock::setSite({0, 90, 0, 0}, {0, 0, 0, 0}, day);
    timeline.syncPoints = {{5, 0, 0, INT_MAX, INT_MAX}};
    TimelinePlayback::SyncTarget target;
    EXPECT_FALSE(timeline.timedTarget(5, day, target));
}

TEST(TimelinePlayback, StoredWaypointsBecomeTheSyncFlagsAndTheirPoints)
{
    ::Timeline stored;
    // The leading :: picks the stored timeline class, since the plain name here means the
    // recording playback above. The later waypoint goes in first, so the time order checked below
    // does not come from the order of insertion.
    stored.insertWaypoint(3000, (1u << 16) | 7);
    stored.insertWaypoint(1000, 0x0002FFFFu);
    WaypointSection section;
    section.windowStart = 100;
    section.windowEnd = 900;
    section.times[7].kind = 1;
    section.times[7].offset = -15;
    section.times[2].kind = 0;
    // The map key 1 becomes the upper half of the references, and the indexes 2 and 7 of the times
    // become the lower half. Times that were left alone yield no sync point, hence exactly two.
    stored.waypointSections[1] = section;
    TimelinePlayback timeline(0, 0, 5);
    timeline.setTimeline(&stored);
    ASSERT_EQ(timeline.syncFlags.size(), 2u);
    EXPECT_EQ(timeline.syncFlags[0].id, 0x0002FFFFu) << "in time order";
    EXPECT_EQ(timeline.syncFlags[0].timeMs, 1000);
    EXPECT_EQ(timeline.syncFlags[1].reference, (1u << 16) | 7);
    ASSERT_EQ(timeline.syncPoints.size(), 2u);
    EXPECT_EQ(timeline.syncPoints[0].reference, (1u << 16) | 2) << "ordered by reference";
    EXPECT_EQ(timeline.syncPoints[1].kind, 1);
    EXPECT_EQ(timeline.syncPoints[1].offset, -15);
    EXPECT_EQ(timeline.syncPoints[1].windowEnd, 900);
    // A null timeline is allowed and clears the flags taken from the previous one.
    timeline.setTimeline(nullptr);
    EXPECT_TRUE(timeline.syncFlags.empty());
}

TEST(TimelinePlayback, DaliMacrosGoToTheLiveOutputWithTheirCue)
{
    output_test::ProjectDb project;
    output_test::ScopedReceiver live;
    Cuelist stored;
    CueMacro dali;
    dali.setKind(CueMacro::DALI);
    dali.daliMacro()->bytes[0] = 3;    // the remote device
    dali.daliMacro()->bytes[1] = 0x45; // DALI address 5
    dali.daliMacro()->bytes[2] = 0;    // arc level
    dali.daliMacro()->bytes[5] = 200;
    Cue first(0);
    Cue second(100);
    second.cueMacros.push_back(dali);
    stored.cues = {first, second};
    // Conversion must carry the DALI bytes over unchanged, as they are compared again when they
    // reach the receiver.
    const std::shared_ptr<const PlayCuelist> cues = makePlayCuelist(stored);
    ASSERT_EQ(cues->cues[1].macros.size(), 1u);
    EXPECT_EQ(cues->cues[1].macros[0].dali, dali.daliMacro()->bytes);

    Clock clock;
    Timeline timeline;
    timeline.engine = &clock.engine;
    timeline.setCuelist(cues);
    clock.at(0);
    timeline.start(0, INT_MAX);
    // Delivery comes before the check, so that a message sent too early would already have arrived
    // and be seen.
    live.receiver.deliver();
    EXPECT_TRUE(live.receiver.dali.empty()) << "not before its cue";
    clock.at(100);
    timeline.tick();
    live.receiver.deliver();
    ASSERT_EQ(live.receiver.dali.size(), 1u);
    EXPECT_EQ(live.receiver.dali[0], dali.daliMacro()->bytes);
}

TEST(TimelinePlayback, ExplicitReleaseHaltsAStoppedTimecode)
{
    Clock clock;
    PlaybackCommand mode(PlaybackCommand::SetTimeSourceMode);
    mode.p0 = 1;
    clock.engine.execute(mode);
    Timeline timeline;
    timeline.engine = &clock.engine;
    timeline.timeSource = 100;
    timeline.setCuelist(cuesAt({0, 100000}));
    timeline.start(0, INT_MAX);
    EXPECT_TRUE(timeline.running);
    // The release takes effect within the call: running ends and halted is set with no tick in
    // between.
    timeline.releaseAt(0, INT_MAX);
    EXPECT_TRUE(timeline.halted) << "state 0: the timecode is stopped";
    EXPECT_FALSE(timeline.running);
}


} // namespace timeline_playback_test
