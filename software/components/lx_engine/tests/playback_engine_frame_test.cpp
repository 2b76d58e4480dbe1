#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "playback/output_drivers.h"
#include "playback/playback_engine.h"
#include "playback/slot_table.h"

namespace playback_engine_frame_test {

class RecordingIoClock : public IoModuleClockInterface
{
public:
    void timeTick(int64_t engineTime) override { times.push_back(engineTime); }
    std::vector<int64_t> times;
};

TEST(PlaybackEngineFrame, TheClockStepPrecedesIoModulesTriggersAndPlaybacks)
{
    PlaybackEngine engine;
    RecordingIoClock ioModules;
    engine_test::CallbackTriggers triggers;
    std::vector<int64_t> triggerTimes;
    // Reads the clock from inside the trigger step. It can only see the current frame's time if
    // the clock was advanced before the triggers ran.
    triggers.onTick = [&] { triggerTimes.push_back(engine.engineTime()); };
    engine.setIoModuleClock(&ioModules);
    engine.setTriggerManager(&triggers);
    // The slot table owns the timeline; this raw pointer is valid only while slot 0 keeps it.
    auto* timeline = static_cast<engine_test::RecordingTimeline*>(
        engine.timelines().insert(0, std::make_unique<engine_test::RecordingTimeline>()));

    engine.frame(100);
    engine.frame(106);
    EXPECT_EQ(ioModules.times, (std::vector<int64_t>{100, 106}));
    EXPECT_EQ(triggerTimes, (std::vector<int64_t>{100, 106}));
    EXPECT_EQ(timeline->ticks.load(), 2);

    engine.setSuspended(true);
    engine.frame(112);
    EXPECT_EQ(ioModules.times.size(), 2u) << "a suspended engine skips the clock and playback step";
    EXPECT_EQ(engine.engineTime(), 106);
    EXPECT_EQ(engine.frameCounter(), 3u) << "but still runs its command step";
}

TEST(PlaybackEngineFrame, DriverSetsReplaceTheirPredecessorInPlace)
{
    PlaybackEngine engine;
    OutputDrivers* first = engine.ensureDriverSet(3);
    OutputDrivers* second = engine.ensureDriverSet(1);
    ASSERT_TRUE(first && second);
    // Takes over the place of the earlier set with id 3, so the list keeps the order of first
    // insertion (3, then 1) and is not sorted by id. From here on, first is not used again.
    OutputDrivers* replaced = engine.ensureDriverSet(3);
    EXPECT_EQ(engine.driverSets().list(), (std::vector<OutputDrivers*>{replaced, second}));
    EXPECT_EQ(engine.driverSet(3), replaced);
    EXPECT_EQ(engine.ensureDriverSet(40), nullptr) << "40 controllers: ids 0-39";
    EXPECT_EQ(engine.driverSet(-1), nullptr);
}

TEST(PlaybackEngineFrame, SlotTablesTakeAndRefuseByRange)
{
    SlotTable<int, 4> table;
    EXPECT_NE(table.insert(2, std::make_unique<int>(20)), nullptr);
    // A stored value of 0 still fills its slot: what counts is whether the slot holds a pointer,
    // not what it points to.
    EXPECT_NE(table.insert(0, std::make_unique<int>(0)), nullptr);
    // Four slots mean ids 0 to 3, so 4 is refused with null and the list does not grow.
    EXPECT_EQ(table.insert(4, std::make_unique<int>(40)), nullptr);
    EXPECT_EQ(table.list().size(), 2u);
    // Taking hands ownership to the caller, empties the slot and removes the entry from the list.
    // Taking from an empty slot, as with 3 below, gives null.
    std::unique_ptr<int> taken = table.take(2);
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 20);
    EXPECT_EQ(table.at(2), nullptr);
    EXPECT_EQ(table.list(), (std::vector<int*>{table.at(0)}));
    EXPECT_EQ(table.take(3), nullptr);
}

TEST(PlaybackEngineFrame, TimeOfDayCountsTenMillisecondUnitsOfOneDay)
{
    const int64_t now = PlaybackEngine::timeOfDay();
    EXPECT_GE(now, 0);
    // An hour has 360000 units, so a day ends before 8640000. The upper bound is exclusive because
    // midnight is 0 again.
    EXPECT_LT(now, 24 * 360000);
}

class FixedInputs : public InputReaderInterface
{
public:
    uint8_t audioLevel(int, int, int, bool peak) const override { return peak ? 255 : 51; }
    Timecode timecode(int) const override { return {1, 2, 3, 12}; }
    int timecodeFrameRate(int) const override { return rate; }
    int rate = 25;
};

TEST(PlaybackEngineFrame, AudioLevelsAndTimecodeInEngineUnits)
{
    PlaybackEngine engine;
    EXPECT_EQ(engine.audioLevel(0, 3, 0, false), 0) << "no inputs read as zero";
    EXPECT_EQ(engine.timecodeTime(0), 0);

    FixedInputs inputs;
    engine.setInputReader(&inputs);
    EXPECT_EQ(engine.audioLevel(0, 3, 0, true), 0x10000);
    // 8-bit levels are scaled so that 255 becomes exactly 0x10000. 51 is a fifth of that, 13107
    // after integer division.
    EXPECT_EQ(engine.audioLevel(0, 3, 0, false), 51 * 0x10000 / 255);
    // The four timecode fields count as hours, minutes, seconds and frames. 12 frames at 25 per
    // second are 48 units, which makes 372348 in total.
    EXPECT_EQ(engine.timecodeTime(4), 1 * 360000 + 2 * 6000 + 3 * 100 + 12 * 100 / 25);
    inputs.rate = 0;
    // With a frame rate of 0 the frames are left out instead of being divided by zero, which gives
    // 372300.
    EXPECT_EQ(engine.timecodeTime(4), 1 * 360000 + 2 * 6000 + 3 * 100);
}

} // namespace playback_engine_frame_test
