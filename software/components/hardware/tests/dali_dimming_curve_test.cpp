#include <gtest/gtest.h>

#include "dali/dali_dimming_curve.h"

namespace dali_dimming_curve_test {

TEST(DaliDimmingCurve, LogarithmicTableEntries)
{
    const std::pair<int, int> rows[] = {{0, 0},     {1, 51},    {2, 77},    {3, 91},    {10, 136}, {25, 169},
                                        {64, 204},  {127, 229}, {200, 245}, {253, 254}, {254, 254}, {255, 254}};
    for (const auto& [level, arc] : rows)
        EXPECT_EQ(Dali::convertDimmingCurve(uint8_t(level), 1), arc) << level;
    for (int level = 0; level < 256; ++level) {
        EXPECT_NE(Dali::convertDimmingCurve(uint8_t(level), 1), 255) << level;
        EXPECT_EQ(Dali::convertDimmingCurve(uint8_t(level), 0), level);
        if (level > 0) {
            EXPECT_GE(Dali::convertDimmingCurve(uint8_t(level), 1), Dali::convertDimmingCurve(uint8_t(level - 1), 1));
        }
    }
}

TEST(DaliDimmingCurveDeathTest, AnUnknownCurveEndsTheProcess)
{
    EXPECT_FALSE(Dali::isKnownDimmingCurve(2));
    EXPECT_TRUE(Dali::isKnownDimmingCurve(1));
    EXPECT_DEATH(Dali::convertDimmingCurve(10, 2), "Unhandled DimmingCurve conversion");
}

} // namespace dali_dimming_curve_test
