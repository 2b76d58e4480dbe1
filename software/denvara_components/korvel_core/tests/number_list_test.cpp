/*
 * Checks the parser that turns a list such as 1,3,5-8 into ranges, each packed into one 32-bit
 * word. The helper packed builds the expected words with packNumberRange, so the layout itself is
 * pinned only by the tests that compare with hexadecimal words.
 */
#include "core/number_list.h"

#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QString>

namespace number_list_test {

struct Range
{
    uint16_t lower;
    uint16_t upper;
};

std::vector<uint32_t> packed(std::initializer_list<Range> ranges)
{
    std::vector<uint32_t> result;
    for (const Range& range : ranges)
        result.push_back(packNumberRange(range.lower, range.upper));
    return result;
}

TEST(NumberList, ParsesNumbersAndRanges)
{
    // Reversed bounds are put in order, empty items are skipped and a double hyphen counts as one.
    // A bound above 65535 fails its whole item: 1,2-70000 keeps the 1 but not the 2.
    struct Case
    {
        const char* text;
        std::vector<uint32_t> ranges;
        bool ok;
    } cases[] = {
        {"1,3,5-8", packed({{1, 1}, {3, 3}, {5, 8}}), true},
        {"8-5", packed({{5, 8}}), true},
        {"5--8", packed({{5, 8}}), true},
        {",,2,,", packed({{2, 2}}), true},
        {"", {}, true},
        {"0-65535", packed({{0, 65535}}), true},
        {"65535", packed({{65535, 65535}}), true},
        {"7-7", packed({{7, 7}}), true},
        // The first bad item ends the parse and keeps what came before.
        {"1,x,3", packed({{1, 1}}), false},
        {"2-x", {}, false},
        {"x-2", {}, false},
        {"1-2-3", {}, false},
        {"4,-5", packed({{4, 4}}), false},
        {"5-", {}, false},
        {"-", {}, false},
        {"65536", {}, false},
        {"1,2-70000", packed({{1, 1}}), false},
        {"0x10", {}, false},
        {"1.5", {}, false},
        {"1;2", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected answer, so the parser has to set it on success
        // and on failure.
        bool ok = !c.ok;
        const QList<uint32_t> ranges = parseNumberList(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(std::vector<uint32_t>(ranges.begin(), ranges.end()), c.ranges);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(NumberList, PackingPutsTheUpperBoundHigh)
{
    // The flag may be left out. A single number fills both halves: 300 is 0x012C, so the word is
    // 0x012C012C.
    const QList<uint32_t> ranges = parseNumberList(QStringLiteral("5-8,300"));
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0], 0x00080005u);
    EXPECT_EQ(ranges[1], 0x012C012Cu);
    EXPECT_EQ(numberRangeLower(ranges[0]), 5);
    EXPECT_EQ(numberRangeUpper(ranges[0]), 8);
}

TEST(NumberList, ALongListGrowsOnlyWithItsText)
{
    // Ranges stay packed, so even the widest range costs one entry, and a list is never
    // longer than its items.
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("0-65535,");
    bool ok = false;
    const QList<uint32_t> ranges = parseNumberList(text, &ok);
    EXPECT_TRUE(ok);
    // The text ends in a comma, and the empty item after it adds nothing.
    ASSERT_EQ(ranges.size(), 5000);
    EXPECT_EQ(ranges.front(), 0xFFFF0000u);
}

} // namespace number_list_test
