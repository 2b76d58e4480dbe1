/*
 * Checks that nextObjectColour() deals out the ten palette colours in turn, advances the caller's
 * cursor past the colour it returned, and steps over the parent's colour.
 */
#include <gtest/gtest.h>

#include "device_types/object_colours.h"

namespace {

TEST(ObjectColoursTest, TheCursorWalksThePaletteAndWrapsAround)
{
    uint32_t cursor = 0;
    EXPECT_EQ(nextObjectColour(cursor, 0), 0xFFEE1C25u);
    EXPECT_EQ(cursor, 1u);
    cursor = 9;
    EXPECT_EQ(nextObjectColour(cursor, 0), 0xFFA3218Eu);
    EXPECT_EQ(cursor, 0u);
    cursor = 23;
    EXPECT_EQ(nextObjectColour(cursor, 0), 0xFF70BE44u) << "a cursor beyond the palette is taken modulo 10";
    // 23 % 10 is 3, so colour 3 is returned and the cursor is stored already reduced, as 4.
    EXPECT_EQ(cursor, 4u);
}

TEST(ObjectColoursTest, TheParentsColourIsPassedOver)
{
    // The cursor points at the parent's own colour, entry 2, so entry 3 is returned and the cursor
    // moves two places to 4.
    uint32_t cursor = 2;
    EXPECT_EQ(nextObjectColour(cursor, 0xFFFEF102u), 0xFF70BE44u);
    EXPECT_EQ(cursor, 4u);
    // Every palette colour differs from its neighbour, so a parent colour is skipped once at most.
    for (uint32_t start = 0; start < ObjectColours::COUNT; ++start) {
        // A copy, because the call advances its argument and would otherwise disturb the loop.
        uint32_t c = start;
        EXPECT_NE(nextObjectColour(c, ObjectColours::colourAt(start)), ObjectColours::colourAt(start)) << start;
    }
}

} // namespace
