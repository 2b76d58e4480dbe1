/*
 * Checks weekday and month arithmetic together with the English names. Weekdays count from 0 for
 * Sunday to 6 for Saturday, with 7 meaning no weekday; months count from 0 to 11, with 12 meaning
 * none. Qt counts Monday as 1 and Sunday as 7, so conversions at that border get cases of their
 * own. Input outside the ranges gives the none value, an invalid date, an empty name or another
 * fixed result, not an error.
 */
#include "core/calendar.h"
#include "core/calendar_texts.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QString>

namespace calendar_test {

// 2024-03-06 was a Wednesday.
const QDate wednesday(2024, 3, 6);

TEST(DateTimeWeekday, WeekdayOfADate)
{
    const struct
    {
        QDate date;
        int weekday;
    } cases[] = {
        {QDate(2024, 3, 3), 0},  // Sunday
        {QDate(2024, 3, 4), 1},  // Monday
        {wednesday, 3},
        {QDate(2024, 3, 9), 6},  // Saturday
        {QDate(2000, 1, 1), 6},  // Saturday
        {QDate(), 7},
        {QDate(2024, 2, 30), 7}, // no such date
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(weekdayOf(row.date), row.weekday);
    }
}

// Only Sunday changes its number between the two counts, 7 in Qt and 0 here. Qt day 0 is also read
// as Sunday, while 8 and above become 7, no weekday.
TEST(DateTimeWeekday, ConversionsToAndFromQtDays)
{
    const struct
    {
        int qtDay;
        int weekday;
    } toWeekday[] = {{1, 1}, {6, 6}, {7, 0}, {8, 7}, {200, 7}, {0, 0}};
    for (const auto& row : toWeekday) {
        SCOPED_TRACE(row.qtDay);
        EXPECT_EQ(qtDayToWeekday(row.qtDay), row.weekday);
    }

    const struct
    {
        int weekday;
        int qtDay;
    } toQtDay[] = {{0, 7}, {1, 1}, {6, 6}, {7, 7}, {8, 7}, {-1, 7}};
    for (const auto& row : toQtDay) {
        SCOPED_TRACE(row.weekday);
        EXPECT_EQ(weekdayToQtDay(row.weekday), row.qtDay);
    }

    // The round trip holds for real weekdays only: 7 would become Qt day 7, which is Sunday and
    // comes back as 0.
    for (int weekday = 0; weekday < 7; ++weekday)
        EXPECT_EQ(qtDayToWeekday(weekdayToQtDay(weekday)), weekday);
}

// Negative sums need care because the C++ remainder keeps the sign: 1 - 8 is -7 and must give 0,
// and 2 - 701 is -699, which is 1 above -700 and gives 1. Starting from 7, no weekday, the result
// stays 7 whatever is added.
TEST(DateTimeWeekday, AddingDaysWrapsBothWays)
{
    const struct
    {
        int weekday;
        int days;
        int expected;
    } cases[] = {
        {3, 0, 3},   {3, 4, 0},    {6, 1, 0},   {0, -1, 6},  {1, -8, 0},
        {2, 700, 2}, {2, -701, 1}, {7, 3, 7},   {7, -3, 7},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.weekday << " + " << row.days);
        EXPECT_EQ(addDaysToWeekday(row.weekday, row.days), row.expected);
    }
}

// The date itself counts when it already falls on the weekday, so the step is 0 to 6 days. From
// Wednesday the 6th, Tuesday is six days on, the 12th; from Monday 30 December, Saturday is five
// days on, in the next year. Without a weekday the date comes back unchanged.
TEST(DateTimeWeekday, NextWeekdayOnOrAfterADate)
{
    const struct
    {
        int weekday;
        QDate from;
        QDate expected;
    } cases[] = {
        {3, wednesday, wednesday},
        {4, wednesday, QDate(2024, 3, 7)},
        {2, wednesday, QDate(2024, 3, 12)},
        {0, wednesday, QDate(2024, 3, 10)},          // Sunday counts 0 here, 7 in Qt
        {0, QDate(2024, 3, 10), QDate(2024, 3, 10)},
        {6, QDate(2024, 12, 30), QDate(2025, 1, 4)},
        {7, wednesday, wednesday},                   // no weekday
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.weekday << " from " << row.from.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(nextWeekdayOnOrAfter(row.weekday, row.from), row.expected);
    }
}

// The same search with Qt's day numbers, always starting from Wednesday the 6th. Monday is five
// days on, the 11th, and 8 names no day, so the date stays.
TEST(DateTimeWeekday, NextQtDayOnOrAfterADate)
{
    const struct
    {
        int qtDay;
        QDate expected;
    } cases[] = {
        {3, wednesday},
        {1, QDate(2024, 3, 11)},
        {7, QDate(2024, 3, 10)},
        {0, QDate(2024, 3, 10)}, // also Sunday
        {8, wednesday},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.qtDay);
        EXPECT_EQ(nextWeekdayOnOrAfterMondayBased(row.qtDay, wednesday), row.expected);
    }
}

