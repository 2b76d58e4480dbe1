/*
 * Turns a shared month value into a grid of day cells; a separate object holds the picked date.
 * Each valueChanged reaches update(), which hands the first day of the month to the mapper and
 * emits layoutChanged. The lookups between cells, dates and day numbers read the mapper on each
 * call, so they need no refresh of their own. An unset month leaves the mapper on its previous
 * period.
 */
#include "views/calendar/days_layout.h"

#include <QtCore/QDateTime>

namespace Scheduling::Calendar {

DateSelection::DateSelection(QObject* parent) : QObject(parent)
{
    setSelectedDate(QDateTime::currentDateTime().date());
}

void DateSelection::setSelectedDate(const QDate& date)
{
    if (m_selectionMode != 1 || date == m_date)
        return;
    m_date = date;
    emit selectedDateChanged();
}

DaysLayout::DaysLayout(QObject* parent) : DaysLayout(std::make_shared<MonthAndYear>(), parent) {}

DaysLayout::DaysLayout(std::shared_ptr<MonthAndYear> monthAndYear, QObject* parent)
    : QObject(parent), m_monthAndYear(monthAndYear ? std::move(monthAndYear) : std::make_shared<MonthAndYear>())
{
    connect(m_monthAndYear.get(), &MonthAndYear::valueChanged, this, &DaysLayout::update);
    // A month value handed in may already be set and won't emit again for that month.
    update();
}

QDate DaysLayout::firstOfMonth() const
{
    const int month = m_monthAndYear->month();
    if (month < 0 || month > 11)
        return QDate();
    return QDate(m_monthAndYear->year(), month + 1, 1);
}

void DaysLayout::update()
{
    const QDate first = firstOfMonth();
    if (first.isValid())
        m_mapper.setPeriodDate(first);
    emit layoutChanged();
}

QDate DaysLayout::dateAt(const QPoint& cell) const
{
    if (cell.x() < 0 || cell.x() > 6 || cell.y() < 0 || cell.y() >= weekCount())
        return QDate();
    const QDate first = m_mapper.firstDate();
    return first.isValid() ? first.addDays(cell.y() * 7 + cell.x()) : QDate();
}

QPoint DaysLayout::cellOf(const QDate& date) const
{
    const auto position = m_mapper.indexOf(date);
    if (!position)
        return QPoint(-1, -1);
    return QPoint(*position % 7, *position / 7);
}

int DaysLayout::firstDayIndex() const
{
    return m_mapper.indexOf(firstOfMonth()).value_or(0);
}

int DaysLayout::lastDayIndex() const
{
    const QDate first = firstOfMonth();
    if (!first.isValid())
        return 0;
    // One month on and one day back finds the last day whatever the month's length: 1 February
    // 2024 goes to 1 March, then to 29 February.
    return m_mapper.indexOf(first.addMonths(1).addDays(-1)).value_or(0);
}

std::array<int, 7> DaysLayout::dayNumbers(int row) const
{
    std::array<int, 7> numbers{};
    const QDate rowFirst = dateAt(QPoint(0, row));
    if (!rowFirst.isValid())
        return numbers;
    const int firstIndex = firstDayIndex();
    const int last = lastDayIndex();
    const int lastRow = last / 7;
    // Only the row's first cell asks for a date; the rest count up and restart at 1 where a month
    // begins. With firstIndex 3 and a first cell of 29, row 0 reads 29, 30, 31, 1, 2, 3, 4.
    int number = rowFirst.day();
    for (int column = 0; column < 7; ++column) {
        const int position = row * 7 + column;
        if ((row == 0 && position == firstIndex) || (row == lastRow && position == last + 1))
            number = 1;
        numbers[std::size_t(column)] = number++;
    }
    return numbers;
}

} // namespace Scheduling::Calendar
