#pragma once

#include <QtCore/QDate>
#include <QtCore/QObject>

#include "core/month.h"

namespace Scheduling::Calendar {

// The month a calendar shows, shared by the calendar widget, its days layout and its
// navigation bar, which all follow valueChanged.
class MonthAndYear : public QObject
{
    Q_OBJECT

public:
    explicit MonthAndYear(QObject* parent = nullptr) : QObject(parent) {}

    Korvel::Month month() const { return m_month; }
    int year() const { return m_year; }
    // Emits only when the month or the year changed.
    void setValue(Korvel::Month month, int year);
    // The date's month and year; an invalid date is ignored.
    void setDate(const QDate& date);
    void setToday();
    void setCurrentMonth() { setToday(); }
    // Always emit; an unset value moves to the current month.
    void next();
    void previous();

signals:
    void valueChanged(Korvel::Month month, int year);

private:
    Korvel::Month m_month = Korvel::NoMonth;
    int m_year = 0;
};

} // namespace Scheduling::Calendar
