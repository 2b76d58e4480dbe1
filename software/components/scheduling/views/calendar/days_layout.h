#pragma once

#include <array>
#include <memory>

#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QSize>

#include "model/date_mapper.h"
#include "views/calendar/month_and_year.h"

namespace Scheduling::Calendar {

// The date the user picked; starts at today. Only mode 1 lets the date change.
class DateSelection : public QObject
{
    Q_OBJECT

public:
    explicit DateSelection(QObject* parent = nullptr);
    QDate selectedDate() const { return m_date; }
    void setSelectedDate(const QDate& date);
    int selectionMode() const { return m_selectionMode; }
    void setSelectionMode(int mode) { m_selectionMode = mode; }

signals:
    void selectedDateChanged();

private:
    int m_selectionMode = 1;
    QDate m_date;
};

// One month as six whole weeks of seven day cells, following a shared month value.
// Cell (column, row) shows the day at position row x 7 + column of the weeks.
class DaysLayout : public QObject
{
    Q_OBJECT

public:
    // With a month value of its own, unset.
    explicit DaysLayout(QObject* parent = nullptr);
    DaysLayout(std::shared_ptr<MonthAndYear> monthAndYear, QObject* parent = nullptr);

    const std::shared_ptr<MonthAndYear>& monthAndYear() const { return m_monthAndYear; }
    void setDate(const QDate& date) { m_monthAndYear->setDate(date); }
    void setToday() { m_monthAndYear->setToday(); }

    const WeekAlignedMonthDateMapper& dateMapper() const { return m_mapper; }
    QSize gridSize() const { return QSize(7, weekCount()); }
    int weekCount() const { return m_mapper.dateCount() / 7; }
    // Invalid outside the grid.
    QDate dateAt(const QPoint& cell) const;
    // (-1, -1) only for a date without a position; dates outside the weeks give cells
    // outside the grid.
    QPoint cellOf(const QDate& date) const;
    int firstDayIndex() const;
    int lastDayColumn() const { return lastDayIndex() % 7; }
    int lastDayRow() const { return lastDayIndex() / 7; }
    // The day-of-month numbers of a row's seven cells; zeros outside the grid.
    std::array<int, 7> dayNumbers(int row) const;

signals:
    void layoutChanged();

private:
    void update();
    int lastDayIndex() const;
    QDate firstOfMonth() const;

    std::shared_ptr<MonthAndYear> m_monthAndYear;
    WeekAlignedMonthDateMapper m_mapper{QDate(), true};
};

} // namespace Scheduling::Calendar
