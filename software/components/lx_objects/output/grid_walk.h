#pragma once

#include <cstdint>

// How an array of fixtures painted onto the canvas is numbered: a grid of columns and
// rows walked row by row or column by column, straight or back and forth, from any
// corner, leaving cells out at the start and the end of the walk.
struct GridWalkSettings
{
    enum Order : int32_t
    {
        RowsBackAndForth = 0,
        ColumnsBackAndForth = 1,
        Rows = 2,
        Columns = 3,
    };

    static constexpr bool isColumnMajor(int32_t order) { return order == ColumnsBackAndForth || order == Columns; }

    // Cells per line of the walk: rows when it goes column by column, columns otherwise.
    uint32_t lineLength() const { return isColumnMajor(order) ? rows : columns; }
    // The cells left out at the end; not stored.
    uint32_t skipEnd() const { return columns * rows - count - skipStart; }

    // Resizes the grid, keeping both skips within the first and last line; a grid of
    // one line or less leaves nothing out.
    void setSize(uint32_t newColumns, uint32_t newRows);
    // Keeps the skip at the start within the new first line; count stays.
    void setOrder(int32_t newOrder);

    uint32_t columns = 0;
    uint32_t rows = 0;
    uint32_t skipStart = 0;
    uint32_t count = 0;
    // 0-3: row-wise walks start at the end of the first row for corners 1 and 3 and on
    // the last row for 2 and 3; column-wise walks start in the last column for 1 and 3
    // and at the bottom for 2 and 3.
    uint8_t startCorner = 0;
    int32_t order = RowsBackAndForth;
};

// Enumerates the cells of a walk in order:
//
//   GridWalker walker(settings);
//   while (walker.next())
//       place(walker.column(), walker.row());
class GridWalker
{
public:
    explicit GridWalker(const GridWalkSettings& settings);

    // Moves to the next cell; false when the walk is over.
    bool next();

    uint32_t column() const { return columnMajor ? line : position; }
    uint32_t row() const { return columnMajor ? position : line; }

    int32_t index = -1;
    int32_t end = 0;
    // Place within the current line, and the line.
    uint32_t position = 0;
    uint32_t line = 0;
    uint32_t lineLength = 0;
    uint32_t lineCount = 0;
    bool reverseInLine = false;
    bool reverseLines = false;
    bool columnMajor = false;
    bool serpentine = false;
};
