/*
 * Holds one month and year and announces changes through valueChanged. Setting a date goes through
 * setValue, while stepping from a set month writes the fields itself. Either way the fields are
 * stored before the signal, so a listener that reads month() and year() sees the new pair.
 */
#include "views/calendar/month_and_year.h"

namespace Scheduling::Calendar {

void MonthAndYear::setValue(Korvel::Month month, int year)
{
    if (month == m_month && year == m_year)
        return;
    m_month = month;
    m_year = year;
    emit valueChanged(month, year);
}

void MonthAndYear::setDate(const QDate& date)
{
    // QDate counts months from 1, Korvel::Month from 0, so a day in March gives 2.
    if (date.isValid())
        setValue(Korvel::Month(date.month() - 1), date.year());
}

void MonthAndYear::setToday()
{
    setDate(QDate::currentDate());
}

void MonthAndYear::next()
{
    if (m_month == Korvel::NoMonth)
        return setCurrentMonth();
    if (m_month == Korvel::December) {
        m_month = Korvel::January;
        ++m_year;
    } else {
        m_month = Korvel::Month(m_month + 1);
    }
    emit valueChanged(m_month, m_year);
}

void MonthAndYear::previous()
{
    if (m_month == Korvel::NoMonth)
        return setCurrentMonth();
    if (m_month == Korvel::January) {
        m_month = Korvel::December;
        --m_year;
    } else {
        m_month = Korvel::Month(m_month - 1);
    }
    emit valueChanged(m_month, m_year);
}

} // namespace Scheduling::Calendar
