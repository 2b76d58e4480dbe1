#include <gtest/gtest.h>

#include <string>

#include <QtTest/QSignalSpy>

#include "fixture_order_test_support.h"
#include "plan_tools/effect_order_directions.h"

namespace effect_order_directions_test {
namespace {

using EffectOrderDirections::SortEntry;
using fixture_order_test::FixtureOrderTest;

// The entries' fixture ids (one letter each) in sorted order.
std::string sortedLetters(std::vector<SortEntry> entries, int direction)
{
    EffectOrderDirections::sortEntries(entries, direction);
    std::string letters;
    for (const SortEntry& entry : entries)
        letters += char('a' + entry.fixtureId);
    return letters;
}

struct DirectionRow
{
    int direction;
    const char* expected;
};

void expectOrders(const std::vector<SortEntry>& layout, const std::vector<DirectionRow>& rows)
{
    for (const DirectionRow& row : rows) {
        SCOPED_TRACE(FixtureOrderEditor::directionName(row.direction).toStdString());
        EXPECT_EQ(sortedLetters(layout, row.direction), row.expected) << "direction " << row.direction;
    }
}

// Three columns and two rows, 10 units apart:  a b c
//                                              d e f
// The shuffled input shows that the result comes from the positions alone.
const std::vector<SortEntry> grid{{4, 10, 10}, {0, 0, 0},  {5, 20, 10},
                                  {2, 20, 0},  {3, 0, 10}, {1, 10, 0}};

TEST(EffectOrderDirections, RasterAndSnakeDirectionsVisitTheGridFromTheirCorner)
{
    expectOrders(grid, {
                           {1, "defabc"},  {2, "abcdef"},  {3, "defcba"},  {4, "abcfed"},
                           {6, "fedcba"},  {7, "cbafed"},  {8, "fedabc"},  {9, "cbadef"},
                           {11, "cfbead"}, {12, "adbecf"}, {13, "cfebad"}, {14, "adebcf"},
                           {16, "fcebda"}, {17, "daebfc"}, {18, "fcbeda"}, {19, "dabefc"},
                       });
}

TEST(EffectOrderDirections, RowsAndColumnsAreCellsOfOneUnit)
{
    // Rows: y 0.2 and 0.9 share cell 0, 1.1 is cell 1, 7.3 cell 7; columns: x 0.2 and 0.5
    // share cell 0, 3.0 is cell 3, 5.5 cell 5. Three rows and three columns of
    // different lengths:  a . . . b      (row 0: a at x 0.2, b at x 5.5)
    //                     . . c          (row 1)
    //                     d              (row 7)
    const std::vector<SortEntry> ragged{{0, 0.2, 0.2}, {1, 5.5, 0.9}, {2, 3.0, 1.1}, {3, 0.5, 7.3}};
    expectOrders(ragged, {
                             // The raw directions compare the coordinate itself.
                             {0, "adcb"},
                             {5, "bcda"},
                             {10, "abcd"},
                             {15, "dcba"},
                             {2, "abcd"},
                             // Row 1 runs backwards, row 7 forwards again.
                             {4, "abcd"},
                             // From the bottom: row 7 forwards, row 1 backwards, row 0 forwards.
                             {3, "dcab"},
                             // From the right: column 5 down, column 3 up, column 0 down.
                             {13, "bcad"},
                             {12, "adcb"},
                         });
    // Negative positions fall into the cell below zero.
    const std::vector<SortEntry> aroundZero{{0, -0.5, 0}, {1, 0.5, 0}, {2, -0.1, 0}};
    const std::string columns = sortedLetters(aroundZero, 12);
    EXPECT_EQ(columns.back(), 'b') << "x 0.5 is a column of its own after the cell of -0.5 and -0.1";
}

TEST(EffectOrderDirections, ShortcutsChooseTheDirectionOfTheirCornerAndPattern)
{
    struct Row
    {
        int corner;
        int directions[4];
    };
    const Row rows[] = {{3, {4, 14, 2, 12}}, {9, {9, 13, 7, 11}}, {6, {3, 19, 1, 17}}, {12, {8, 18, 6, 16}}};
    for (const Row& row : rows) {
        for (int pattern = 0; pattern < 4; ++pattern)
            EXPECT_EQ(EffectOrderDirections::directionOfShortcut(row.corner, pattern), row.directions[pattern])
                << "corner " << row.corner << " pattern " << pattern;
    }
    EXPECT_EQ(EffectOrderDirections::directionOfShortcut(5, 0), -1);
    EXPECT_EQ(EffectOrderDirections::directionOfShortcut(3, 4), -1);
    EXPECT_EQ(EffectOrderDirections::directionOfShortcut(3, -1), -1);
}

TEST(EffectOrderDirections, EveryDirectionHasItsName)
{
    const char* names[] = {"Left to Right",
                           "Left to Right Raster Upward",
                           "Left to Right Raster Downward",
                           "Left to Right Snake Upward",
                           "Left to Right Snake Downward",
                           "Right to Left",
                           "Right to Left Raster Upward",
                           "Right to Left Raster Downward",
                           "Right to Left Snake Upward",
                           "Right to Left Snake Downward",
                           "Top to Bottom",
                           "Top to Bottom Raster Left",
                           "Top to Bottom Raster Right",
                           "Top to Bottom Snake Left",
                           "Top to Bottom Snake Right",
                           "Bottom to Top",
                           "Bottom to Top Raster Left",
                           "Bottom to Top Raster Right",
                           "Bottom to Top Snake Left",
                           "Bottom to Top Snake Right"};
    for (int direction = 0; direction < 20; ++direction)
        EXPECT_EQ(FixtureOrderEditor::directionName(direction), QString::fromLatin1(names[direction]));
    EXPECT_TRUE(FixtureOrderEditor::directionName(20).isEmpty());
    EXPECT_TRUE(FixtureOrderEditor::directionName(-1).isEmpty());
}

// --- Through the editor, on fixtures placed in space 1 --------------------------------------

class EffectOrderDirectionsEditorTest : public FixtureOrderTest
{
};

TEST_F(EffectOrderDirectionsEditorTest, NumbersTheSquareOfTheExampleInEveryCornerPattern)
{
    const std::vector<uint32_t> fixtures{placeFixture(-1, {{0, 0}}), placeFixture(-1, {{10, 0}}),
                                         placeFixture(-1, {{0, 10}}), placeFixture(-1, {{10, 10}})};
    enterMode();
    struct Row
    {
        int direction;
        std::vector<int32_t> orders;
    };
    const Row rows[] = {
        {4, {1, 2, 4, 3}},  // the second row runs right to left
        {2, {1, 2, 3, 4}},  //
        {3, {4, 3, 1, 2}},  // bottom row left to right, then the top row right to left
        {13, {4, 1, 3, 2}}, // right column top to bottom, then the left column bottom to top
    };
    for (const Row& row : rows) {
        editor->applyDirection(row.direction, 1);
        EXPECT_EQ(ordersOf(fixtures), row.orders) << "direction " << row.direction;
    }
    ASSERT_EQ(editor->undoStack()->count(), 4) << "numberings never merge";
    EXPECT_EQ(editor->undoStack()->text(3), QStringLiteral("Set Effect Order to Top to Bottom Snake Left"));

    // The shortcut of the top-left corner, snake along rows, is direction 4.
    editor->applyShortcut(3, 0, 1);
    EXPECT_EQ(ordersOf(fixtures), (std::vector<int32_t>{1, 2, 4, 3}));
    EXPECT_EQ(editor->undoStack()->text(4), QStringLiteral("Set Effect Order to Left to Right Snake Downward"));
    editor->applyShortcut(5, 0, 1);
    editor->applyShortcut(3, 4, 1);
    EXPECT_EQ(editor->undoStack()->count(), 5) << "an unknown corner or pattern changes nothing";

    editor->undoStack()->undo();
    EXPECT_EQ(ordersOf(fixtures), (std::vector<int32_t>{4, 1, 3, 2}));
}

TEST_F(EffectOrderDirectionsEditorTest, AFixtureTakesTheNumberOfItsFirstInstance)
{
    // b has a second instance in the project space, just left of space 1's origin: in
    // space 1's coordinates it lies at x -5 and comes first from the left.
    const uint32_t a = placeFixture(7, {{0, 0}});
    const uint32_t b = placeFixture(8, {{50, 0}});
    const uint32_t c = placeFixture(9, {{20, 0}});
    {
        Archive::EditContext context;
        auto instance = Archive::create<FixtureInstance>();
        instance->fixtureId = b;
        instance->location = SpaceLocation(0, SPACE_ORIGIN + QPointF(-5, 0));
        context.commit();
    }
    enterMode();
    ASSERT_EQ(editor->instances().count(), 4u);

    QSignalSpy changed(editor, &FixtureOrderEditor::orderChanged);
    editor->applyDirection(0, 1);
    EXPECT_EQ(ordersOf({a, b, c}), (std::vector<int32_t>{2, 1, 3}));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<bitvector>(), fixtureSet({a, b, c}));
    editor->applyDirection(5, 1);
    EXPECT_EQ(ordersOf({a, b, c}), (std::vector<int32_t>{3, 1, 2})) << "from the right b's other instance is first";
}

TEST_F(EffectOrderDirectionsEditorTest, NumbersStartAtTheFirstNumberAndStopAtTheLast)
{
    const std::vector<uint32_t> fixtures{placeFixture(-1, {{0, 0}}), placeFixture(-1, {{10, 0}}),
                                         placeFixture(-1, {{20, 0}})};
    enterMode();
    struct Row
    {
        int firstNumber;
        std::vector<int32_t> orders;
    };
    const Row rows[] = {
        {0, {1, 2, 3}},          // 0 behaves as 1
        {5, {5, 6, 7}},          //
        {1999, {1999, 2000, 2000}},
        {2000, {2000, 2000, 2000}},
        {4000, {2000, 2000, 2000}}, // beyond the last order
        {-3, {1, 2, 3}},            // below the first order
    };
    for (const Row& row : rows) {
        editor->applyDirection(0, row.firstNumber);
        EXPECT_EQ(ordersOf(fixtures), row.orders) << "first number " << row.firstNumber;
    }
}

} // namespace
} // namespace effect_order_directions_test
