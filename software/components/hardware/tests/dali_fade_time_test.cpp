#include <gtest/gtest.h>

#include "dali/dali_fade_time.h"

namespace dali_fade_time_test {

TEST(DaliFadeTime, CodesAreTheFirstThresholdNotBelowTheDuration)
{
    const std::pair<int64_t, int> rows[] = {{0, 0},     {69, 0},     {70, 1},      {99, 1},  {100, 2},
                                            {1129, 8},  {1130, 9},   {9049, 14},   {9050, 15}, {2147483647, 15},
                                            {-5, 0}};
    for (const auto& [duration, code] : rows)
        EXPECT_EQ(Dali::fadeTimeCode(duration), code) << duration;
}

TEST(DaliFadeTime, SecondsOfEachCode)
{
    EXPECT_EQ(Dali::fadeTimeSeconds(0), 0.0f);
    EXPECT_FLOAT_EQ(Dali::fadeTimeSeconds(1), 0.7f);
    EXPECT_FLOAT_EQ(Dali::fadeTimeSeconds(8), 8.0f);
    EXPECT_FLOAT_EQ(Dali::fadeTimeSeconds(9), 11.3f);
    EXPECT_FLOAT_EQ(Dali::fadeTimeSeconds(15), 90.5f);
    EXPECT_EQ(Dali::fadeTimeSeconds(16), 0.0f);
    EXPECT_EQ(Dali::fadeTimeSeconds(255), 0.0f);
}

} // namespace dali_fade_time_test
