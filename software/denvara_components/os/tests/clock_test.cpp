/*
 * Checks the clock functions against /proc/uptime, the steady clock and one another. The tests
 * bracket a reading or allow a tolerance, since time passes between two calls.
 */
#include "os/clock.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

#include "os/thread.h"

TEST(Clock, TickCountCountsMillisecondsSinceTheSystemStarted)
{
    std::ifstream uptimeFile("/proc/uptime");
    double uptimeSeconds = 0;
    ASSERT_TRUE(uptimeFile >> uptimeSeconds);
    const double ticks = static_cast<double>(tickCount());
    // The one-second tolerance covers the coarser uptime text and the delay between both readings.
    EXPECT_NEAR(ticks, uptimeSeconds * 1000.0, 1000.0);
}

TEST(Clock, TickCount64IsTheSystemTickNotTheTimeSinceTheFirstCall)
{
    // Taken after elapsedMs has fixed its origin, so a clock counting from its first call
    // would fall below the tick taken just before.
    (void)elapsedMs();
    const uint64_t before = tickCount();
    const uint64_t ticks = tickCount64();
    // Reading tickCount() on both sides leaves no need for a tolerance.
    const uint64_t after = tickCount();
    EXPECT_LE(before, ticks);
    EXPECT_LE(ticks, after);
}

TEST(Clock, ElapsedMillisecondsAndMicrosecondsFollowTheTimeThatPassed)
{
    const uint64_t elapsedBefore = elapsedMs();
    const int64_t microsecondsBefore = microsecondClock();
    sleepMs(30);
    const uint64_t elapsedAfter = elapsedMs();
    const int64_t microsecondsAfter = microsecondClock();

    // Only lower bounds: a sleep may last longer on a busy machine.
    EXPECT_GE(elapsedAfter - elapsedBefore, 30u);
    EXPECT_GE(microsecondsAfter - microsecondsBefore, 30000);
    EXPECT_LE(elapsedAfter, tickCount()) << "the origin is a tick count taken at the first call";
}

TEST(Clock, MicrosecondClockIsTheMonotonicClockInMicroseconds)
{
    const auto steady = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    // Allows 5 ms for a pause between the two readings.
    EXPECT_NEAR(static_cast<double>(microsecondClock()), static_cast<double>(steady), 5000.0);
}
