/*
 * Checks the order naturalCompare gives two texts, where runs of digits count as numbers and mode
 * 0 ignores case. The loose and strict functions are the same comparison with the mode fixed. The
 * end of a text, or a null character inside it, sorts below whatever follows in the other.
 */
#include "core/natural_compare.h"

#include <gtest/gtest.h>

namespace natural_compare_test {

struct Row
{
    const char16_t* a;
    const char16_t* b;
    int mode;
    int expected;
    const char* what;
};

TEST(NaturalCompare, OrdersNamesAsPeopleRead)
{
    // A run that starts with zero is compared digit by digit from the left, like decimals: in a010
    // and a9 the 0 is below the 9, although ten is the larger number.
    const Row rows[] = {
        {u"Scene 2", u"Scene 10", 1, -1, "numbers compare as numbers"},
        {u"Scene 10", u"Scene 2", 1, 1, "and the other way round"},
        {u"Scene 12", u"Scene 13", 1, -1, "runs of one length: the first differing digit"},
        {u"a010", u"a9", 1, -1, "a leading zero compares as a fraction"},
        {u"a1", u"a01", 1, 1, "fraction order puts 01 first"},
        {u"a01", u"a01", 1, 0, "equal fractions"},
        {u"a007b", u"a007c", 1, -1, "after equal fractions the text goes on"},
        {u"light", u"LIGHT", 0, 0, "case ignored in mode 0"},
        {u"light", u"LIGHT", 1, 1, "upper case first in mode 1"},
        {u"LIGHT", u"light", 7, -1, "any other mode is mode 1"},
        {u"a  b", u"a b", 1, 1, "after a shared space, space sorts after other characters"},
        {u"a b", u"a  b", 1, -1, "and the other way round"},
        {u"12", u"12a", 1, -1, "the end sorts below a letter"},
        {u"abc", u"ab", 1, 1, "a prefix sorts first"},
        {u"", u"", 0, 0, "two empty texts"},
        {u"x 5", u"x 5", 0, 0, "equal with spaces and numbers"},
        {u"x 5", u"x5", 1, -1, "a space in only one text is compared as a character"},
        {u"File 9 b", u"File 9 a", 0, 1, "after equal numbers the rest decides"},
    };
    for (const Row& row : rows) {
        const QString a = QString::fromUtf16(row.a);
        const QString b = QString::fromUtf16(row.b);
        // The result is exactly -1, 0 or 1, not just a number of the right sign.
        EXPECT_EQ(naturalCompare(a, b, row.mode), row.expected) << row.what;
    }
}

TEST(NaturalCompare, FixedForms)
{
    EXPECT_EQ(naturalCompareLoose(QStringLiteral("item"), QStringLiteral("ITEM")), 0);
    EXPECT_EQ(naturalCompareStrict(QStringLiteral("ITEM"), QStringLiteral("item")), -1);
}

TEST(NaturalCompare, TextEndsAtANullCharacter)
{
    // Joined by hand because fromUtf16, used for the table, would stop at the null.
    const QString withNull = QStringLiteral("ab") + QChar(0) + QStringLiteral("z");
    EXPECT_EQ(naturalCompareStrict(withNull, QStringLiteral("ab")), 0);
    EXPECT_EQ(naturalCompareStrict(withNull, QStringLiteral("aba")), -1);
}

} // namespace natural_compare_test
