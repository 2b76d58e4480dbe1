/*
 * Feeds a fixed series of UTC times to a minute clock and checks which ones reach its callback:
 * the first step, the steps that reach a new minute, and the one that goes backwards.
 */
#include <gtest/gtest.h>

#include "event/schedule_minute_clock.h"

namespace schedule_minute_clock_test {

TEST(ScheduleMinuteClock, HandsOnMinuteBoundariesAndStepsBack)
{
    std::vector<QTime> handed;
    Scheduling::ScheduleMinuteClock clock([&](const QDateTime& time) { handed.push_back(time.time()); });
    const auto step = [&](int minute, int second, int msec = 0) {
        clock.timeStep(QDateTime(QDate(2024, 5, 1), QTime(10, minute, second, msec), Qt::UTC));
    };
    step(0, 20, 500); // the first step always
    step(0, 40);
    step(0, 59, 999);
    step(1, 0);       // the boundary
    step(1, 30);
    step(1, 10);      // back within the minute
    step(2, 5);
    EXPECT_EQ(handed, (std::vector<QTime>{QTime(10, 0, 20, 500), QTime(10, 1, 0), QTime(10, 1, 10), QTime(10, 2, 5)}));
    // The step handed on last was 10:02:05, yet the next boundary is the full minute 10:03:00, not
    // 10:03:05.
    EXPECT_EQ(clock.nextBoundary().time(), QTime(10, 3, 0));
}

} // namespace schedule_minute_clock_test
