#include <gtest/gtest.h>

#include "event/recurrence_rule.h"
#include "event/scheduling_types.h"

namespace recurrence_step_test {

using namespace Scheduling;

RecurrenceRule daily(uint16_t frequency)
{
    RecurrenceRule rule;
    rule.setType(RecurrenceType::Daily);
    rule.setFrequency(frequency);
    return rule;
}

RecurrenceRule weekly(DayFlags days, uint16_t frequency)
{
    RecurrenceRule rule;
    rule.setWeeklyDays(days);
    rule.setFrequency(frequency);
    return rule;
}

RecurrenceRule monthlyByDate(unsigned day, uint16_t frequency = 1)
{
    RecurrenceRule rule;
    rule.setDayOfMonth(day);
    rule.setFrequency(frequency);
    return rule;
}

RecurrenceRule monthlyByDay(DayFlags days, WeekFlags weeks, uint16_t frequency = 1)
{
    RecurrenceRule rule;
    rule.setMonthlyByDay(days, weeks);
    rule.setFrequency(frequency);
    return rule;
}

RecurrenceRule yearly()
{
    RecurrenceRule rule;
    rule.setType(RecurrenceType::Yearly);
    return rule;
}

struct StepRow
{
    const char* what;
    RecurrenceRule rule;
    QDate from;
    QDate first;
    int n;
    QDate expected;
};

TEST(RecurrenceStep, StepsToTheNthOccurrence)
{
    const RecurrenceRule byDate = [] {
        RecurrenceRule r;
        r.setYearlyByDate(0x4 | 0x8, 31); // March, April: April has no 31st
        return r;
    }();
    const RecurrenceRule byDay = [] {
        RecurrenceRule r;
        r.setYearlyByDay(0x20, Sunday, FirstWeek); // first Sunday of June
        return r;
    }();
    const std::vector<StepRow> rows = {
        {"daily from a non-occurrence", daily(7), QDate(2024, 3, 10), QDate(2024, 3, 1), 1, QDate(2024, 3, 15)},
        {"daily from an occurrence", daily(7), QDate(2024, 3, 8), QDate(2024, 3, 1), 1, QDate(2024, 3, 15)},
        {"daily three ahead", daily(7), QDate(2024, 3, 1), QDate(2024, 3, 1), 3, QDate(2024, 3, 22)},
        {"daily back lands on an occurrence", daily(7), QDate(2024, 3, 10), QDate(2024, 3, 1), -1, QDate(2024, 3, 8)},
        {"daily before the first date", daily(7), QDate(2024, 2, 27), QDate(2024, 3, 1), 1, QDate(2024, 3, 1)},
        {"monthly 31st skips short months", monthlyByDate(31), QDate(2024, 1, 31), QDate(2024, 1, 31), 1,
         QDate(2024, 3, 31)},
        {"monthly 31st from earlier in the month", monthlyByDate(31), QDate(2024, 1, 10), QDate(2024, 1, 31), 1,
         QDate(2024, 1, 31)},
        {"monthly 10th every 5 months across the year end", monthlyByDate(10, 5), QDate(2025, 2, 10),
         QDate(2024, 11, 10), 1, QDate(2025, 4, 10)},
        {"monthly 10th every 5 months, second step", monthlyByDate(10, 5), QDate(2025, 2, 10), QDate(2024, 11, 10),
         2, QDate(2025, 9, 10)},
        {"monthly 31st from a month without it", monthlyByDate(31), QDate(2024, 4, 10), QDate(2024, 1, 31), 1,
         QDate()},
        {"monthly by day, last Friday", monthlyByDay(Friday, LastWeek), QDate(2024, 5, 1), QDate(2024, 5, 1), 1,
         QDate(2024, 5, 31)},
        {"yearly leap day", yearly(), QDate(2024, 2, 29), QDate(2024, 2, 29), 1, QDate(2028, 2, 29)},
        {"yearly leap day from later in the year", yearly(), QDate(2025, 3, 1), QDate(2024, 2, 29), 1,
         QDate(2028, 2, 29)},
        {"yearly before the anniversary", yearly(), QDate(2025, 1, 1), QDate(2024, 6, 15), 1, QDate(2025, 6, 15)},
        {"yearly after the anniversary", yearly(), QDate(2025, 7, 1), QDate(2024, 6, 15), 2, QDate(2027, 6, 15)},
        {"yearly by date passes a month without the day", byDate, QDate(2024, 3, 31), QDate(2024, 3, 31), 1,
         QDate(2025, 3, 31)},
        {"yearly by date answers only one step", byDate, QDate(2024, 3, 31), QDate(2024, 3, 31), 2, QDate()},
        {"yearly by day", byDay, QDate(2024, 6, 2), QDate(2024, 6, 2), 1, QDate(2025, 6, 1)},
        {"n = 0 tests from itself", daily(2), QDate(2024, 3, 2), QDate(2024, 3, 1), 0, QDate()},
        {"invalid rule", monthlyByDate(32), QDate(2024, 3, 2), QDate(2024, 3, 1), 1, QDate()},
    };
    for (const StepRow& row : rows)
        EXPECT_EQ(row.rule.step(row.from, row.first, row.n), row.expected) << row.what;
}

TEST(RecurrenceStep, WeeklyCycleIsAnchoredAtTheFirstWeek)
{
    // Mondays and Thursdays every second week from Monday 6 May 2024.
    const RecurrenceRule rule = weekly(Monday | Thursday, 2);
    const QDate first(2024, 5, 6);
    EXPECT_TRUE(rule.occursOn(QDate(2024, 5, 9), first));
    EXPECT_FALSE(rule.occursOn(QDate(2024, 5, 13), first));
    EXPECT_TRUE(rule.occursOn(QDate(2024, 5, 20), first));
    EXPECT_EQ(rule.step(QDate(2024, 5, 9), first, 1), QDate(2024, 5, 20));
    EXPECT_EQ(rule.step(QDate(2024, 5, 20), first, -1), QDate(2024, 5, 9));
}

TEST(RecurrenceStep, MonthlyCycleCountsMonthsAcrossYears)
{
    // Every 5 months from November: November, April, September, February...
    const RecurrenceRule rule = monthlyByDate(10, 5);
    const QDate first(2024, 11, 10);
    std::vector<QDate> found;
    for (QDate d = first; d < QDate(2026, 3, 1); d = d.addDays(1)) {
        if (rule.occursOn(d, first))
            found.push_back(d);
    }
    EXPECT_EQ(found, (std::vector<QDate>{QDate(2024, 11, 10), QDate(2025, 4, 10), QDate(2025, 9, 10),
                                         QDate(2026, 2, 10)}));
    const RecurrenceRule byDay = monthlyByDay(Monday, FirstWeek, 5);
    EXPECT_TRUE(byDay.occursOn(QDate(2025, 4, 7), first));
    EXPECT_FALSE(byDay.occursOn(QDate(2025, 6, 2), first));
}

TEST(RecurrenceStep, MatchingDaysOfAMonth)
{
    const QDate first(2024, 1, 1);
    // February 2024 has four Fridays: Fourth and Last give the 23rd once.
    const RecurrenceRule both = monthlyByDay(Friday, FourthWeek | LastWeek);
    EXPECT_EQ(both.step(QDate(2024, 2, 1), first, 1), QDate(2024, 2, 23));
    EXPECT_EQ(both.step(QDate(2024, 2, 23), first, 1), QDate(2024, 3, 22));
    EXPECT_EQ(both.step(QDate(2024, 3, 22), first, 1), QDate(2024, 3, 29)) << "March has five Fridays";
}

TEST(RecurrenceStep, YearlyOccursOnlyOnTheAnniversary)
{
    const RecurrenceRule rule = yearly();
    EXPECT_FALSE(rule.occursOn(QDate(2025, 2, 28), QDate(2024, 2, 29)));
    EXPECT_TRUE(rule.occursOn(QDate(2028, 2, 29), QDate(2024, 2, 29)));
    RecurrenceRule byDate;
    byDate.setYearlyByDate(0x1, 15);
    byDate.setFrequency(2);
    EXPECT_TRUE(byDate.occursOn(QDate(2026, 1, 15), QDate(2024, 1, 15)));
    EXPECT_FALSE(byDate.occursOn(QDate(2025, 1, 15), QDate(2024, 1, 15)));
    EXPECT_FALSE(RecurrenceRule().occursOn(QDate(2024, 1, 1), QDate(2024, 1, 1)));
}

} // namespace recurrence_step_test
