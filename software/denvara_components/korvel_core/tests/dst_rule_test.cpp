#include "core/dst_rule.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QString>

namespace dst_rule_test {

// The day and month names come from the default locale; pin it to English.
class DateTimeDstRule : public testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

TEST_F(DateTimeDstRule, DescribesTheRuleInPlainWords)
{
    const struct
    {
        DstRule rule;
        const char* text;
    } cases[] = {
        {{3, 0, 8, 0, 120}, "First Sunday on or after March 8 at 02:00"},
        {{10, 0, 0, 2, 60}, "Last Sunday of October at 01:00 UTC"},
        {{4, 6, 0, 1, 0}, "Last Saturday of April at 00:00 Local Standard Time"},
        {{11, 1, 1, 0, 1439}, "First Monday on or after November 1 at 23:59"},
        {{12, 5, 25, 2, 5}, "First Friday on or after December 25 at 00:05 UTC"},
        {{1, 3, 0, 7, 615}, "Last Wednesday of January at 10:15"},  // an unknown reference adds nothing
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(DstRule::describe(row.rule), QString::fromUtf8(row.text));
    }
}

TEST_F(DateTimeDstRule, NoMonthMeansNoRuleAndNoText)
{
    EXPECT_TRUE(DstRule::describe(DstRule{}).isEmpty());
    EXPECT_TRUE(DstRule::describe(DstRule{0, 0, 8, 2, 120}).isEmpty());
}

TEST_F(DateTimeDstRule, NamesFollowTheDefaultLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DstRule::describe(DstRule{3, 0, 0, 0, 120}), QStringLiteral("Last Sonntag of M\u00e4rz at 02:00"));
}

} // namespace dst_rule_test
