#include "core/calendar.h"

namespace calendar_detail {

// The remainder in 0..divisor-1 also for negative values.
constexpr int64_t floorMod(int64_t value, int64_t divisor)
{
    return (value % divisor + divisor) % divisor;
}

// Whole days from a date's Qt day of week forward to the Qt day of week wanted, where
// 0 and 7 both stand for Sunday.
QDate forwardToQtDay(int qtDay, const QDate& date)
{
    return date.addDays(floorMod(int64_t(qtDay) - date.dayOfWeek() + 7, 7));
}

} // namespace calendar_detail

int weekdayOf(const QDate& date)
{
    if (!date.isValid())
        return noWeekday;
    return date.dayOfWeek() % 7;
}

int qtDayToWeekday(int qtDay)
{
    if (qtDay == Qt::Sunday)
        return 0;
    if (qtDay > Qt::Sunday)
        return noWeekday;
    return qtDay;
}

int weekdayToQtDay(int weekday)
{
    if (weekday >= Qt::Monday && weekday <= Qt::Saturday)
        return weekday;
    return Qt::Sunday;
}

int addDaysToWeekday(int weekday, int days)
{
    if (weekday == noWeekday)
        return noWeekday;
    return int(calendar_detail::floorMod(int64_t(weekday) + days, 7));
}

QDate nextWeekdayOnOrAfter(int weekday, const QDate& date)
{
    if (weekday == noWeekday)
        return date;
    return calendar_detail::forwardToQtDay(weekday, date);
}

QDate nextWeekdayOnOrAfterMondayBased(int qtDay, const QDate& date)
{
    if (qtDay > Qt::Sunday)
        return date;
    return calendar_detail::forwardToQtDay(qtDay == Qt::Sunday ? 0 : qtDay, date);
}

int daysInMonth(int month, bool hasFebruary29)
{
    // January to December; a table so that the lengths read as the calendar does.
    static constexpr int monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 0 || month > 11)
        return -1;
    return monthLengths[month] + (month == 1 && hasFebruary29 ? 1 : 0);
}

bool isValidDayOfMonth(int day, int month, bool hasFebruary29)
{
    if (day <= 0 || month < 0 || month > 11)
        return false;
    return day <= daysInMonth(month, hasFebruary29);
}

int64_t daysFromCivil(int64_t year, int month, int day)
{
    // Years counted from March, so that a leap day ends its year; eras of 400 years.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int monthNumber(int month)
{
    return month >= 0 && month <= 11 ? month + 1 : 0;
}

QDate firstDayOfMonth(int month, int year)
{
    if (month < 0 || month > 11)
        return QDate{};
    return QDate(year, month + 1, 1);
}

int monthOfDate(const QDate& date)
{
    if (date.isNull())
        return noMonth;
    return date.month() - 1;
}

MonthAndYear MonthAndYear::addMonths(const MonthAndYear& value, int months)
{
    if (value.month >= noMonth)
        return MonthAndYear{noMonth, value.year};
    const int64_t shifted = int64_t(value.month) + months;
    const int64_t carried = (shifted - calendar_detail::floorMod(shifted, 12)) / 12;
    return MonthAndYear{uint8_t(calendar_detail::floorMod(shifted, 12)), int32_t(value.year + carried)};
}
