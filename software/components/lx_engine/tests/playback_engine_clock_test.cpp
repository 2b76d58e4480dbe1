/*
 * Checks the engine clock by feeding raw times to advance and reading back engineTime. Engine time
 * is an offset plus the raw time scaled by the rate; a change of rate, a pause or a resume must
 * keep it continuous at the last raw time seen. The tests therefore often advance to the same raw
 * time twice, which separates the effect of the change from the passing of time. No thread is
 * started, so the results don't depend on real time.
 */
#include <gtest/gtest.h>

#include "playback/playback_engine.h"

namespace playback_engine_clock_test {

// Rates are fixed-point with 16 fraction bits, so this is normal speed and one / 2 is half speed.
constexpr int32_t one = 0x10000;

TEST(PlaybackEngineClock, EngineTimeIsOffsetPlusScaledRawTime)
{
    PlaybackEngine engine;
    engine.advance(1000);
    EXPECT_EQ(engine.engineTime(), 1000);
    EXPECT_EQ(engine.rawFrameTime(), 1000u);

    // Half speed from raw time 1000: engine time stays continuous there.
    engine.setRate(one / 2);
    engine.advance(1000);
    EXPECT_EQ(engine.engineTime(), 1000);
    // 200 raw units at half speed add 100 to the 1000 already reached.
    engine.advance(1200);
    EXPECT_EQ(engine.engineTime(), 1100);
}

TEST(PlaybackEngineClock, EngineTimeDoesNotWrapAfterTheRange32BitsWouldHold)
{
    // 2^31 units of 10 ms are about 248 days; the clock keeps counting past them.
    PlaybackEngine engine;
    const uint64_t beyond = (uint64_t{1} << 31) + 12345;
    engine.advance(beyond);
    EXPECT_EQ(engine.engineTime(), static_cast<int64_t>(beyond));

    engine.setRate(2 * one);
    // 100 raw units at double speed add 200. The 4900 raw units after the pause below add nothing.
    engine.advance(beyond + 100);
    EXPECT_EQ(engine.engineTime(), static_cast<int64_t>(beyond) + 200);

    engine.setClockPaused(true);
    engine.advance(beyond + 5000);
    EXPECT_EQ(engine.engineTime(), static_cast<int64_t>(beyond) + 200);
}

TEST(PlaybackEngineClock, PausingThenChangingTheRateResumesWithoutAJump)
{
    PlaybackEngine engine;
    engine.advance(500);
    engine.setClockPaused(true);
    EXPECT_TRUE(engine.clockPaused());
    EXPECT_EQ(engine.rate(), 0);
    engine.advance(800);
    EXPECT_EQ(engine.engineTime(), 500); // stands still while paused

    engine.setRate(3 * one); // stored for the resume
    EXPECT_EQ(engine.rate(), 0);
    EXPECT_EQ(engine.savedRate(), 3 * one);

    engine.setClockPaused(false);
    engine.advance(800);
    EXPECT_EQ(engine.engineTime(), 500); // continues from the paused value
    // The 300 raw units spent paused are not caught up. From raw 800 the new rate counts: 500 +
    // (900 - 800) * 3 = 800.
    engine.advance(900);
    EXPECT_EQ(engine.engineTime(), 800); // at the new rate

    // Pausing twice or resuming a running clock changes nothing.
    engine.setClockPaused(false);
    engine.advance(900);
    EXPECT_EQ(engine.engineTime(), 800);
}

TEST(PlaybackEngineClock, JumpsNeverGoBeforeZero)
{
    struct Row
    {
        int64_t now;
        int64_t delta;
        int64_t expected;
    };
    const Row rows[] = {
        {3000, -5000, 0},
        {200, -300, 0},
        {3000, -1000, 2000},
        {3000, 250, 3250},
    };
    for (const Row& row : rows) {
        PlaybackEngine engine;
        engine.advance(static_cast<uint64_t>(row.now));
        engine.jumpClock(row.delta);
        EXPECT_EQ(engine.engineTime(), row.now) << "the jump shows from the next frame";
        // The raw time is the same as before, so the whole difference comes from the jump. For
        // 3000 and -5000 the sum would be -2000 and is held at 0.
        engine.advance(static_cast<uint64_t>(row.now));
        EXPECT_EQ(engine.engineTime(), row.expected) << row.now << " + " << row.delta;
    }
}

TEST(PlaybackEngineClock, FrameWaitIsTheRestOfThePeriod)
{
    struct Row
    {
        int64_t elapsed;
        int32_t wait;
    };
    // The result stays within 0 to 60: a frame that overran (75) waits 0, and a negative elapsed
    // time (-5) waits one full period, not 65.
    const Row rows[] = {{0, 60}, {10, 50}, {59, 1}, {60, 0}, {75, 0}, {-5, 60}};
    for (const Row& row : rows)
        EXPECT_EQ(PlaybackEngine::frameWait(row.elapsed, 60), row.wait) << row.elapsed;
}

TEST(PlaybackEngineClock, ResetLeavesTheClockPausedAtZero)
{
    PlaybackEngine engine;
    engine.advance(4000);
    engine.resetPlayback();
    EXPECT_EQ(engine.engineTime(), 0);
    EXPECT_TRUE(engine.clockPaused());
    engine.advance(4500);
    EXPECT_EQ(engine.engineTime(), 0);

    engine.setClockPaused(false);
    // Counting restarts from the last raw time before the resume: 4600 - 4500 = 100. Neither the
    // 4000 before the reset nor the 500 spent paused shows up.
    engine.advance(4600);
    EXPECT_EQ(engine.engineTime(), 100);
}

} // namespace playback_engine_clock_test
