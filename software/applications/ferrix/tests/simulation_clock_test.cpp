#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include <QtTest/QSignalSpy>
#include <QtGui/QAction>
#include <QtTest/QTest>

#include "appengine/simulation/forceable_timer.h"
#include "appengine/simulation/simulated_absolute_time.h"
#include "appengine/simulation/time_scrubber.h"
#include "ru_dev/timeline/time_cursor.h"

namespace simulation_clock_test {
namespace {

using namespace std::chrono_literals;

constexpr int64_t Second = 1000000000;

// A clock the test moves by hand, so nothing depends on how fast the machine runs.
struct FakeSteadyClock
{
    int64_t now = 5 * Second;
    SimulatedAbsoluteTime::SteadyClock source()
    {
        return [this] { return now; };
    }
};

class SimulatedTimeTest : public ::testing::Test
{
protected:
    FakeSteadyClock steady;
    SimulatedAbsoluteTime time{steady.source()};

    void setBase()
    {
        time.setDateTime(QDate(2026, 3, 29), QTime(1, 59, 30));
    }
};

TEST_F(SimulatedTimeTest, RatesAreClampedAndSetTheTick)
{
    struct Row
    {
        uint requested;
        uint rate;
        int interval;
    };
    const Row rows[] = {
        {0, 1, 1000}, {1, 1, 1000},     {4, 4, 250},     {10, 10, 100},    {59, 59, 16},
        {60, 60, 16}, {3600, 3600, 16}, {5000, 3600, 16}, {63, 63, 16},    {2, 2, 500},
    };
    for (const Row& row : rows) {
        time.setRate(row.requested);
        EXPECT_EQ(time.rate(), row.rate) << "requested " << row.requested;
        EXPECT_EQ(time.tickInterval(), row.interval) << "requested " << row.requested;
    }
}

TEST_F(SimulatedTimeTest, RunningTimeIsScaledAndRoundedHalfToEven)
{
    struct Row
    {
        uint rate;
        int64_t elapsed;
        int64_t seconds;
    };
    const Row rows[] = {
        {1, Second / 2, 0},        // half: to the even second 0
        {1, Second / 2 + 1, 1},    // just over half
        {1, Second + Second / 2, 2},
        {1, 2 * Second + Second / 2, 2},
        {1, 3 * Second + Second / 2, 4},
        {60, Second, 60},          // one real second is a simulated minute
        {3600, 10 * Second, 36000},
        // Forty days at the highest rate overflow 64-bit nanoseconds.
        {3600, 40LL * 86400 * Second, 40LL * 86400 * 3600},
    };
    for (const Row& row : rows) {
        time.setRate(row.rate);
        setBase();
        const QDateTime base = time.currentDateTime();
        time.start();
        const int64_t start = steady.now;
        steady.now += row.elapsed;
        EXPECT_EQ(base.secsTo(time.currentDateTime()), row.seconds) << "rate " << row.rate << " elapsed " << row.elapsed;
        EXPECT_EQ(base.secsTo(time.computeDateTime(start)), 0);
        time.stop();
    }
}

// Real time is taken from a clock that goes on while the machine sleeps: where the system
// has one, the boot-time clock.
TEST(SimulatedTimeRealClock, RealTimeIsTheBootTimeClock)
{
#ifdef CLOCK_BOOTTIME
    const auto bootTime = [] {
        timespec ts{};
        clock_gettime(CLOCK_BOOTTIME, &ts);
        return int64_t(ts.tv_sec) * Second + ts.tv_nsec;
    };
    const int64_t before = bootTime();
    const int64_t read = SimulatedAbsoluteTime::realNow();
    const int64_t after = bootTime();
    EXPECT_LE(before, read);
    EXPECT_LE(read, after);
#else
    GTEST_SKIP() << "no boot-time clock on this system";
#endif
}

TEST_F(SimulatedTimeTest, StopFreezesAtTheRoundedTimeReached)
{
    setBase();
    const QDateTime base = time.currentDateTime();
    time.start();
    steady.now += Second + Second / 2;
    QSignalSpy changes(&time, &SimulatedAbsoluteTime::timeChanged);
    time.stop();
    EXPECT_FALSE(time.isRunning());
    EXPECT_EQ(base.secsTo(time.currentDateTime()), 2);
    ASSERT_EQ(changes.count(), 1);
    steady.now += 100 * Second;
    EXPECT_EQ(base.secsTo(time.currentDateTime()), 2) << "frozen";
    // Running again starts from the time reached, not from where the last run started.
    time.start();
    steady.now += Second;
    EXPECT_EQ(base.secsTo(time.currentDateTime()), 3);
}

TEST_F(SimulatedTimeTest, FrozenTimeIgnoresRealTimeAndRateChanges)
{
    setBase();
    const QDateTime base = time.currentDateTime();
    steady.now += 50 * Second;
    time.setRate(60);
    steady.now += 50 * Second;
    EXPECT_EQ(time.currentDateTime(), base);
}

TEST_F(SimulatedTimeTest, TheRateInForceChangesNothing)
{
    time.setRate(10);
    setBase();
    time.start();
    steady.now += Second;
    QSignalSpy rates(&time, &SimulatedAbsoluteTime::rateChanged);
    QSignalSpy times(&time, &SimulatedAbsoluteTime::timeChanged);
    time.setRate(10);
    EXPECT_EQ(rates.count(), 0);
    EXPECT_EQ(times.count(), 0) << "no rebase";
    steady.now += Second;
    EXPECT_EQ(QDateTime(QDate(2026, 3, 29), QTime(1, 59, 30), Qt::UTC).secsTo(time.currentDateTime()), 20);
}

TEST_F(SimulatedTimeTest, ResetReturnsToNowAndRateOne)
{
    setBase();
    QSignalSpy rates(&time, &SimulatedAbsoluteTime::rateChanged);
    QSignalSpy times(&time, &SimulatedAbsoluteTime::timeChanged);
    time.reset();
    EXPECT_EQ(rates.count(), 0) << "already at rate 1";
    EXPECT_EQ(times.count(), 1);
    const QDateTime local = QDateTime::currentDateTime();
    EXPECT_LE(std::abs(QDateTime(local.date(), local.time(), Qt::UTC).secsTo(time.currentDateTime())), 2);

    time.setRate(120);
    time.reset();
    ASSERT_EQ(rates.count(), 2);
    EXPECT_EQ(rates.last().at(0).toUInt(), 1u);
    EXPECT_EQ(time.rate(), 1u);
    EXPECT_EQ(time.tickInterval(), 1000);
}

// The simulated world has no daylight-saving jumps: across the night the local zone
// would skip an hour, the simulated clock runs straight on.
TEST_F(SimulatedTimeTest, CarriesWallClockTimeAsUtc)
{
    setBase();
    EXPECT_EQ(time.currentDateTime().timeSpec(), Qt::UTC);
    time.setRate(60);
    time.start();
    steady.now += 2 * Second;
    EXPECT_EQ(time.currentDateTime(), QDateTime(QDate(2026, 3, 29), QTime(2, 1, 30), Qt::UTC));
}

TEST_F(SimulatedTimeTest, SettingTheSameDateTimeEmitsNothing)
{
    setBase();
    QSignalSpy times(&time, &SimulatedAbsoluteTime::timeChanged);
    setBase();
    EXPECT_EQ(times.count(), 0);
    time.setDateTime(QDate(2026, 3, 29), QTime(1, 59, 31));
    EXPECT_EQ(times.count(), 1);
}

TEST_F(SimulatedTimeTest, ResetActionSetsTheCurrentTime)
{
    setBase();
    ASSERT_NE(time.resetAction(), nullptr);
    EXPECT_EQ(time.resetAction()->text(), QStringLiteral("Reset"));
    time.resetAction()->trigger();
    const QDateTime local = QDateTime::currentDateTime();
    EXPECT_LE(std::abs(QDateTime(local.date(), local.time(), Qt::UTC).secsTo(time.currentDateTime())), 2);
}

TEST(ForceableTimerTest, ForceEmitsOnceAndLeavesTheTimerAsItWas)
{
    ForceableTimer timer;
    QSignalSpy ticks(&timer, &ForceableTimer::timeout);
    timer.force();
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_FALSE(timer.isActive());
    timer.start();
    timer.force();
    EXPECT_EQ(ticks.count(), 2);
    EXPECT_TRUE(timer.isActive());
}

// The playback's own time coming to the front, or the pointer's going when no scrub ran, is
// no scrub: it neither starts nor finishes one, which would set a held simulation playing.
TEST(TimeScrubberTest, ThePlaybackTimeInFrontIsNoScrub)
{
    TimeCursor cursor;
    TimeScrubber scrubber(cursor);
    QSignalSpy started(&scrubber, &TimeScrubber::started);
    QSignalSpy finished(&scrubber, &TimeScrubber::finished);
    cursor.setTime(1500ms, TimeCursor::PlaybackTime);
    cursor.clearTime(TimeCursor::PointerTime);
    cursor.setTime(2500ms, TimeCursor::SelectedTime);
    cursor.clearTime(TimeCursor::PlaybackTime);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(scrubber.isPolling());
}

TEST(TimeScrubberTest, DraggingFollowsTheCursorUntilReleased)
{
    TimeCursor cursor;
    cursor.setTime(1500ms, TimeCursor::PlaybackTime);
    TimeScrubber scrubber(cursor);
    QSignalSpy started(&scrubber, &TimeScrubber::started);
    QSignalSpy finished(&scrubber, &TimeScrubber::finished);
    QSignalSpy times(&scrubber, &TimeScrubber::timeChanged);

    cursor.setTime(4000ms, TimeCursor::PointerTime);
    ASSERT_EQ(times.count(), 1);
    EXPECT_EQ(times.at(0).at(0).value<std::chrono::milliseconds>(), 4000ms);
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(scrubber.isPolling());

    // A move is passed on at the next poll, not at once.
    cursor.setTime(7000ms, TimeCursor::PointerTime);
    EXPECT_EQ(times.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return times.count() >= 2; }, 2000));
    EXPECT_EQ(times.last().at(0).value<std::chrono::milliseconds>(), 7000ms);

