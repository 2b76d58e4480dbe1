/*
 * Works out which dates a day, week or month view shows, and moves that run when another date is
 * asked for. The week and month mappers snap a date to whole weeks by the default locale and store
 * the result, so a later locale change has no effect until the run is worked out again. Stepping,
 * indexing and the midnight rule rest on the virtual firstDate, lastDate and contains.
 */
#include "model/date_mapper.h"

#include <QtCore/QLocale>

namespace Scheduling {

QDate DateMapper::nextDate(const QDate& date) const
{
    const QDate first = firstDate();
    const QDate last = lastDate();
    if (!date.isValid() || !first.isValid() || !last.isValid())
        return {};
    if (date < first)
        return first;
    if (date >= last)
        return {};
    return date.addDays(1);
}

std::optional<int> DateMapper::indexOf(const QDate& date) const
{
    const QDate first = firstDate();
    if (!date.isValid() || !first.isValid())
        return std::nullopt;
    return int(first.daysTo(date));
}

bool DateMapper::coversDateTime(const QDateTime& dateTime) const
{
    if (!dateTime.isValid())
        return false;
    if (contains(dateTime.date()))
        return true;
    // Midnight on 10 June is accepted by a week ending 9 June, while 00:01 is not.
    return dateTime.time() == QTime(0, 0) && contains(dateTime.date().addDays(-1));
}

bool DayDateMapper::setDate(const QDate& date)
{
    if (date == m_date)
        return false;
    m_date = date;
    return true;
}

FullWeekDateMapper::FullWeekDateMapper(const QDate& date) : m_weekStart(weekStartOf(date)) {}

QDate FullWeekDateMapper::weekStartOf(const QDate& date)
{
    if (!date.isValid())
        return {};
    const int first = int(QLocale().firstDayOfWeek());
    const int weekday = date.dayOfWeek();
    // Sunday is 7 in Qt. With Sunday first, Saturday 8 June 2024 has weekday 6 and moves to 9
    // June, past the date, so seven days come off and 2 June is left.
    QDate start = date.addDays(first - weekday);
    if (weekday < first)
        start = start.addDays(-7);
    return start;
}

bool FullWeekDateMapper::contains(const QDate& date) const
{
    if (!date.isValid() || !m_weekStart.isValid())
        return false;
    const qint64 days = m_weekStart.daysTo(date);
    return days >= 0 && days < 7;
}

bool FullWeekDateMapper::setDate(const QDate& date)
{
    // Comparing week starts makes a date in the shown week a no-op; an invalid date clears the
    // week.
    const QDate start = weekStartOf(date);
    if (start == m_weekStart)
        return false;
    m_weekStart = start;
    return true;
}

WeekAlignedMonthDateMapper::WeekAlignedMonthDateMapper(const QDate& date, bool sixWeeks) : m_sixWeeks(sixWeeks)
{
    if (date.isValid())
        layOut(date);
}

int WeekAlignedMonthDateMapper::dateCount() const
{
    if (!m_first.isValid() || !m_last.isValid())
        return 0;
    return int(m_first.daysTo(m_last)) + 1;
}

bool WeekAlignedMonthDateMapper::contains(const QDate& date) const
{
    return date.isValid() && m_first.isValid() && m_first <= date && date <= m_last;
}

bool WeekAlignedMonthDateMapper::setDate(const QDate& date)
{
    // A leading or trailing day of a neighbouring month is already shown, so it keeps the current
    // month, unlike in setPeriodDate.
    if (!date.isValid() || contains(date))
        return false;
    layOut(date);
    return true;
}

bool WeekAlignedMonthDateMapper::isInPeriod(const QDate& date) const
{
    return date.isValid() && date.month() == m_month && date.year() == m_year;
}

bool WeekAlignedMonthDateMapper::setPeriodDate(const QDate& date)
{
    if (!date.isValid() || isInPeriod(date))
        return false;
    layOut(date);
    return true;
}

void WeekAlignedMonthDateMapper::setSixWeeks(bool sixWeeks)
{
    if (sixWeeks == m_sixWeeks)
        return;
    m_sixWeeks = sixWeeks;
    // Month 0 means nothing was laid out yet; the flag then waits for the first layOut.
    if (m_month != 0)
        layOut(QDate(m_year, m_month, 1));
}

void WeekAlignedMonthDateMapper::layOut(const QDate& date)
{
    m_month = date.month();
    m_year = date.year();
    const QDate firstOfMonth(m_year, m_month, 1);
    // Adding 7 keeps the lead within 0 to 6 when the month starts on a weekday numbered below the
    // locale's first.
    const int lead = (firstOfMonth.dayOfWeek() - int(QLocale().firstDayOfWeek()) + 7) % 7;
    m_first = firstOfMonth.addDays(-lead);
    if (m_sixWeeks) {
        m_last = m_first.addDays(41);
        return;
    }
    // May 2024 with Monday first has lead 2, so (2 + 31) % 7 = 5 and two June days fill the last
    // week.
    const int rest = (lead + firstOfMonth.daysInMonth()) % 7;
    m_last = QDate(m_year, m_month, firstOfMonth.daysInMonth());
    if (rest != 0)
        m_last = m_last.addDays(7 - rest);
}

} // namespace Scheduling
