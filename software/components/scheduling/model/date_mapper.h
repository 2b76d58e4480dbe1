#pragma once

#include <optional>

#include <QtCore/QDate>
#include <QtCore/QDateTime>

namespace Scheduling {

// The run of consecutive dates a calendar view shows (one day, a week, a month laid out
// in whole weeks). Views and header builders ask their mapper for dates; they never
// compute dates themselves.
class DateMapper
{
public:
    virtual ~DateMapper() = default;

    virtual QDate firstDate() const = 0;
    virtual QDate lastDate() const = 0;
    // The shown date after the given one: the first date when the given one is before
    // it, the next day within the run, invalid from the last date on.
    virtual QDate nextDate(const QDate& date) const;
    virtual int dateCount() const = 0;
    virtual bool contains(const QDate& date) const = 0;
    // Moves the run so that the date is shown; true when the run moved.
    virtual bool setDate(const QDate& date) = 0;
    // Whether the date belongs to the period the run stands for.
    virtual bool isInPeriod(const QDate& date) const = 0;
    // Moves the run when the date lies outside the period; true when the run moved.
    virtual bool setPeriodDate(const QDate& date) = 0;
    // Days from the first date to the date, which may lie outside the run.
    virtual std::optional<int> indexOf(const QDate& date) const;

    // A date-time at exactly midnight also counts as the end of the previous day.
    bool coversDateTime(const QDateTime& dateTime) const;
};

// A mapper whose period is exactly its run.
class CompleteDateMapper : public DateMapper
{
public:
    bool isInPeriod(const QDate& date) const override { return contains(date); }
    bool setPeriodDate(const QDate& date) override { return setDate(date); }
};

// No dates at all: what a view has before a real mapper is set.
class NullDateMapper : public DateMapper
{
public:
    QDate firstDate() const override { return {}; }
    QDate lastDate() const override { return {}; }
    QDate nextDate(const QDate&) const override { return {}; }
    int dateCount() const override { return 0; }
    bool contains(const QDate&) const override { return false; }
    bool setDate(const QDate&) override { return false; }
    bool isInPeriod(const QDate&) const override { return false; }
    bool setPeriodDate(const QDate&) override { return false; }
    std::optional<int> indexOf(const QDate&) const override { return std::nullopt; }
};

class DayDateMapper : public CompleteDateMapper
{
public:
    explicit DayDateMapper(const QDate& date = QDate()) : m_date(date) {}

    QDate firstDate() const override { return m_date; }
    QDate lastDate() const override { return m_date; }
    int dateCount() const override { return 1; }
    bool contains(const QDate& date) const override { return date.isValid() && date == m_date; }
    bool setDate(const QDate& date) override;

private:
    QDate m_date;
};

// Seven days from the default locale's first day of the week.
class FullWeekDateMapper : public CompleteDateMapper
{
public:
    explicit FullWeekDateMapper(const QDate& date = QDate());

    QDate firstDate() const override { return m_weekStart; }
    QDate lastDate() const override { return m_weekStart.isValid() ? m_weekStart.addDays(6) : QDate(); }
    int dateCount() const override { return 7; }
    bool contains(const QDate& date) const override;
    bool setDate(const QDate& date) override;

    // The first day of the week, by the default locale, of the week holding the date.
    static QDate weekStartOf(const QDate& date);

private:
    QDate m_weekStart;
};

// A month laid out in whole weeks from the locale's first day of the week: 28, 35 or
// 42 dates, or always 42 with six weeks set.
class WeekAlignedMonthDateMapper : public DateMapper
{
public:
    explicit WeekAlignedMonthDateMapper(const QDate& date = QDate(), bool sixWeeks = false);

    QDate firstDate() const override { return m_first; }
    QDate lastDate() const override { return m_last; }
    int dateCount() const override;
    bool contains(const QDate& date) const override;
    bool setDate(const QDate& date) override;
    bool isInPeriod(const QDate& date) const override;
    bool setPeriodDate(const QDate& date) override;

    int month() const { return m_month; }
    int year() const { return m_year; }
    bool sixWeeks() const { return m_sixWeeks; }
    void setSixWeeks(bool sixWeeks);

private:
    void layOut(const QDate& date);

    QDate m_first;
    QDate m_last;
    int m_month = 0;
    int m_year = 0;
    bool m_sixWeeks = false;
};

} // namespace Scheduling
