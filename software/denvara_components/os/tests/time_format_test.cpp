#include "os/time_format.h"

#include <QString>
#include <climits>
#include <gtest/gtest.h>

TEST(TimeFormat, DurationText)
{
    struct Case
    {
        int32_t ms;
        int precision;
        const char* expected;
        const char* checks;
    };
    const Case cases[] = {
        {0, 0, "", "a zero length is empty"},
        {400, 0, "", "rounds down to nothing"},
        {120000, 0, "2m", "zero seconds are left out"},
        {3723456, 1, "1h 2m 3.5s", "every field"},
        {1050, 2, "1.05s", "hundredths"},
        {1500, 2, "1.5s", "a zero hundredths digit is left out"},
        {250, 1, "0.3s", "seconds shown as 0 when only the fraction is set"},
        {999, 1, "1s", "rounding carries into the seconds"},
        {59999, 0, "1m", "rounding carries into the minutes"},
        {86400000, 0, "1d", "days"},
        {90061000, 0, "1d 1h 1m 1s", "one of each"},
        {3600000, 2, "1h", "no trailing blank"},
        {INT32_MAX, 2, "24d 20h 31m 23.65s", "the largest length rounds without overflow"},
        {-1500, 0, "-2s", "a negative length is its magnitude after a minus"},
        {-400, 0, "", "a negative length that rounds to nothing is empty"},
        {INT32_MIN, 0, "-24d 20h 31m 24s", "the smallest length"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDuration(c.ms, c.precision), QString::fromUtf8(c.expected)) << c.checks;
}

TEST(TimeFormat, TimecodeText)
{
    struct Case
    {
        int64_t ms;
        unsigned digitsOrRate;
        bool frames;
        bool compact;
        const char* expected;
        const char* checks;
    };
    const Case cases[] = {
        {3723500, 2, false, false, "01:02:03.50", "full form, two digits"},
        {3723500, 0, false, true, "1:02:03", "compact, no fraction"},
        {999, 25, true, false, "00:00:00.25", "a rounded frame count may equal the rate"},
        {360000000, 0, false, false, "100:00:00", "hours are not wrapped"},
        {86400000, 0, false, false, "24:00:00", "nor at a day"},
        {0, 0, false, false, "00:00:00", "zero, full"},
        {0, 0, false, true, "0", "zero, compact"},
        {5000, 0, false, true, "5", "compact seconds only"},
        {65000, 0, false, true, "1:05", "compact minutes unpadded, seconds padded"},
        {3605000, 0, false, true, "1:00:05", "compact hours keep the zero minutes"},
        {1239, 1, false, false, "00:00:01.2", "one digit, cut not rounded"},
        {1099, 2, false, false, "00:00:01.09", "two digits, padded"},
        {1005, 3, false, false, "00:00:01.005", "three digits, padded"},
        {1999, 4, false, false, "00:00:01", "any other digit count has no fraction"},
        {1500, 30, true, false, "00:00:01.15", "frames at 30"},
        {40, 25, true, false, "00:00:00.01", "one frame at 25"},
        {19, 25, true, false, "00:00:00.00", "under half a frame"},
        {65500, 24, true, true, "1:05.12", "compact with frames"},
        {INT32_MAX, 3, false, false, "596:31:23.647", "the largest 32-bit time"},
        {int64_t{INT32_MAX} + 1, 3, false, true, "596:31:23.648", "one past it does not wrap"},
        {int64_t{1000} * 3600 * 1000, 2, false, true, "1000:00:00.00", "a thousand hours"},
        {INT64_MIN, 3, false, true, "-2562047788015:12:55.808", "the most negative time has a magnitude"},
        {-65000, 0, false, true, "-1:05", "a negative time is its magnitude after a minus"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTimecode(c.ms, c.digitsOrRate, c.frames, c.compact), QString::fromUtf8(c.expected)) << c.checks;
}
