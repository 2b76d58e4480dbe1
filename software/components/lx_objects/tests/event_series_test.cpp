#include <gtest/gtest.h>

#include "util/astronomical_event_calculator.h"
#include "util/event_series.h"

namespace event_series_test {

using namespace Scheduling;

QDate may(int day)
{
    return QDate(2024, 5, day);
}

// A site whose clock is UTC, for astronomical times that read as UTC.
struct Site
{
    Site()
    {
        calculator.setLocation(GeoCoord{0, 51, 30, 0}, GeoCoord{0, 0, 0, 0}, TimeZoneRule(0, DstRule{}, DstRule{}));
    }
    AstronomicalEventCalculator calculator;
};

EventSeries series(const QDate& first, RecurrenceRule rule, QTime start = QTime(9, 0), int64_t duration = 3600)
{
    EventSeries s;
    s.baseExtent.setStartDate(first);
    s.baseExtent.setStartTime(start);
    s.baseExtent.setDuration(duration);
    s.rule = rule;
    return s;
}

RecurrenceRule daily(uint16_t frequency = 1)
{
    RecurrenceRule rule;
    rule.setType(RecurrenceType::Daily);
    rule.setFrequency(frequency);
    return rule;
}

RecurrenceRule weekly(DayFlags days, uint16_t frequency = 1)
{
    RecurrenceRule rule;
    rule.setWeeklyDays(days);
    rule.setFrequency(frequency);
    return rule;
}

RecurrenceRule byDate(unsigned day, uint16_t frequency = 1)
{
    RecurrenceRule rule;
    rule.setDayOfMonth(day);
    rule.setFrequency(frequency);
    return rule;
}

std::vector<QDate> dates(std::initializer_list<QDate> list)
{
    return std::vector<QDate>(list);
}

TEST(EventSeries, DailyWalkStartsOnTheCycleNotTheRange)
{
    Site site;
    const EventSeries s = series(may(1), daily(3));
    EXPECT_EQ(s.occurrenceDates(may(6), may(16), -1, site.calculator), dates({may(7), may(10), may(13)}));
    EXPECT_TRUE(s.occurrenceDates(QDate(), QDate(), -1, site.calculator).empty()) << "forever needs a bound";
    EXPECT_EQ(s.occurrenceDates(QDate(), QDate(), 2, site.calculator), dates({may(1), may(4)}));
}

TEST(EventSeries, SuspendedOccurrencesUseUpTheNumberOfTimes)
{
    Site site;
    EventSeries s = series(may(1), daily());
    s.recurrenceEnd.setCount(5);
    s.addExcludedDate(may(3));
    EXPECT_EQ(s.occurrences(site.calculator), dates({may(1), may(2), may(4), may(5)}));
}

TEST(EventSeries, WeeklyFirstDateOffThePattern)
{
    Site site;
    EventSeries s = series(QDate(2024, 5, 1), weekly(Monday)); // a Wednesday
    s.recurrenceEnd.setDate(QDate(2024, 5, 31));
    const auto plain = s.occurrenceDates(QDate(), QDate(), -1, site.calculator);
    EXPECT_EQ(plain, dates({may(6), may(13), may(20), may(27)}));
    const auto withFirst = s.occurrenceDatesWithFirst(QDate(), QDate(), false, site.calculator);
    EXPECT_EQ(withFirst.front(), may(1));
    EXPECT_EQ(withFirst.size(), 5u);
    EXPECT_EQ(s.occurrenceCount(site.calculator), 5);
}

TEST(EventSeries, ExpansionAppliesTheFrequency)
{
    Site site;
    // Every second week on Mondays from Monday 6 May.
    EventSeries weeks = series(may(6), weekly(Monday, 2));
    EXPECT_EQ(weeks.occurrenceDates(QDate(), QDate(2024, 6, 4), -1, site.calculator),
              dates({may(6), may(20), QDate(2024, 6, 3)}));

    // The first Monday of every third month from May.
    RecurrenceRule firstMonday;
    firstMonday.setMonthlyByDay(Monday, FirstWeek);
    firstMonday.setFrequency(3);
    EventSeries months = series(may(6), firstMonday);
    EXPECT_EQ(months.occurrenceDates(QDate(), QDate(2025, 1, 1), -1, site.calculator),
              dates({may(6), QDate(2024, 8, 5), QDate(2024, 11, 4)}));

    // The 10th every 5 months from November: November, April, September.
    EventSeries fiveMonths = series(QDate(2024, 11, 10), byDate(10, 5));
    EXPECT_EQ(fiveMonths.occurrenceDates(QDate(), QDate(2025, 12, 1), -1, site.calculator),
              dates({QDate(2024, 11, 10), QDate(2025, 4, 10), QDate(2025, 9, 10)}));
}

TEST(EventSeries, MonthlyByDatePassesOverShortMonths)
{
    Site site;
    const EventSeries on31 = series(QDate(2024, 1, 31), byDate(31));
    EXPECT_EQ(on31.occurrenceDates(QDate(), QDate(2024, 9, 1), -1, site.calculator),
              dates({QDate(2024, 1, 31), QDate(2024, 3, 31), QDate(2024, 5, 31), QDate(2024, 7, 31),
                     QDate(2024, 8, 31)}));
    const EventSeries on30 = series(QDate(2024, 3, 30), byDate(30));
    EXPECT_EQ(on30.occurrenceDates(QDate(), QDate(2024, 6, 1), -1, site.calculator),
              dates({QDate(2024, 3, 30), QDate(2024, 4, 30), QDate(2024, 5, 30)}));
}

TEST(EventSeries, YearlyRulesExpandToTheirDates)
{
    Site site;
    RecurrenceRule yearly;
    yearly.setType(RecurrenceType::Yearly);
    const EventSeries leap = series(QDate(2024, 2, 29), yearly);
    EXPECT_EQ(leap.occurrences(3, site.calculator),
              dates({QDate(2024, 2, 29), QDate(2028, 2, 29), QDate(2032, 2, 29)}));

    RecurrenceRule marchAndApril31;
    marchAndApril31.setYearlyByDate(0x4 | 0x8, 31);
    const EventSeries byDateSeries = series(QDate(2024, 3, 31), marchAndApril31);
    EXPECT_EQ(byDateSeries.occurrenceDates(QDate(), QDate(2026, 1, 1), -1, site.calculator),
              dates({QDate(2024, 3, 31), QDate(2025, 3, 31)}));

    RecurrenceRule lastSundayOfOctober;
    lastSundayOfOctober.setYearlyByDay(0x200, Sunday, LastWeek);
    const EventSeries byDaySeries = series(QDate(2024, 10, 27), lastSundayOfOctober);
    EXPECT_EQ(byDaySeries.occurrenceDates(QDate(), QDate(2026, 12, 1), -1, site.calculator),
              dates({QDate(2024, 10, 27), QDate(2025, 10, 26), QDate(2026, 10, 25)}));
}

TEST(EventSeries, MovedOccurrencesAreSuspendedWhereTheyTakePlace)
{
    Site site;
    EventSeries s = series(QDate(2024, 6, 1), daily());
    s.exceptionFor(QDate(2024, 6, 10)).setStartDate(QDate(2024, 6, 12));
    EXPECT_EQ(s.occurrenceStartDate(QDate(2024, 6, 10)), QDate(2024, 6, 12));
    s.addExcludedDate(QDate(2024, 6, 10));
    EXPECT_FALSE(s.isExcluded(QDate(2024, 6, 10))) << "a range on the series date alone does not suspend it";
    s.addExcludedDate(QDate(2024, 6, 12));
    EXPECT_TRUE(s.isExcluded(QDate(2024, 6, 10)));
    EXPECT_EQ(s.removeExcludedRange(DateRange(QDate(2024, 6, 12), QDate(2024, 6, 12))), 1u);

    const auto [extent, seriesDate] = s.occurrenceOn(QDate(2024, 6, 12));
    EXPECT_EQ(seriesDate, QDate(2024, 6, 10));
    EXPECT_EQ(extent.getStartDate(), QDate(2024, 6, 12));
    EXPECT_EQ(s.lastMovedOccurrence(QDate(2024, 6, 11), QDate(2024, 6, 30)), QDate(2024, 6, 10));
}

TEST(EventSeries, UnresolvableOccurrencesAreDroppedWithoutCounting)
{
    Site site;
    EventSeries s = series(may(1), daily());
    s.baseExtent.setEndDate(may(1));
    s.baseExtent.setEndTime(QTime(10, 0));
    s.exceptionFor(may(2)).setEndTime(QTime(8, 0)); // ends before it starts
    s.recurrenceEnd.setCount(3);
    EXPECT_EQ(s.occurrences(site.calculator), dates({may(1), may(3), may(4)}));
}

TEST(EventSeries, ResolvingEnds)
{
    Site site;
    Extent automatic;
    automatic.setStartDate(may(1));
    automatic.setStartTime(QTime(20, 0));
    const QDateTime start = EventSeries::startDateTime(automatic, site.calculator);
    EXPECT_EQ(start.timeSpec(), Qt::UTC);
    EXPECT_EQ(EventSeries::resolvedEndDateTime(automatic, site.calculator), QDateTime(may(1), QTime(20, 30), Qt::UTC));
    EXPECT_EQ(EventSeries::extentDuration(automatic, site.calculator), 1800);
    EXPECT_TRUE(EventSeries::isResolvable(automatic, site.calculator));
    EXPECT_FALSE(EventSeries::isResolvable(Extent(), site.calculator));
}

TEST(EventSeries, AstronomicalTimesAfterANotBeforeTime)
{
    Site site;
    const AstroTime sunrise{AstroType::Sunrise, 0};
    const QDateTime today = EventSeries::astroDateTime(site.calculator, sunrise, may(1), QTime(), 0);
    const QDateTime tomorrow = site.calculator.sunrise(QDateTime(may(2), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(today.date(), may(1));
    EXPECT_EQ(EventSeries::astroDateTime(site.calculator, sunrise, may(1), QTime(20, 0), 0), tomorrow);
    EXPECT_EQ(EventSeries::astroDateTime(site.calculator, {AstroType::Sunrise, -600}, may(1), QTime(20, 0), 0),
              tomorrow.addSecs(-600))
        << "the offset is applied after the day is chosen";
    EXPECT_FALSE(EventSeries::astroDateTime(site.calculator, AstroTime::none(), may(1), QTime(), 0).isValid());
}

TEST(EventSeries, OccurrenceOnAndTheSeriesEnd)
{
    Site site;
    EventSeries s = series(may(1), daily(2));
    s.recurrenceEnd.setDate(may(9));
    EXPECT_EQ(s.occurrenceOn(may(1)).second, may(1));
    EXPECT_EQ(s.occurrenceOn(may(5)).second, may(5));
    EXPECT_EQ(s.occurrenceOn(may(5)).first.getStartDate(), may(5));
    EXPECT_FALSE(s.occurrenceOn(may(4)).second.isValid());
    EXPECT_FALSE(s.occurrenceOn(may(11)).second.isValid());
    EXPECT_TRUE(s.occurrenceOn(may(11)).first.isNull());
}

TEST(EventSeries, LastOccurrenceInARange)
{
    Site site;
    EventSeries s = series(may(1), weekly(Monday | Friday));
    EXPECT_EQ(s.lastOccurrence(may(1), may(16), site.calculator), may(13));
    s.exceptionFor(may(13));
    EXPECT_EQ(s.lastOccurrence(may(1), may(16), site.calculator), may(13)) << "kept as a moved occurrence";
    s.exceptionFor(may(13)).setStartDate(may(14));
    EXPECT_EQ(s.lastRuleOccurrence(may(1), may(16), site.calculator), may(10));

    EventSeries everyThird = series(may(1), daily(3));
    EXPECT_EQ(everyThird.lastOccurrence(QDate(), may(12), site.calculator), may(10));
    EventSeries counted = series(may(1), daily());
    counted.recurrenceEnd.setCount(4);
    EXPECT_EQ(counted.lastOccurrence(QDate(), may(30), site.calculator), may(4));
    EXPECT_EQ(counted.lastOccurrence(QDate(), may(3), site.calculator), may(3)) << "both bounds included";
}

TEST(EventSeries, TimingComparisonSeesTheRecurrenceEnd)
{
    EventSeries a = series(may(1), daily());
    a.recurrenceEnd.setCount(5);
    EventSeries b = a;
    EXPECT_TRUE(a.hasSameTiming(b));
    b.recurrenceEnd.setCount(6);
    EXPECT_FALSE(a.hasSameTiming(b));
    b = a;
    b.recurAnnually = true;
    EXPECT_FALSE(a.hasSameTiming(b));
    b = a;
    b.addExcludedDate(may(3));
    EXPECT_FALSE(a.hasSameTiming(b));
}

TEST(EventSeries, ExceptionsAndEditableExtents)
{
    EventSeries once = series(may(1), RecurrenceRule());
    EXPECT_EQ(&once.editableExtentOn(may(1)), &once.baseExtent);
    EventSeries s = series(may(1), daily());
    s.baseExtent.setEndDate(may(2));
    s.baseExtent.setEndTime(QTime(1, 0));
    Extent& changed = s.editableExtentOn(may(5));
    EXPECT_EQ(changed.getEndDate(), may(6)) << "the copy moves its end date along";
    s.exceptionFor(may(8));
    s.exceptionFor(may(9));
    s.removeExceptionsAfter(may(8));
    EXPECT_TRUE(s.hasException(may(8)));
    EXPECT_FALSE(s.hasException(may(9)));
    s.removeExceptionsBefore(may(8));
    EXPECT_FALSE(s.hasException(may(5)));
    EXPECT_EQ(s.extentOn(may(20)).getStartDate(), may(20));
    s.addExcludedDate(may(20));
    EXPECT_TRUE(s.extentOn(may(20)).isNull());
}

} // namespace event_series_test
