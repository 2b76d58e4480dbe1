/*
 * Checks that extractWhiteAmber() takes white as the smallest of the three channels and amber as
 * the smaller of red and green, and that subtraction removes the white share alone: 200, 100, 50
 * gives white 50, amber 100 and leaves 150, 50, 0.
 */
#include <gtest/gtest.h>

#include "dali/dali_white_amber.h"

namespace dali_white_amber_test {

TEST(DaliWhiteAmber, SplitsWhiteAndAmberOutOfTheColour)
{
    const struct
    {
        uint8_t in[3];
        bool subtract;
        uint8_t out[3];
        uint8_t white;
        uint8_t amber;
    } rows[] = {
        {{255, 255, 255}, true, {0, 0, 0}, 255, 255},
        {{255, 255, 255}, false, {255, 255, 255}, 255, 255},
        {{200, 100, 50}, true, {150, 50, 0}, 50, 100},   // amber from the colour before white leaves it
        {{200, 100, 0}, true, {200, 100, 0}, 0, 100},    // no white: nothing subtracted
        {{0, 0, 0}, true, {0, 0, 0}, 0, 0},
    };
    for (const auto& row : rows) {
        // White and amber start at 1 so that a result of 0 proves they were written.
        uint8_t r = row.in[0], g = row.in[1], b = row.in[2], white = 1, amber = 1;
        Dali::extractWhiteAmber(r, g, b, white, amber, row.subtract);
        EXPECT_EQ(r, row.out[0]);
        EXPECT_EQ(g, row.out[1]);
        EXPECT_EQ(b, row.out[2]);
        EXPECT_EQ(white, row.white);
        EXPECT_EQ(amber, row.amber);
    }
}

} // namespace dali_white_amber_test
