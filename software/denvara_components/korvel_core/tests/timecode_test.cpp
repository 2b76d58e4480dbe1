/*
 * Checks the conversion of milliseconds to a timecode, its text form, the rate names and the
 * clearing. The conversion cases are compared through the text, so a failure there can come from
 * either function; two direct comparisons and the separate text test tell them apart.
 */
#include "core/timecode.h"

#include <climits>

#include <gtest/gtest.h>

#include <QtCore/QString>

namespace timecode_test {

// A started frame counts as a whole one: 500 ms at 25 fps is 12.5 frames and gives 13. When the
// count reaches the full rate it returns to 0 and adds a second: 967 ms at 30 fps is 29.01 frames,
// rounded up to 30, so the text is 00:00:01.00.
TEST(Timecode, FromMillisecondsRoundsFramesUpAndCarries)
{
    struct Case
    {
        const char* what;
        int32_t milliseconds;
        unsigned rate;
        const char* text;
    } cases[] = {
        {"25 frames carry into the seconds", 999, EBU25, "00:00:01.00"},
        {"one frame at 25 fps", 40, EBU25, "00:00:00.01"},
        {"12.5 frames round up", 500, EBU25, "00:00:00.13"},
        {"1 ms is already the first frame", 1, Film24, "00:00:00.01"},
        {"23.976 frames round up to 24 and carry", 999, Film24, "00:00:01.00"},
        {"29.77 frames stay below 30", 959, NTSC30, "00:00:00.29"},
        {"30.009 frames carry", 967, NTSC30, "00:00:01.00"},
        {"SMPTE30 counts 30 frames", 967, SMPTE30, "00:00:01.00"},
        {"unknown kinds count 30 frames", 967, 9, "00:00:01.00"},
        {"a carry runs on into the minutes", 59999, EBU25, "00:01:00.00"},
        {"hours, minutes, seconds", 3723040, EBU25, "01:02:03.01"},
        {"zero", 0, EBU25, "00:00:00.00"},
        {"hours wrap in their byte", 257 * 3600 * 1000, EBU25, "01:00:00.00"},
        {"largest time", INT_MAX, EBU25, "84:31:23.17"},
        {"before the start", -500, EBU25, "00:00:00.00"},
        {"most negative", INT_MIN, Film24, "00:00:00.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timecodeText(timecodeFromMs(c.milliseconds, c.rate)), QString::fromLatin1(c.text)) << c.what;

    // Compared as fields, since the text would hide marker bits set in the frame byte.
    EXPECT_EQ(timecodeFromMs(999, EBU25), (Timecode{0, 0, 1, 0}));
    EXPECT_EQ(timecodeFromMs(3723040, EBU25), (Timecode{1, 2, 3, 1}));
}

TEST(Timecode, TextLeavesOutTheMarkerBits)
{
    // The text shows only the low six bits of the frame byte: 0x4C is 0x40 plus 12, so it reads
    // 12.
    EXPECT_EQ(timecodeText(Timecode{1, 2, 3, 0x4C}), QStringLiteral("01:02:03.12"));
    EXPECT_EQ(timecodeText(Timecode{0, 0, 0, 0xC0}), QStringLiteral("00:00:00.00"));
    // Every byte at its widest still fits the text.
    EXPECT_EQ(timecodeText(Timecode{255, 255, 255, 0xFF}), QStringLiteral("255:255:255.63"));
}

TEST(Timecode, RateNames)
{
    const struct
    {
        unsigned rate;
        const char* name;
    } cases[] = {{0, "Film24"}, {1, "EBU25"},  {2, "NTSC30"},  {3, "SMPTE30"},
                 {4, "Unknown"}, {9, "Unknown"}, {UINT_MAX, "Unknown"}};
    for (const auto& c : cases)
        EXPECT_EQ(timecodeRateName(c.rate), QString::fromLatin1(c.name)) << c.rate;
}

TEST(Timecode, ClearZeroesEveryByte)
{
    Timecode timecode{12, 34, 56, 0x7F};
    clearTimecode(timecode);
    EXPECT_EQ(timecode, (Timecode{0, 0, 0, 0}));
}

} // namespace timecode_test