    cursor.clearTime(TimeCursor::PointerTime);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(scrubber.isPolling());
    EXPECT_EQ(started.count(), 1);
}

// Let go between two polls: the time where the pointer was let go is passed on before
// finished, and nothing more when the poll had passed it on already. The time that comes
// in front once the pointer's is cleared is never passed on as the scrub's.
TEST(TimeScrubberTest, LettingGoBetweenPollsPassesOnWhereThePointerWasLetGo)
{
    struct Row
    {
        const char* what;
        std::vector<std::chrono::milliseconds> moves;
        std::vector<std::chrono::milliseconds> expected;
    };
    const Row rows[] = {
        {"pressed and let go", {}, {4000ms}},
        {"moved, then let go", {5000ms, 7000ms}, {4000ms, 7000ms}},
        {"moved back to where it was pressed", {6000ms, 4000ms}, {4000ms}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TimeCursor cursor;
        cursor.setTime(1500ms, TimeCursor::PlaybackTime);
        TimeScrubber scrubber(cursor);
        std::vector<std::string> heard;
        std::vector<std::chrono::milliseconds> times;
        QObject::connect(&scrubber, &TimeScrubber::timeChanged, &scrubber, [&](std::chrono::milliseconds time) {
            times.push_back(time);
            heard.push_back("time");
        });
        QObject::connect(&scrubber, &TimeScrubber::finished, &scrubber, [&] { heard.push_back("finished"); });
        cursor.setTime(4000ms, TimeCursor::PointerTime);
        for (const std::chrono::milliseconds move : row.moves)
            cursor.setTime(move, TimeCursor::PointerTime);
        cursor.clearTime(TimeCursor::PointerTime);
        EXPECT_EQ(times, row.expected);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), "finished") << "the last time comes before finished";
        EXPECT_FALSE(scrubber.isPolling());
        // The playback's own time in front again is not a scrub.
        cursor.setTime(9000ms, TimeCursor::PlaybackTime);
        EXPECT_EQ(times, row.expected);
    }
}

} // namespace
} // namespace simulation_clock_test
