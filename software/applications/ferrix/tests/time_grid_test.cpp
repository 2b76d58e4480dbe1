#include <gtest/gtest.h>

#include <cmath>

#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/time_grid.h"

namespace {

// The rows are worked out for a 96-dpi screen, which the offscreen platform is.
bool at96Dpi()
{
    return Korvel::dpiScaled(1) == 1.0;
}

} // namespace

TEST(TimeGrid, StepFollowsTheZoom)
{
    if (!at96Dpi())
        GTEST_SKIP() << "the steps are worked out for 96 dpi";
    const struct
    {
        double scale;
        double step;
    } rows[] = {
        {0.01, 500},   // c = 1000; 10 px is at least 8, below 16
        {1.0, 5},      // c = 10; 10 px
        {10.0, 2.5},   // c = 1 but e = 10; 100 px
        {0.001, 5000}, // c = 10000; 10 px
        {0.02, 250},   // c = 1000; 20 px: a quarter
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(timeGridStep(row.scale), row.step) << "scale " << row.scale;
}

TEST(TimeGrid, SnapsToTheNearestLineHalvesAwayFromZero)
{
    if (!at96Dpi())
        GTEST_SKIP() << "the steps are worked out for 96 dpi";
    const struct
    {
        int64_t time;
        double scale;
        int64_t snapped;
    } rows[] = {
        {1249, 0.01, 1000}, {1250, 0.01, 1500}, {-1250, 0.01, -1500}, {-1249, 0.01, -1000},
        {4, 10.0, 5},       {3, 10.0, 2},       {0, 0.01, 0},         {7, 1.0, 5},  {8, 1.0, 10},
    };
    for (const auto& row : rows)
        EXPECT_EQ(snapToTimeGrid(row.time, row.scale), row.snapped) << row.time << " at scale " << row.scale;
}

TEST(TimeGrid, NoScaleMeansNoGridAndTheTimeComesBackUnchanged)
{
    for (double scale : {0.0, -1.0, -0.01, std::nan("")}) {
        EXPECT_EQ(timeGridStep(scale), 0.0) << scale;
        EXPECT_EQ(snapToTimeGrid(1234, scale), 1234) << scale;
        EXPECT_EQ(snapToTimeGrid(-77, scale), -77) << scale;
    }
}
