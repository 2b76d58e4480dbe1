/*
 * Checks two pieces of arithmetic with tables of worked rows: the timeline's grid and the progress
 * of a transfer in KiB. The grid rows take a time through the step that timeGridStep picks for a
 * zoom to the line that snapToTimeGrid returns. Those two tests hold only at 96 dpi and skip
 * elsewhere; the others run on any screen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "korvel_widgets/painting/painting_utils.h"
#include "output/node_key.h"
#include "widgets/time_grid.h"
#include "widgets/transfer_progress.h"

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
        // Pixels per millisecond, so lines c ms apart stand c * scale pixels apart: at 0.02 the
        // 1000 ms lines are 20 px apart and a quarter of them is 250.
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
    // NaN fails every ordered comparison, so a plain "scale <= 0" test would let it through.
    for (double scale : {0.0, -1.0, -0.01, std::nan("")}) {
        EXPECT_EQ(timeGridStep(scale), 0.0) << scale;
        EXPECT_EQ(snapToTimeGrid(1234, scale), 1234) << scale;
        EXPECT_EQ(snapToTimeGrid(-77, scale), -77) << scale;
    }
}

TEST(TransferProgress, KibibytesForOrdinaryAndDoublePhaseControllers)
{
    const NodeKey ordinary = NodeKey::ownModel(0x10, QStringLiteral("A"));
    // Shares its number with a double-phase controller but counts once: the kind of key matters as
    // well as the number.
    const NodeKey external = NodeKey::externalDevice(0x6D, QStringLiteral("B"));
    const int64_t mib = 1 << 20;
    const struct
    {
        const char* what;
        NodeKey key;
        int64_t sent;
        uint64_t total;
        // With nothing sent, this alone tells the start of a double-phase transfer (0 of 2048)
        // from the start of its second half (1024 of 2048).
        bool atStart;
        int64_t done;
        int64_t kibTotal;
    } rows[] = {
        {"ordinary at start", ordinary, 0, mib, true, 0, 1024},
        {"ordinary half way", ordinary, mib / 2, mib, false, 512, 1024},
        {"ordinary at end", ordinary, mib, mib, false, 1024, 1024},
        {"ordinary below a KiB", ordinary, 500, 1000, false, 0, 0},
        {"external device with a double-phase number", external, 0, mib, true, 0, 1024},
        {"0x6D at start", NodeKey::ownModel(0x6D, {}), 0, mib, true, 0, 2048},
        {"0x6E half way", NodeKey::ownModel(0x6E, {}), mib / 2, mib, false, 1536, 2048},
        {"0x72 at end", NodeKey::ownModel(0x72, {}), mib, mib, false, 2048, 2048},
        {"double phase, not at start, nothing sent", NodeKey::ownModel(0x6D, {}), 0, mib, false, 1024, 2048},
        {"double phase with a digest", NodeKey::ownModel(0x6D, {}), 0, uint64_t(mib) + 16, true, 0, 2048},
    };
    for (const auto& row : rows) {
        const auto [done, total] = transferProgressKiB(row.sent, row.total, row.key, row.atStart);
        EXPECT_EQ(done, row.done) << row.what;
        EXPECT_EQ(total, row.kibTotal) << row.what;
    }
}
