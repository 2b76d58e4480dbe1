#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QPoint>

namespace Scheduling {

// Turns the logical cells of a view into dates and times and back.
class ViewCoordinateMapper
{
public:
    virtual ~ViewCoordinateMapper() = default;
    // Invalid outside the grid.
    virtual QDateTime dateTimeAt(const QPoint& cell) const = 0;
    virtual QPoint cellOf(const QDateTime& dateTime) const = 0;
    // With end set, the cell the date-time ends before (exclusive end).
    virtual QPoint cellAt(const QDateTime& dateTime, bool end) const
    {
        (void)end;
        return cellOf(dateTime);
    }
};

} // namespace Scheduling
