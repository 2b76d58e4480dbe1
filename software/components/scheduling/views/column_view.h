#pragma once

#include <memory>
#include <vector>

#include <QtCore/QDateTime>
#include <QtCore/QTime>

#include "views/abstract_view.h"

namespace Scheduling {

// Days from the start's date to the end's date; an end at exactly 00:00 does not reach
// into its day.
int extraDays(const QDateTime& start, const QDateTime& end);
// Hour x 60 + minute; -1 for an invalid time.
int minutesOfDay(const QTime& time);

// Whole days side by side: one column per day of the date range, one row per minute.
// Every instance becomes one item per shown day it touches. Date-times are wall-clock
// readings marked Qt::UTC, so a day never depends on the machine's time zone.
// Subclasses supply the background.
class AbstractColumnView : public AbstractView
{
    Q_OBJECT

public:
    static constexpr int kRowsPerDay = 1440;

    explicit AbstractColumnView(QWidget* parent = nullptr);

    void setDateMapper(std::unique_ptr<DateMapper> mapper) override;
    QSize logicalSize() const override { return QSize(m_columnCount, kRowsPerDay); }
    QSize scrollStep() const override { return QSize(1, 60); }
    Views::ItemLayout itemLayout() const override { return {logicalSize(), 2, m_columnCount}; }
    std::vector<Views::Item> itemsForInstance(const Instance& instance) const override;

    // Row 1440 is 00:00 of the next day; rows outside 0..1440 are invalid.
    QDateTime dateTimeAt(const QPoint& cell) const override;
    // (0, 0) for a date without a column.
    QPoint cellOf(const QDateTime& dateTime) const override;
    // The column counted from the first date, so a day outside the range lies beyond the
    // grid and the span of an item that reaches out there keeps its length. An end at
    // 00:00 is row 0 of the next day's column.
    QPoint cellAt(const QDateTime& dateTime, bool end) const override;

    int columnCount() const { return m_columnCount; }

private:
    int m_columnCount = 1;
};

} // namespace Scheduling
