/*
 * Checks the time axis: a model of the visible window within a timeline, a mapper between times
 * and pixels, and a cursor that shows one of several competing times. The window tests compare
 * both ends after a step and count scaleChanged, which stays silent when nothing moved. The cursor
 * test is one sequence in which each step builds on the times set before it.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "ru_dev/timeline/time_cursor.h"
#include "ru_dev/timeline/timescale_model.h"

namespace timescale_model_test {
namespace {

using std::chrono::milliseconds;

std::pair<int64_t, int64_t> window(const TimescaleModel& model)
{
    return {model.start().count(), model.end().count()};
}

// The minimum span of 1000 ms wins even over a length of 0, so a requested end of 5000 becomes
// 1000. The signal's second argument is the new end.
TEST(TimescaleModel, ANewModelRaisesTheEndToTheMinimumSpan)
{
    TimescaleModel model;
    EXPECT_EQ(model.length().count(), 0);
    EXPECT_EQ(window(model), std::make_pair(int64_t(0), int64_t(0)));
    QSignalSpy spy(&model, &TimescaleModel::scaleChanged);
    model.setRange(0, 5000);
    EXPECT_EQ(window(model), std::make_pair(int64_t(0), int64_t(1000)));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).value<milliseconds>().count(), 1000);
}

TEST(TimescaleModel, EveryOperationKeepsTheWindowInsideTheTimeline)
{
    // One zoom step scales the distances from the anchor by 1.1: 5000 / 1.1 is 4545.45, which
    // gives 454 and 9545. Zooming out would give -500 to 10500, and clamping the start to 0 does
    // not shift the end. An anchor of 50000 is first clamped to the window end at 10000. A
    // reversed range is not swapped: it starts at 15000 with the minimum span.
    const struct
    {
        const char* what;
        std::function<void(TimescaleModel&)> step;
        int64_t start;
        int64_t end;
        int announced;
    } rows[] = {
        {"zoom in around the middle", [](TimescaleModel& m) { m.zoom(5000, -1); }, 454, 9545, 1},
        {"zoom out around the middle", [](TimescaleModel& m) { m.zoom(5000, 1); }, 0, 10500, 1},
        {"zoom out from the start", [](TimescaleModel& m) { m.zoom(0, 30); }, 0, 60000, 1},
        {"zoom out around the window end", [](TimescaleModel& m) { m.zoom(10000, 30); }, 0, 10000, 0},
        {"zoom with the anchor clamped", [](TimescaleModel& m) { m.zoom(50000, -1); }, 909, 10000, 1},
        {"scroll beyond the end", [](TimescaleModel& m) { m.scrollTo(70000); }, 50000, 60000, 1},
        {"scroll before the start", [](TimescaleModel& m) { m.scrollTo(-5); }, 0, 10000, 0},
        {"start past the end", [](TimescaleModel& m) { m.setStart(9900); }, 9000, 10000, 1},
        {"end before the start", [](TimescaleModel& m) { m.setEnd(10); }, 0, 1000, 1},
        {"end past the length", [](TimescaleModel& m) { m.setEnd(99999); }, 0, 60000, 1},
        {"range reversed", [](TimescaleModel& m) { m.setRange(20000, 15000); }, 15000, 16000, 1},
        {"range at the end", [](TimescaleModel& m) { m.setRange(59800, 70000); }, 59000, 60000, 1},
        {"range unchanged", [](TimescaleModel& m) { m.setRange(0, 10000); }, 0, 10000, 0},
        {"shorter length", [](TimescaleModel& m) { m.setLength(4000); }, 0, 4000, 1},
        {"negative length", [](TimescaleModel& m) { m.setLength(-5); }, 0, 0, 1},
    };
    for (const auto& row : rows) {
        TimescaleModel model;
        model.setLength(60000);
        model.setRange(0, 10000);
        // Created after the initial range is set, so that it counts the signals of the step alone.
        QSignalSpy spy(&model, &TimescaleModel::scaleChanged);
        row.step(model);
        EXPECT_EQ(window(model), std::make_pair(row.start, row.end)) << row.what;
        EXPECT_EQ(spy.count(), row.announced) << row.what;
    }
}

// A window of 1000 ms is already at the minimum, so zooming in changes and announces nothing.
// Zooming out turns 500 ms on each side of 2500 into 550.
TEST(TimescaleModel, ZoomingInStopsAtTheMinimumSpanButZoomingOutGoesOn)
{
    TimescaleModel model;
    model.setLength(60000);
    model.setRange(2000, 3000);
    QSignalSpy spy(&model, &TimescaleModel::scaleChanged);
    model.zoom(2500, -1);
    EXPECT_EQ(spy.count(), 0);
    model.zoom(2500, 1);
    EXPECT_EQ(window(model), std::make_pair(int64_t(1950), int64_t(3050)));
}

TEST(TimePositionMapper, MapsToTheNearestPixelAndBack)
{
    TimePositionMapper mapper;
    EXPECT_TRUE(mapper.setTimeRange(0, 1000));
    EXPECT_FALSE(mapper.setTimeRange(0, 1000));
    mapper.setPixelRange(0, 100);
    // At 10 ms a pixel, 5 ms is half a pixel and rounds up, while 4 ms rounds down.
    EXPECT_EQ(mapper.timeToPos(5), 1);
    EXPECT_EQ(mapper.timeToPos(4), 0);
    EXPECT_EQ(mapper.posToTime(1), 10);
    EXPECT_DOUBLE_EQ(mapper.pixelsPerMs(), 0.1);
    EXPECT_EQ(mapper.clampPixel(120), 100);
    EXPECT_EQ(mapper.clampTime(-3), 0);
    // The last pixel of the range belongs to it.
    EXPECT_TRUE(mapper.containsPixel(100));
    EXPECT_FALSE(mapper.containsTime(1001));
    TimePositionMapper empty;
    // A pixel range without width must not lead to a division by zero: times map to its single
    // pixel, positions to time 0, and the scale is 0.
    empty.setPixelRange(10, 10);
    EXPECT_EQ(empty.timeToPos(50), 10);
    EXPECT_EQ(empty.posToTime(50), 0);
    EXPECT_EQ(empty.pixelsPerMs(), 0.0);
}

TEST(TimeCursor, TheLowestTypeWithATimeIsShown)
{
    TimeCursor cursor;
    QSignalSpy times(&cursor, &TimeCursor::timeChanged);
    QSignalSpy types(&cursor, &TimeCursor::timeTypeChanged);
    // Both helpers read the latest emission, so a signal must have been emitted before they are
    // called.
    auto lastType = [&] { return types.last().at(0).value<std::optional<TimeCursor::TimeType>>(); };
    auto lastTime = [&] { return times.last().at(0).value<std::optional<milliseconds>>(); };

    cursor.setTime(milliseconds(4000), TimeCursor::SelectedTime);
    EXPECT_EQ(lastType(), TimeCursor::SelectedTime);
    cursor.setTime(milliseconds(1500), TimeCursor::PointerTime);
    EXPECT_EQ(lastType(), TimeCursor::PointerTime);
    EXPECT_EQ(lastTime(), milliseconds(1500));
    EXPECT_EQ(types.count(), 2);

    // The selected time is stored although the pointer time hides it. The 5000 set here appears
    // once the pointer time is cleared.
    cursor.setTime(milliseconds(5000), TimeCursor::SelectedTime);
    cursor.setTime(milliseconds(1500), TimeCursor::PointerTime);
    cursor.clearTime(TimeCursor::PlaybackTime);
    EXPECT_EQ(times.count(), 2) << "hidden, unchanged or missing times announce nothing";

    cursor.clearTime(TimeCursor::PointerTime);
    EXPECT_EQ(lastType(), TimeCursor::SelectedTime);
    EXPECT_EQ(lastTime(), milliseconds(5000));
    // The shown type stays the same, so timeChanged is emitted but the count of type changes
    // remains 3.
    cursor.setTime(milliseconds(5100), TimeCursor::SelectedTime);
    EXPECT_EQ(lastTime(), milliseconds(5100));
    EXPECT_EQ(types.count(), 3);

    cursor.clear();
    EXPECT_EQ(lastType(), std::nullopt);
    EXPECT_EQ(lastTime(), std::nullopt);
    EXPECT_EQ(cursor.time(), std::nullopt);
    // Clearing a cursor that holds no time must not announce the empty time again.
    const int count = times.count();
    cursor.clear();
    EXPECT_EQ(times.count(), count);
}

} // namespace
} // namespace timescale_model_test
