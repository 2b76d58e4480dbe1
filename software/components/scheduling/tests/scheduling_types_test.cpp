/*
 * Pins down the edge cases of the scheduling value types: extents, recurrence rules and their
 * ends, date ranges, flag helpers, display names and meta-type registration. Each test builds its
 * own values and shares no state with the others, so they can run in any order. Many of the
 * expected values are fallbacks for null dates, empty flags or numbers outside an enum, so
 * changing a default in the types shows up here first.
 */
#include <gtest/gtest.h>

#include <QtCore/QMetaType>

#include "event/extent.h"
#include "event/scheduling_types.h"
#include "scheduling_test_support.h"

namespace scheduling_types_test {

using namespace Scheduling;

TEST(SchedulingTypes, ExtentNullUntilAnythingIsSet)
{
    EXPECT_TRUE(Extent().isNull());
    // Each setter alone must end the null state; a duration counts even while no start has been
    // set.
    const std::vector<std::pair<const char*, std::function<void(Extent&)>>> setters = {
        {"start date", [](Extent& e) { e.setStartDate(QDate(2024, 3, 1)); }},
        {"start time", [](Extent& e) { e.setStartTime(QTime(8, 0)); }},
        {"astronomical start", [](Extent& e) { e.setStartAstroTime({AstroType::Sunset, 0}); }},
        {"duration end", [](Extent& e) { e.setDuration(60); }},
    };
    for (const auto& [what, set] : setters) {
        // A fresh extent for each row, or the first setter would hide a later one that leaves the
        // extent null.
        Extent extent;
        set(extent);
        EXPECT_FALSE(extent.isNull()) << what;
    }
}

TEST(SchedulingTypes, ExtentEndSettersFollowTheirEndType)
{
    Extent duration;
    duration.setStartDate(QDate(2024, 3, 1));
    duration.setStartTime(QTime(22, 0));
    // With a duration the end is worked out from the start: 22:00 on 1 March plus three hours is
    // 01:00 on 2 March.
    duration.setDuration(3 * 3600);
    EXPECT_EQ(duration.getEndDate(), QDate(2024, 3, 2));
    EXPECT_EQ(duration.getEndTime(), QTime(1, 0));
    // Giving an end date to a duration extent switches it to an explicit end. The derived 01:00 is
    // not carried over: the end time becomes midnight and the duration reads 0.
    duration.setEndDate(QDate(2024, 3, 5));
    EXPECT_EQ(duration.getEndType(), EventEndType::DateAndTime);
    EXPECT_EQ(duration.getEndTime(), QTime(0, 0));
    EXPECT_EQ(duration.getDuration(), 0);

    Extent astro;
    astro.setStartDate(QDate(2024, 3, 1));
    astro.setEndAstroTime({AstroType::Sunrise, -600});
    // An astronomical end accepts a date without changing its type, so the sunrise and its offset
    // of -600 stay; compare the duration case above, where the same call changes the type.
    astro.setEndDate(QDate(2024, 3, 2));
    EXPECT_EQ(astro.getEndType(), EventEndType::AstronomicalEvent);
    EXPECT_EQ(astro.getEndAstroTime(), (AstroTime{AstroType::Sunrise, -600}));
    EXPECT_EQ(astro.getEndDate(), QDate(2024, 3, 2));
    EXPECT_TRUE(astro.getStartAstroTime().isNone());
}

TEST(SchedulingTypes, MovingTheStartMovesAStoredEndDate)
{
    Extent extent;
    extent.setStartDate(QDate(2024, 3, 1));
    extent.setStartTime(QTime(20, 0));
    extent.setEndDate(QDate(2024, 3, 2));
    extent.setEndTime(QTime(2, 0));
    // The start moves nine days, from 1 to 10 March, and the stored end moves by the same nine,
    // from 2 to 11 March. The end time stays, so the event still runs overnight with its length
    // unchanged.
    extent.setStartDate(QDate(2024, 3, 10));
    EXPECT_EQ(extent.getEndDate(), QDate(2024, 3, 11));
    EXPECT_EQ(extent.getEndTime(), QTime(2, 0));
}

TEST(SchedulingTypes, ExtentEqualityComparesWhatTheEndTypeUses)
{
    Extent a;
    a.setStartDate(QDate(2024, 1, 1));
    a.setStartTime(QTime(9, 0));
    Extent b = a;
    EXPECT_EQ(a, b) << "Auto ends compare without further test";
    // From here both ends are durations, so equality must also look at the seconds: 10 against 20
    // differs, 10 against 10 is equal.
    a.setDuration(10);
    b.setDuration(20);
    EXPECT_FALSE(a == b);
    b.setDuration(10);
    EXPECT_EQ(a, b);
    // The two were equal just before and receive the same type value, so the mismatch can come
    // only from how equality treats that type.
    a.setEndTypeOnly(EventEndType(7));
    b.setEndTypeOnly(EventEndType(7));
    EXPECT_FALSE(a == b) << "an unknown end type never compares equal";
}

TEST(SchedulingTypes, RuleSettersKeepOrResetTheFrequency)
{
    RecurrenceRule daily;
    daily.setType(RecurrenceType::Daily);
    daily.setFrequency(5);
    // Both copies start from the daily rule with frequency 5, so the results show which setter
    // resets it: setType puts it back to 1, setWeeklyDays leaves the 5 alone.
    RecurrenceRule byType = daily;
    byType.setType(RecurrenceType::Weekly);
    EXPECT_EQ(byType.frequency(), 1);
    EXPECT_EQ(byType.weeklyDays(), 0);
    RecurrenceRule byDays = daily;
    byDays.setWeeklyDays(Monday);
    EXPECT_EQ(byDays.frequency(), 5);
    RecurrenceRule day32;
    // A day past 31 is stored as 0 rather than clamped to 31, and the rule then reports itself
    // invalid.
    day32.setDayOfMonth(32);
    EXPECT_EQ(day32.dayOfMonth(), 0);
    EXPECT_FALSE(day32.isValid());
}

TEST(SchedulingTypes, RecurrenceEndTypeChangesClearOnlyOnAChange)
{
    RecurrenceEnd end;
    EXPECT_EQ(end.type(), RecurrenceEndType::RecurForever);
    // A count of -1 means that no count is set.
    EXPECT_EQ(end.count(), -1);
    end.setCount(5);
    // Setting the type that goes with a count must keep the 5. The move to Date below is a real
    // change, so it drops the count to -1 and starts with an invalid date.
    end.setType(RecurrenceEndType::NumberOfTimes);
    EXPECT_EQ(end.count(), 5);
    end.setType(RecurrenceEndType::Date);
    EXPECT_FALSE(end.date().isValid());
    EXPECT_EQ(end.count(), -1);
    end.setDate(QDate(2024, 1, 1));
    end.setForever();
    EXPECT_FALSE(end.date().isValid());
}

TEST(SchedulingTypes, DateRangeContainsOnlyWhenOrdered)
{
    const DateRange range(QDate(2024, 6, 1), QDate(2024, 6, 3));
    EXPECT_TRUE(range.contains(QDate(2024, 6, 1)));
    EXPECT_TRUE(range.contains(QDate(2024, 6, 3)));
    EXPECT_FALSE(range.contains(QDate(2024, 6, 4)));
    // A range whose end lies before its start contains nothing, not even 2 June, which lies
    // between the two. A null start is likewise no open lower bound.
    EXPECT_FALSE(DateRange(QDate(2024, 6, 3), QDate(2024, 6, 1)).contains(QDate(2024, 6, 2)));
    EXPECT_FALSE(DateRange(QDate(), QDate(2024, 6, 1)).contains(QDate(2024, 5, 1)));
    // The start decides the order: 1 January sorts before 2 January although the first range ends
    // a week later.
    EXPECT_TRUE(DateRange(QDate(2024, 1, 1), QDate(2024, 1, 9)) < DateRange(QDate(2024, 1, 2), QDate(2024, 1, 2)));
}

TEST(SchedulingTypes, DateAndFlagHelpers)
{
    // The 25th is in the fourth block of seven days (22 to 28), and seven days later February 2023
    // is over, so two flags are set. 29 March lies past the fourth block and gets only LastWeek.
    EXPECT_EQ(weekFlagsOfDate(QDate(2023, 2, 25)), FourthWeek | LastWeek);
    EXPECT_EQ(weekFlagsOfDate(QDate(2023, 3, 29)), LastWeek);
    EXPECT_EQ(weekFlagsOfDate(QDate(2023, 3, 1)), FirstWeek);
    EXPECT_EQ(weekFlagsOfDate(QDate()), 0);
    EXPECT_EQ(dayFlagOfDate(QDate(2024, 5, 6)), Monday);
    EXPECT_EQ(monthFlagOfDate(QDate(2024, 12, 1)), 0x800);
    // Day flags wrap: after Friday the search goes back to Monday, and a current flag of 0 starts
    // at the first set day.
    EXPECT_EQ(nextDayFlag(Monday | Friday, Friday), Monday);
    EXPECT_EQ(nextDayFlag(Monday | Friday, Monday), Friday);
    EXPECT_EQ(nextDayFlag(Monday | Friday, 0), Monday);
    EXPECT_EQ(nextDayFlag(0, Monday), 0);
    // Month flags do not wrap: after the highest set month the result is 0, which tells the caller
    // that the year has no further match.
    EXPECT_EQ(nextMonthFlag(0x4 | 0x10, 0x10), 0);
    EXPECT_EQ(nextMonthFlag(0x4 | 0x10, 0x4), 0x10);
    EXPECT_EQ(nextMonthFlag(0x4 | 0x10, 0), 0x4);
    EXPECT_TRUE(monthlyByDayMatches(QDate(2024, 5, 31), Friday, LastWeek));
    // 24 May is a Friday too, but 31 May follows in the same month, so it is not the last one.
    EXPECT_FALSE(monthlyByDayMatches(QDate(2024, 5, 24), Friday, LastWeek));
    // 1 May to 7 May is six days, a multiple of three.
    EXPECT_TRUE(isEveryNthDay(QDate(2024, 5, 7), QDate(2024, 5, 1), 3));
}

TEST(SchedulingTypes, SundayBasedWeekdayIndexes)
{
    EXPECT_EQ(dayOfWeekFromFlag(Sunday), 0);
    EXPECT_EQ(dayOfWeekFromFlag(Monday), 1);
    EXPECT_EQ(dayOfWeekFromFlag(Saturday), 6);
    // An empty flag gives 7, one past Saturday's 6. It does not convert back: dayFlagsFromIndex
    // takes 7 as all seven days.
    EXPECT_EQ(dayOfWeekFromFlag(0), 7);
    // The list runs from Monday, so Sunday comes last although its index is 0.
    EXPECT_EQ(dayIndexesOfFlags(Monday | Sunday), (std::vector<int>{1, 0}));
    EXPECT_EQ(dayFlagsFromIndex(0), Sunday);
    EXPECT_EQ(dayFlagsFromIndex(1), Monday);
    EXPECT_EQ(dayFlagsFromIndex(7), 0x7F);
    EXPECT_EQ(dayFlagsFromIndex(8), 0);
}

TEST(SchedulingTypes, DisplayNamesAndTheirDefaults)
{
    // Out-of-range values fall back differently: end types take the name of a real default, while
    // recurrence types give an empty string.
    EXPECT_EQ(recurrenceEndTypeName(RecurrenceEndType(7)), "Recur forever");
    EXPECT_EQ(recurrenceTypeName(RecurrenceType(8)), "");
    EXPECT_EQ(recurrenceTypeName(RecurrenceType::MonthlyByDay), "Monthly (by day)");
    EXPECT_EQ(eventEndTypeName(EventEndType(9)), "Auto");
    EXPECT_EQ(astroTypeName(AstroType::CivilDusk), "Civil dusk");
    EXPECT_EQ(astroTypeName(AstroType::None), "");
    EXPECT_EQ(weekFlagName(LastWeek), "Last");
    EXPECT_EQ(weekFlagName(3), "");
    EXPECT_EQ(dayNameOfFlag(0), "");
    // Qt numbers weekdays from Monday as 1 to Sunday as 7, so Sunday's index 0 must not reach
    // QLocale.
    EXPECT_EQ(dayNameOfFlag(Sunday), QLocale::system().dayName(7));
}

TEST(SchedulingTypes, AstronomicalTagKindsMapBothWays)
{
    // Tag kind -> AstroType, and back.
    const std::vector<std::pair<int, AstroType>> rows = {
        {0, AstroType::Sunrise},      {1, AstroType::Sunset},      {2, AstroType::None},
        {3, AstroType::CivilDawn},    {4, AstroType::CivilDusk},   {5, AstroType::NauticalDawn},
        {6, AstroType::NauticalDusk}, {9, AstroType::None},
    };
    for (const auto& [kind, type] : rows) {
        EXPECT_EQ(astroTypeFromAstronomicalEvent(kind), type) << kind;
        // Kinds 2 and 9 both read as None, so None cannot lead back to each of them; it maps to 2,
        // which is checked after the loop.
        if (type != AstroType::None) {
            EXPECT_EQ(astronomicalEventFromAstroType(type), kind) << kind;
        }
    }
    EXPECT_EQ(astronomicalEventFromAstroType(AstroType::None), 2);
    EXPECT_EQ(astroTimeFromAstronomicalEvent(1, -60), (AstroTime{AstroType::Sunset, -60}));
}

TEST(SchedulingTypes, MetaTypesAreKnownByTheirNames)
{
    // QMetaType::fromName finds a type only once it is registered, and only under the registered
    // spelling, so renaming a type or its namespace must be matched here.
    for (const char* name : {"Scheduling::RecurrenceRule", "Scheduling::AstroTime", "Scheduling::DateRange",
                             "std::vector<Scheduling::DateRange>", "Scheduling::AstroType", "Scheduling::TimeType",
                             "Scheduling::EventEndType", "Scheduling::RecurrenceEndType",
                             "Scheduling::RecurrenceType", "Scheduling::DayFlags", "Scheduling::WeekFlags"})
        EXPECT_TRUE(QMetaType::fromName(name).isValid()) << name;
}

} // namespace scheduling_types_test
