/*
 * Checks how the colour for a new space is taken from a palette of ten. The caller owns the cursor
 * and passes it by reference; nextSpaceColour returns a colour and moves the cursor on, back to 0
 * after the last entry. If a space is named and its colour is the one under the cursor, that entry
 * is skipped.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "archive/edit_context.h"
#include "groups/space.h"
#include "ru_dev/operations/space_colours.h"
#include "scratch_project_database.h"

namespace space_colour_test {

// The order matters as much as the values, since the cursor is an index into it.
constexpr uint32_t PALETTE[10] = {0xFFEE1C25u, 0xFFF58225u, 0xFFFEF102u, 0xFF70BE44u, 0xFF03A45Eu,
                                  0xFF00ACACu, 0xFF0465B2u, 0xFF21409Au, 0xFF592F93u, 0xFFA3218Eu};

class SpaceColourTest : public ::testing::Test
{
protected:
    // A stored space of the given colour.
    void addSpace(Archive::ObjectId id, uint32_t colour)
    {
        Archive::EditContext context;
        auto* space = new Space();
        space->colour = colour;
        addNewObject(id, space);
        context.commit();
    }

    ScratchProjectDatabase database;
};

TEST_F(SpaceColourTest, WithoutASpaceThePaletteIsWalkedInOrderAndWraps)
{
    uint32_t cursor = 0;
    // Ten calls use up the ten entries and bring the cursor back to 0; the eleventh returns the
    // first colour again and leaves it at 1.
    for (uint32_t expected : PALETTE)
        EXPECT_EQ(PellixOperations::nextSpaceColour(cursor, -1), expected);
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(PellixOperations::nextSpaceColour(cursor, -1), 0xFFEE1C25u);
    EXPECT_EQ(cursor, 1u);
}

TEST_F(SpaceColourTest, TheSpacesOwnColourIsPassedOverOnlyWhenItIsUnderTheCursor)
{
    // In the first row entry 3 is the space's own colour, so entry 4 is returned and the cursor
    // ends at 5, two steps on. Without a skip it ends at 4.
    struct Row
    {
        uint32_t cursor;
        uint32_t spaceColour;
        uint32_t result;
        uint32_t cursorAfter;
    } rows[] = {
        {3, 0xFF70BE44u, 0xFF03A45Eu, 5},
        {9, 0xFFA3218Eu, 0xFFEE1C25u, 1}, // the skip wraps round the end
        {3, 0x8070BE44u, 0xFF70BE44u, 4}, // alpha counts: not a palette colour
        {3, 0xFF123456u, 0xFF70BE44u, 4},
        {3, 0xFFEE1C25u, 0xFF70BE44u, 4}, // another palette colour: no skip
    };
    Archive::ObjectId id = 1;
    for (const Row& row : rows) {
        // Each row stores its space under a new id, because the database is kept for the whole
        // loop.
        addSpace(id, row.spaceColour);
        uint32_t cursor = row.cursor;
        EXPECT_EQ(PellixOperations::nextSpaceColour(cursor, int32_t(id)), row.result) << std::hex << row.spaceColour;
        EXPECT_EQ(cursor, row.cursorAfter) << std::hex << row.spaceColour;
        ++id;
    }
}

} // namespace space_colour_test
