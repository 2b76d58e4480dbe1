#pragma once

#include <QWidget>

#include "core/month.h"

class QSpinBox;

// A day of a month, its range following the month (31 days without one) and whether
// February has 29 days; the day wraps around at either end.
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

private:
    void updateRange();

    Korvel::Month m_month = Korvel::NoMonth;
    bool m_februaryHas29Days = false;
    QSpinBox* m_spinBox;
};
