/*
 * Sorts fixture positions by a numbered direction and hands out effect order numbers along the
 * result. A table row describes each direction, and a start corner with a pattern maps to the
 * index of such a row. applyDirection collects the editor's instances in one space's coordinates,
 * sortEntries gives each a pair of keys and sorts by them, and the sorted list is numbered and
 * passed on as one edit. Grid directions first group positions into cells, while raw ones compare
 * a single coordinate.
 */
#include "plan_tools/effect_order_directions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "appengine/plan/geometry_cache.h"
#include "archive/typed_access.h"
#include "output/fixture_instance.h"
#include "plan_tools/fixture_order_editor.h"

namespace {

enum class SortAxis { X, Y };

// How a direction orders the entries. A raw direction compares one coordinate (ascending,
// or descending when reversed). A grid direction visits lines of cells, rows when the
// major axis is Y and columns when it is X: from the far end of the major axis when
// fromEnd is set, each line along the minor axis ascending when minorForward is set; a
// snake turns every other line round, counted from the first line visited.
struct DirectionRule
{
    // Only marked for translation in the table; directionName translates it. A row's position in
    // the table is its direction number, which the shortcut table stores too, so the rows can't be
    // reordered on their own.
    const char* name;
    bool grid;
    SortAxis major;
    bool fromEnd;
    bool minorForward;
    bool snake;
};

// clang-format off
constexpr std::array<DirectionRule, EffectOrderDirections::DIRECTION_COUNT> directionRules{{
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Left to Right"),                 false, SortAxis::X, false, true,  false},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Left to Right Raster Upward"),   true,  SortAxis::Y, true,  true,  false},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Left to Right Raster Downward"), true,  SortAxis::Y, false, true,  false},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Left to Right Snake Upward"),    true,  SortAxis::Y, true,  true,  true},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Left to Right Snake Downward"),  true,  SortAxis::Y, false, true,  true},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Right to Left"),                 false, SortAxis::X, true,  true,  false},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Right to Left Raster Upward"),   true,  SortAxis::Y, true,  false, false},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Right to Left Raster Downward"), true,  SortAxis::Y, false, false, false},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Right to Left Snake Upward"),    true,  SortAxis::Y, true,  false, true},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Right to Left Snake Downward"),  true,  SortAxis::Y, false, false, true},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Top to Bottom"),                 false, SortAxis::Y, false, true,  false},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Top to Bottom Raster Left"),     true,  SortAxis::X, true,  true,  false},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Top to Bottom Raster Right"),    true,  SortAxis::X, false, true,  false},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Top to Bottom Snake Left"),      true,  SortAxis::X, true,  true,  true},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Top to Bottom Snake Right"),     true,  SortAxis::X, false, true,  true},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Bottom to Top"),                 false, SortAxis::Y, true,  true,  false},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Bottom to Top Raster Left"),     true,  SortAxis::X, true,  false, false},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Bottom to Top Raster Right"),    true,  SortAxis::X, false, false, false},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Bottom to Top Snake Left"),      true,  SortAxis::X, true,  false, true},
    {QT_TRANSLATE_NOOP("FixtureOrderEditor", "Bottom to Top Snake Right"),     true,  SortAxis::X, false, false, true},
}};
// clang-format on

struct ShortcutRow
{
    int corner;
    // Indexes into directionRules, one for each pattern: corner 3 with pattern 1 gives 14, Top to
    // Bottom Snake Right.
    std::array<int, 4> directionByPattern;
};

// Patterns: snake along rows, snake along columns, raster along rows, raster along columns.
constexpr std::array<ShortcutRow, 4> shortcutRows{{
    {3, {4, 14, 2, 12}},  // top-left
    {9, {9, 13, 7, 11}},  // top-right
    {6, {3, 19, 1, 17}},  // bottom-left
    {12, {8, 18, 6, 16}}, // bottom-right
}};

// The 0-based rank of each cell (floor of the coordinate) among the distinct cells.
std::vector<double> cellRanks(const std::vector<double>& coordinates, size_t& cellCount)
{
    std::vector<double> cells;
    cells.reserve(coordinates.size());
    // floor keeps the cells one unit wide on both sides of zero: -0.5 falls in cell -1, not in
    // cell 0 with 0.5.
    for (const double value : coordinates)
        cells.push_back(std::floor(value / 1.0));
    // Ranks close the gaps between cells: 4.2, 0.5, 4.9 and 2.0 fall in cells 4, 0, 4 and 2, the
    // distinct cells are 0, 2 and 4, and the ranks become 2, 0, 2 and 1 with a count of 3. Without
    // this, an empty row would upset the alternation of a snake.
    std::vector<double> distinct = cells;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    cellCount = distinct.size();
    for (double& cell : cells)
        cell = double(std::lower_bound(distinct.begin(), distinct.end(), cell) - distinct.begin());
    return cells;
}

} // namespace

