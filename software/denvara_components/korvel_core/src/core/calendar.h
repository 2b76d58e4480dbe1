#pragma once

#include <cstdint>

#include <QtCore/QDate>

// Weekdays count 0 (Sunday) to 6 (Saturday) with 7 for none, as in DateTime; Qt counts
// 1 (Monday) to 7 (Sunday). Months count 0 (January) to 11, with 12 for none.
constexpr int noWeekday = 7;
constexpr int noMonth = 12;

// 0-6, or 7 for a date outside Qt's valid range.
int weekdayOf(const QDate& date);
// Qt's Sunday (7) becomes 0 and anything above 7 becomes none; other values pass through.
int qtDayToWeekday(int qtDay);
// 1-6 pass through; everything else, none included, becomes Qt's Sunday (7).
int weekdayToQtDay(int weekday);
// Shifts a weekday by any number of days, backwards too; none stays none.
int addDaysToWeekday(int weekday, int days);

// The first date from `date` on that falls on the weekday; none gives the date itself.
QDate nextWeekdayOnOrAfter(int weekday, const QDate& date);
// The same for a Qt day of week, where 0 also stands for Sunday; values above 7 give the
// date itself.
QDate nextWeekdayOnOrAfterMondayBased(int qtDay, const QDate& date);

// 28-31 for months 0-11, -1 for any other month.
int daysInMonth(int month, bool hasFebruary29);
// Day counts from 1.
bool isValidDayOfMonth(int day, int month, bool hasFebruary29);
// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, month 1-12 and day
// counted from 1, for any year (0 and those before it too).
int64_t daysFromCivil(int64_t year, int month, int day);
// 1-12 for months 0-11, 0 for any other month.
int monthNumber(int month);
// Day 1 of the month, or an invalid date for a month above 11.
QDate firstDayOfMonth(int month, int year);
// 0-11, or 12 for a null date.
int monthOfDate(const QDate& date);

struct MonthAndYear
{
    uint8_t month = noMonth;
    int32_t year = 0;

    // Moves by whole months across year ends in either direction; a value without a
    // month keeps none and its year.
    static MonthAndYear addMonths(const MonthAndYear& value, int months);

    friend bool operator==(const MonthAndYear&, const MonthAndYear&) = default;
};
