/*
 * Pins the texts ObjectNames builds for the user: capacity messages for an array number, log level
 * names and byte sizes. Each test walks a small table and compares whole strings, so a change to a
 * single word or full stop fails a row. The calls take plain numbers and share no state, so the
 * order of the rows does not matter.
 */
#include <gtest/gtest.h>

#include "naming/object_names.h"

namespace capacity_texts_test {

TEST(CapacityTexts, WhatIsLeftAndWhatIsRefused)
{
    // A count above zero is quoted in the capacityLeftText result, while zero switches to the
    // "cannot create any more" wording. The second argument of insufficientCapacityText does not
    // show in its expected texts.
    const struct
    {
        QString text;
        const char* expected;
    } rows[] = {
        {ObjectNames::capacityLeftText(14, 3), "You can only create 3 more timeline(s) in this project."},
        {ObjectNames::capacityLeftText(48, 1), "You can only create 1 more scene(s) in this project."},
        {ObjectNames::capacityLeftText(45, 0), "You cannot create any more space(s) in this project."},
        {ObjectNames::capacityLeftText(58, 0), "You cannot create any more third party device(s) in this project."},
        {ObjectNames::insufficientCapacityText(21, 4), "There is insufficient capacity to create the power supplies.."},
        {ObjectNames::insufficientCapacityText(30, 2), "There is insufficient capacity to create the universes(s)."},
        {ObjectNames::insufficientCapacityText(20, 1), "There is insufficient capacity to create the remote devices(s)."},
        {ObjectNames::insufficientCapacityText(34, 1), "There is insufficient capacity to create the fixture personalities.."},
        {ObjectNames::insufficientCapacityText(3, 9), "There is insufficient capacity to create the fixture element(s)."},
        // Arrays outside the table speak of nothing in particular.
        {ObjectNames::capacityLeftText(99, 0), "You cannot create any more  in this project."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, QString::fromLatin1(row.expected));
}

TEST(CapacityTexts, LogLevelNames)
{
    const char* names[] = {"Critical", "Terse", "Normal", "Extended", "Verbose", "Debug"};
    for (int level = 0; level < 6; ++level)
        EXPECT_EQ(ObjectNames::logLevelName(level), QString::fromLatin1(names[level])) << level;
    // Levels run from 0 to 5; one past either end gives an empty string.
    EXPECT_TRUE(ObjectNames::logLevelName(6).isEmpty());
    EXPECT_TRUE(ObjectNames::logLevelName(-1).isEmpty());
}

TEST(CapacityTexts, ByteSizes)
{
    // Sizes are cut, not rounded: 1073741823 bytes are just under 1024 MB and read 1023.99MB.
    // Decimals start at MB, and whole multiples go without them.
    const struct
    {
        uint64_t bytes;
        const char* text;
    } rows[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1KB"},
        {1536, "1KB"},            // the remainder below 1024 is dropped first
        {2048 + 1023, "2KB"},
        {1048575, "1023KB"},
        {1048576, "1MB"},
        {1572864, "1.50MB"},
        {1048576 + 10486, "1.01MB"},
        {1073741823, "1023.99MB"},
        {1073741824, "1GB"},
        {1073741824ull * 5 / 2, "2.50GB"},
        {1073741824ull * 1024, "1024GB"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ObjectNames::byteSizeText(row.bytes), QString::fromLatin1(row.text)) << row.bytes;
}

} // namespace capacity_texts_test
