#pragma once

#include <cstdint>
#include <vector>

// Numbering fixtures from their places on the plan: twenty directions (left to right, in
// raster lines or in snake lines from a chosen corner) and the topology shortcuts that
// choose one. The fixture order editor applies them (FixtureOrderEditor::applyDirection).
namespace EffectOrderDirections {

constexpr int DIRECTION_COUNT = 20;

// One fixture instance: its fixture and its position in the editor's space (y grows
// downward, so the top is small y).
struct SortEntry
{
    uint32_t fixtureId;
    double x;
    double y;
};

// The direction a corner (3 top-left, 9 top-right, 6 bottom-left, 12 bottom-right) and a
// pattern (0 snake along rows, 1 snake along columns, 2 raster along rows, 3 raster along
// columns) choose; -1 for any other corner or pattern.
int directionOfShortcut(int startCorner, int pattern);

// Sorts the entries by the direction's key (unstable: entries in one cell end in no
// defined order). Rows and columns are cells of 1 unit. Any other direction leaves them.
void sortEntries(std::vector<SortEntry>& entries, int direction);

} // namespace EffectOrderDirections
