/*
 * Tests a walker that visits the cells of a grid line by line, and the settings that steer it:
 * size, order, start corner, cells skipped at the start and number of cells to visit. A line is a
 * row or a column depending on the order. The walker tests collect the visited cells in sequence,
 * while the settings tests change the size or the order and check how skips and count are
 * adjusted.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "output/grid_walk.h"

namespace grid_walk_test {

using Cells = std::vector<std::pair<uint32_t, uint32_t>>; // (column, row)

// Orders 0 and 1 go back and forth along rows and columns, 2 and 3 take each line in the same
// direction. Corner 1 starts at the far column, 2 at the bottom row and 3 at both.
GridWalkSettings settings(uint32_t columns, uint32_t rows, int32_t order, uint8_t corner, uint32_t skipStart = 0,
                          uint32_t skipEnd = 0)
{
    GridWalkSettings s;
    s.columns = columns;
    s.rows = rows;
    s.order = order;
    s.startCorner = corner;
    s.skipStart = skipStart;
    // The end skip is expressed only through count: 3 by 2 cells with skips 1 and 2 give 6 - 1 - 2
    // = 3. The skips must not exceed the number of cells, since the unsigned subtraction would
    // wrap.
    s.count = columns * rows - skipStart - skipEnd;
    return s;
}

Cells walk(const GridWalkSettings& s)
{
    Cells cells;
    GridWalker walker(s);
    // The first next moves onto the first cell, so column and row are read only after it has
    // returned true.
    while (walker.next())
        cells.emplace_back(walker.column(), walker.row());
    return cells;
}

TEST(GridWalker, VisitsTheCellsInWalkOrder)
{
    struct Row
    {
        const char* what;
        GridWalkSettings settings;
        Cells cells;
    };
    const Row rows[] = {
        {"rows back and forth from corner 0", settings(3, 2, 0, 0), {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}},
        {"rows from corner 0", settings(3, 2, 2, 0), {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {"rows from corner 3", settings(3, 2, 2, 3), {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {"rows from corner 1", settings(3, 2, 2, 1), {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}, {0, 1}}},
        {"rows back and forth from corner 2", settings(3, 2, 0, 2), {{0, 1}, {1, 1}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {"columns from corner 0", settings(2, 3, 3, 0), {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
        // For columns the corner's "end of line" is the far column, "last line" the bottom.
        {"columns from corner 1", settings(2, 3, 3, 1), {{1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}, {0, 2}}},
        {"columns from corner 2", settings(2, 3, 3, 2), {{0, 2}, {0, 1}, {0, 0}, {1, 2}, {1, 1}, {1, 0}}},
        {"columns back and forth from corner 0", settings(2, 3, 1, 0), {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}}},
        {"cells left out at both ends", settings(3, 2, 0, 0, 1, 2), {{1, 0}, {2, 0}, {2, 1}}},
        {"empty grid", settings(0, 0, 0, 0), {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(walk(row.settings), row.cells) << row.what;
}

TEST(GridWalker, SettingsThatClaimMoreCellsThanTheGridStopAtItsEnd)
{
    GridWalkSettings claimsTooMany = settings(2, 2, 2, 0);
    claimsTooMany.count = 10;
    EXPECT_EQ(walk(claimsTooMany), (Cells{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));

    GridWalkSettings noColumns = settings(0, 3, 2, 0);
    // The helper computed a count of 0 for this grid. Setting 3 forces the case of lines that have
    // no cells.
    noColumns.count = 3;
    EXPECT_EQ(walk(noColumns), Cells{});

    GridWalker walker(settings(1, 1, 2, 0));
    EXPECT_TRUE(walker.next());
    EXPECT_FALSE(walker.next());
    // A finished walker stays finished when asked again.
    EXPECT_FALSE(walker.next());
}

TEST(GridWalkSettings, ResizingKeepsTheSkipsWithinOneLine)
{
    struct Row
    {
        const char* what;
        GridWalkSettings before;
        uint32_t columns, rows;
        uint32_t skipStart, count;
    };
    // Each skip is cut to line length - 1, and a single line has none. Going from 6 by 6 with
    // skips 5 and 4 to 3 by 4, rows are 3 long, both skips become 2 and the count is 12 - 2 - 2 =
    // 8. In column order lines are 4 long, both become 3 and the count is 6. The old end skip
    // follows from the old size and count, 36 - 5 - 27 = 4.
    const Row rows[] = {
        {"one row: nothing left out", settings(3, 3, 0, 0, 2, 2), 4, 1, 0, 4},
        {"one column of five is five lines of one", settings(3, 3, 0, 0, 2, 2), 1, 5, 0, 5},
        {"skips kept when they fit", settings(4, 4, 0, 0, 1, 2), 5, 3, 1, 12},
        {"skips cut to line length - 1", settings(6, 6, 0, 0, 5, 4), 3, 4, 2, 8},
        {"column order measures lines by rows", settings(6, 6, 1, 0, 5, 4), 3, 4, 3, 6},
        {"one column in column order is a single line", settings(6, 6, 3, 0, 5, 4), 1, 4, 0, 4},
    };
    for (const Row& row : rows) {
        GridWalkSettings s = row.before;
        s.setSize(row.columns, row.rows);
        EXPECT_EQ(s.columns, row.columns) << row.what;
        EXPECT_EQ(s.rows, row.rows) << row.what;
        EXPECT_EQ(s.skipStart, row.skipStart) << row.what;
        EXPECT_EQ(s.count, row.count) << row.what;
    }
}

TEST(GridWalkSettings, ChangingTheOrderKeepsTheStartSkipWithinTheNewLine)
{
    GridWalkSettings s = settings(5, 2, 0, 0, 4, 0);
    s.setOrder(GridWalkSettings::Columns);
    EXPECT_EQ(s.order, GridWalkSettings::Columns);
    // A column has 2 cells, so the start skip of 4 drops to 1. The count stays at 10 - 4 = 6, and
    // going back to rows does not restore the 4.
    EXPECT_EQ(s.skipStart, 1u);
    EXPECT_EQ(s.count, 6u); // unchanged
    s.setOrder(GridWalkSettings::Rows);
    EXPECT_EQ(s.skipStart, 1u);
}

} // namespace grid_walk_test
