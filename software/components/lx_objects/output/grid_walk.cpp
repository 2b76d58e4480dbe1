/*
 * Turns a running index into grid cells, line by line, and refits the skipped cells when the grid
 * changes. The walker copies what it needs at construction, so later changes to the settings do
 * not reach it.
 */
#include "output/grid_walk.h"

#include <algorithm>

void GridWalkSettings::setSize(uint32_t newColumns, uint32_t newRows)
{
    // Derived from the old size and count, so it must be taken before either changes.
    const uint32_t oldSkipEnd = skipEnd();
    columns = newColumns;
    rows = newRows;
    const uint32_t length = lineLength();
    const uint32_t cells = columns * rows;
    uint32_t keptSkipEnd = 0;
    if (cells <= length) {
        skipStart = 0;
    } else {
        skipStart = std::min(skipStart, length - 1);
        keptSkipEnd = std::min(oldSkipEnd, length - 1);
    }
    // A 4 by 3 grid in row order with skipStart 1 and count 9 leaves out 2 at the end; resized to
    // 2 by 3, both skips become 1 and count 4.
    count = cells - skipStart - keptSkipEnd;
}

void GridWalkSettings::setOrder(int32_t newOrder)
{
    order = newOrder;
    skipStart = std::min(skipStart, lineLength() - 1);
}

GridWalker::GridWalker(const GridWalkSettings& settings)
    : index(int32_t(settings.skipStart) - 1)
    , columnMajor(GridWalkSettings::isColumnMajor(settings.order))
    , serpentine(settings.order == GridWalkSettings::RowsBackAndForth
                 || settings.order == GridWalkSettings::ColumnsBackAndForth)
{
    const bool cornerAtLineEnd = settings.startCorner == 1 || settings.startCorner == 3;
    const bool cornerOnLastLine = settings.startCorner == 2 || settings.startCorner == 3;
    if (columnMajor) {
        reverseInLine = cornerOnLastLine;
        reverseLines = cornerAtLineEnd;
        lineLength = settings.rows;
        lineCount = settings.columns;
    } else {
        reverseInLine = cornerAtLineEnd;
        reverseLines = cornerOnLastLine;
        lineLength = settings.columns;
        lineCount = settings.rows;
    }
    // Settings whose count and skip claim more cells than the grid holds (or a grid
    // with no cells at all) would walk off the grid: the walk stops at its last cell.
    const int64_t claimed = int64_t(settings.count) + settings.skipStart;
    const int64_t cells = int64_t(lineLength) * lineCount;
    end = int32_t(std::min<int64_t>({claimed, cells, INT32_MAX}));
}

bool GridWalker::next()
{
    if (index < end)
        ++index;
    // A grid without cells has end 0 and returns here, before the division by a zero lineLength.
    if (index >= end)
        return false;
    position = uint32_t(index) % lineLength;
    line = uint32_t(index) / lineLength;
    bool reverse = reverseInLine;
    if (serpentine && (line & 1))
        reverse = !reverse;
    if (reverse)
        position = lineLength - position - 1;
    // Flipped last, since the odd-line test above needs the line in walk order.
    if (reverseLines)
        line = lineCount - line - 1;
    return true;
}