namespace EffectOrderDirections {

int directionOfShortcut(int startCorner, int pattern)
{
    // An unknown pattern or corner gives -1, which applyShortcut ignores.
    if (pattern < 0 || pattern > 3)
        return -1;
    for (const ShortcutRow& row : shortcutRows) {
        if (row.corner == startCorner)
            return row.directionByPattern[size_t(pattern)];
    }
    return -1;
}

void sortEntries(std::vector<SortEntry>& entries, int direction)
{
    if (direction < 0 || direction >= DIRECTION_COUNT)
        return;
    const DirectionRule& rule = directionRules[size_t(direction)];
    std::vector<std::pair<std::pair<double, double>, SortEntry>> keyed;
    keyed.reserve(entries.size());
    if (!rule.grid) {
        for (const SortEntry& entry : entries) {
            const double value = rule.major == SortAxis::X ? entry.x : entry.y;
            // Negating the coordinate makes the ascending sort start from the far end. The second
            // key is the same for every entry and decides nothing.
            keyed.push_back({{rule.fromEnd ? -value : value, 0.0}, entry});
        }
    } else {
        std::vector<double> xs, ys;
        for (const SortEntry& entry : entries) {
            xs.push_back(entry.x);
            ys.push_back(entry.y);
        }
        size_t columnCount = 0, rowCount = 0;
        const std::vector<double> columns = cellRanks(xs, columnCount);
        const std::vector<double> rows = cellRanks(ys, rowCount);
        const bool rowsFirst = rule.major == SortAxis::Y;
        const double lineCount = double(rowsFirst ? rowCount : columnCount);
        for (size_t i = 0; i < entries.size(); ++i) {
            const double line = rowsFirst ? rows[i] : columns[i];
            const double along = rowsFirst ? columns[i] : rows[i];
            // The line's place counted from the side where the numbering starts.
            const double visited = rule.fromEnd ? lineCount - 1 - line : line;
            bool forward = rule.minorForward;
            // The parity is that of the visit, not of the row: going upward over three rows, row 2
            // is visited first and keeps its direction, row 1 turns and row 0 keeps it again.
            if (rule.snake && std::fmod(visited, 2.0) != 0)
                forward = !forward;
            // For Left to Right Snake Downward on two rows of two, the top row's keys are (0, 0)
            // and (0, 1) and the next row's (1, 0) and (1, -1), so the lower right cell comes
            // before the lower left.
            keyed.push_back({{visited, forward ? along : -along}, entries[i]});
        }
    }
    // Only the keys are compared, so SortEntry needs no order of its own.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        entries[i] = keyed[i].second;
}

} // namespace EffectOrderDirections

// --- The editor's numbering by direction ----------------------------------------------------

QString FixtureOrderEditor::directionName(int direction)
{
    if (direction < 0 || direction >= EffectOrderDirections::DIRECTION_COUNT)
        return {};
    // tr looks in this class's context, which has to match the one the names are marked with.
    return tr(directionRules[size_t(direction)].name);
}

void FixtureOrderEditor::applyShortcut(int startCorner, int pattern, int firstNumber)
{
    const int direction = EffectOrderDirections::directionOfShortcut(startCorner, pattern);
    if (direction >= 0)
        applyDirection(direction, firstNumber);
}

void FixtureOrderEditor::applyDirection(int direction, int firstNumber)
{
    if (direction < 0 || direction >= EffectOrderDirections::DIRECTION_COUNT)
        return;
    std::vector<EffectOrderDirections::SortEntry> entries;
    bitvector affected(FIXTURE_BITS);
    GeometryCache& geometry = *m_geometryCache;
    for (size_t id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id)) {
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id));
        // An id without a stored instance gets no entry and so no number.
        if (!instance)
            continue;
        // Positions are brought into one space, or their coordinates could not be compared.
        const QPointF at = geometry.convert(instance->location, m_spaceId).position;
        entries.push_back({instance->fixtureId, at.x(), at.y()});
        // The bits must grow before an id past their initial size can be set.
        if (instance->fixtureId >= affected.size())
            affected.resize(size_t(instance->fixtureId) + 1);
        affected.set(instance->fixtureId);
    }
    EffectOrderDirections::sortEntries(entries, direction);

    // The numbers stay within the orders a fixture can have.
    int32_t number = std::clamp(firstNumber == 0 ? FIRST_ORDER : firstNumber, FIRST_ORDER, LAST_ORDER);
    OrderTable table;
    // At LAST_ORDER the number stops rising and the remaining fixtures share it: starting at
    // LAST_ORDER - 1, four fixtures get LAST_ORDER - 1 once and LAST_ORDER three times.
    for (const auto& entry : entries) {
        // A fixture is numbered at its first instance; its later ones take no number.
        if (table.insert({entry.fixtureId, number}).second)
            number = std::min(number + 1, LAST_ORDER);
    }
    // The table and the affected bits name the same fixtures, since both are filled from the same
    // entries.
    pushEdit(tr("Set Effect Order to %1").arg(directionName(direction)), std::move(table), std::move(affected), false);
}