TEST(DateTimeMonth, DaysInMonthAndValidDays)
{
    const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 0; month < 12; ++month) {
        SCOPED_TRACE(month);
        // Only month 1, February, gains a day in a leap year; the checks below then test the last
        // valid day and the one after it for both kinds of year.
        const int leapLength = lengths[month] + (month == 1 ? 1 : 0);
        EXPECT_EQ(daysInMonth(month, false), lengths[month]);
        EXPECT_EQ(daysInMonth(month, true), leapLength);
        EXPECT_TRUE(isValidDayOfMonth(1, month, false));
        EXPECT_TRUE(isValidDayOfMonth(lengths[month], month, false));
        EXPECT_FALSE(isValidDayOfMonth(lengths[month] + 1, month, false));
        EXPECT_TRUE(isValidDayOfMonth(leapLength, month, true));
        EXPECT_FALSE(isValidDayOfMonth(leapLength + 1, month, true));
    }
    // Outside 0 to 11 the length is -1, and no day is valid in such a month.
    EXPECT_EQ(daysInMonth(12, false), -1);
    EXPECT_EQ(daysInMonth(255, true), -1);
    EXPECT_EQ(daysInMonth(-1, false), -1);
    EXPECT_FALSE(isValidDayOfMonth(0, 0, false));
    EXPECT_FALSE(isValidDayOfMonth(-3, 0, false));
    EXPECT_FALSE(isValidDayOfMonth(1, 12, false));
}

TEST(DateTimeMonth, MonthNumbersAndDates)
{
    EXPECT_EQ(monthNumber(0), 1);
    EXPECT_EQ(monthNumber(11), 12);
    // 0 stands for no month here, since the numbers returned for real months start at 1.
    EXPECT_EQ(monthNumber(12), 0);
    EXPECT_EQ(monthNumber(-1), 0);

    EXPECT_EQ(firstDayOfMonth(0, 2024), QDate(2024, 1, 1));
    EXPECT_EQ(firstDayOfMonth(11, 1999), QDate(1999, 12, 1));
    EXPECT_FALSE(firstDayOfMonth(12, 2024).isValid());

    EXPECT_EQ(monthOfDate(QDate(2024, 1, 31)), 0);
    EXPECT_EQ(monthOfDate(QDate(2024, 12, 1)), 11);
    // An invalid date gives 12, the same value that firstDayOfMonth turns into an invalid date
    // above.
    EXPECT_EQ(monthOfDate(QDate()), 12);
}

// Months before January borrow from the year by rounding down: 5 - 30 is -25, which is three years
// back plus 11, so 2024 becomes 2021. Upwards, 5 + 30 is 35, two years and 11 months, giving 2026.
// A month outside the range comes back as 12 with the year untouched.
TEST(DateTimeMonth, AddMonthsCarriesIntoTheYear)
{
    const struct
    {
        MonthAndYear from;
        int months;
        MonthAndYear expected;
    } cases[] = {
        {{0, 2024}, -12, {0, 2023}},
        {{0, 2024}, -1, {11, 2023}},
        {{11, 2024}, 1, {0, 2025}},
        {{5, 2024}, 0, {5, 2024}},
        {{5, 2024}, 30, {11, 2026}},
        {{5, 2024}, -30, {11, 2021}},
        {{0, 2024}, -13, {11, 2022}},
        {{12, 2024}, 5, {12, 2024}},  // no month stays no month
        {{200, 2024}, -1, {12, 2024}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << int(row.from.month) << "/" << row.from.year << " + " << row.months);
        const MonthAndYear result = MonthAndYear::addMonths(row.from, row.months);
        EXPECT_EQ(int(result.month), int(row.expected.month));
        EXPECT_EQ(result.year, row.expected.year);
    }
}

TEST(DateTimeNames, NamesWithoutATranslator)
{
    EXPECT_EQ(dayNames(0), QStringLiteral("Sunday"));
    EXPECT_EQ(dayNames(3), QStringLiteral("Wednesday"));
    EXPECT_EQ(dayNames(6), QStringLiteral("Saturday"));
    EXPECT_EQ(dayAbbreviations(0), QStringLiteral("Sun"));
    EXPECT_EQ(dayAbbreviations(6), QStringLiteral("Sat"));
    EXPECT_EQ(monthNames(0), QStringLiteral("January"));
    EXPECT_EQ(monthNames(8), QStringLiteral("September"));
    EXPECT_EQ(monthNames(11), QStringLiteral("December"));

    // 7 is among them, so the value for no weekday has an empty name rather than Sunday's.
    for (const int outside : {-1, 7, 255}) {
        SCOPED_TRACE(outside);
        EXPECT_TRUE(dayNames(outside).isEmpty());
        EXPECT_TRUE(dayAbbreviations(outside).isEmpty());
    }
    EXPECT_TRUE(monthNames(12).isEmpty());
    EXPECT_TRUE(monthNames(-1).isEmpty());

    // The tables are built once and handed out by reference.
    EXPECT_EQ(&monthNames(4), &monthNames(4));
}

} // namespace calendar_test
