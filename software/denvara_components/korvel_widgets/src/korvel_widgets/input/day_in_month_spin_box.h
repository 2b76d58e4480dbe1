#pragma once

#include <QWidget>

#include "core/month.h"

class QSpinBox;

// A day of a month, its range following the month (31 days without one) and whether
// February has 29 days; the day wraps around at either end. A day typed is taken once it is
// confirmed (Return, or the box left), not key by key, so that the first key of "21" is not
// taken for the 2nd on the way. Text that is no day of the month (0, emptied, or past its
// last day: a key that would take it there stands as typed, standingNumber) is given up
// whole as it is confirmed, the day before the typing staying, and dayRefused says so for the
// owner to tell why.
class DayInMonthSpinBox : public QWidget
{
    Q_OBJECT

public:
    explicit DayInMonthSpinBox(QWidget* parent = nullptr);

    Korvel::Month month() const { return m_month; }
    void setMonth(Korvel::Month month);
    bool februaryHas29Days() const { return m_februaryHas29Days; }
    void setFebruaryHas29Days(bool on);
    int day() const;
    // Sets the day silently.
    void setDay(int day);

    QSpinBox* spinBox() const { return m_spinBox; }

signals:
    void dayChanged(int day);
    void dayRefused();

private:
    void updateRange();

    Korvel::Month m_month = Korvel::NoMonth;
    bool m_februaryHas29Days = false;
    QSpinBox* m_spinBox;
};
