#include "core/split_white.h"

#include <gtest/gtest.h>

namespace split_white_test {

TEST(SplitWhite, TakesTheSmallestPartAsWhite)
{
    struct Case
    {
        uint8_t rgb[3];
        bool subtract;
        uint8_t white;
        uint8_t redGreenMinimum;
        uint8_t rgbAfter[3];
    } cases[] = {
        {{200, 100, 50}, true, 50, 100, {150, 50, 0}},
        {{200, 100, 50}, false, 50, 100, {200, 100, 50}},
        {{30, 90, 200}, true, 30, 30, {0, 60, 170}},
        {{255, 255, 255}, true, 255, 255, {0, 0, 0}},
        {{0, 10, 20}, true, 0, 0, {0, 10, 20}},
        {{40, 10, 5}, true, 5, 10, {35, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]));
        uint8_t red = c.rgb[0], green = c.rgb[1], blue = c.rgb[2];
        uint8_t white = 99, redGreenMinimum = 99;
        EXPECT_EQ(splitWhite(red, green, blue, white, redGreenMinimum, c.subtract), c.white);
        EXPECT_EQ(white, c.white);
        EXPECT_EQ(redGreenMinimum, c.redGreenMinimum);
        EXPECT_EQ(red, c.rgbAfter[0]);
        EXPECT_EQ(green, c.rgbAfter[1]);
        EXPECT_EQ(blue, c.rgbAfter[2]);
    }
}

} // namespace split_white_test
