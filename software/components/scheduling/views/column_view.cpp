/*
 * Places instances on a grid of day columns and minute rows and converts between cells and
 * date-times. itemsForInstance cuts an instance at each midnight, using extraDays for the number
 * of cuts and minutesOfDay for the first row. Date-times are read and built as UTC, which has no
 * daylight-saving jumps, so a day fills 1440 rows. Columns come from the date mapper, and
 * m_columnCount has to follow its day count.
 */
#include "views/column_view.h"

#include "model/date_mapper.h"
#include "views/header_builders.h"

#include "os/failed_check.h"

namespace Scheduling {

namespace {

// The wall-clock reading of a date-time, whatever its zone: instances carry local
// wall-clock times marked Qt::UTC, and converting them would move them across days.
QDateTime wallClock(const QDateTime& dateTime)
{
    if (!dateTime.isValid() || dateTime.timeSpec() == Qt::UTC)
        return dateTime;
    return QDateTime(dateTime.date(), dateTime.time(), Qt::UTC);
}

} // namespace

int extraDays(const QDateTime& start, const QDateTime& end)
{
    const int days = int(start.date().daysTo(end.date()));
    // 22:00 to 00:00 spans one date change but gives 0. An instance of zero length at 00:00 gives
    // -1, so itemsForInstance clamps the result.
    return end.time() == QTime(0, 0) ? days - 1 : days;
}

int minutesOfDay(const QTime& time)
{
    return time.isValid() ? time.hour() * 60 + time.minute() : -1;
}

AbstractColumnView::AbstractColumnView(QWidget* parent) : AbstractView(2, parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHeaderBuilder(std::make_unique<TimeOfDayHeaderBuilder>(QFont(), 5));
    relayout();
}

void AbstractColumnView::setDateMapper(std::unique_ptr<DateMapper> mapper)
{
    KORVEL_ASSERT(mapper);
    // Read before the move, which leaves the pointer null.
    const int days = mapper->dateCount();
    AbstractView::setDateMapper(std::move(mapper));
    if (days > 0 && days != m_columnCount) {
        m_columnCount = days;
        relayout();
    }
}

std::vector<Views::Item> AbstractColumnView::itemsForInstance(const Instance& instance) const
{
    std::vector<Views::Item> items;
    const DateMapper& mapper = dateMapper();
    const QDate first = mapper.firstDate();
    const QDate last = mapper.lastDate();
    if (!first.isValid() || !last.isValid())
        return items;
    const QDateTime start = wallClock(instance.start);
    if (!start.isValid())
        return items;
    const QDateTime end = start.addSecs(instance.duration);
    const QDate startDay = start.date();
    const int extra = std::max(0, extraDays(start, end));
    const QDate lastDay = startDay.addDays(extra);
    const bool endsAtMidnight = end.time() == QTime(0, 0);
    const QDate endDay = endsAtMidnight ? end.date().addDays(-1) : end.date();
    // Three ways to be visible: the first day is in range, the last day is, or the instance covers
    // the range from both sides with neither end inside.
    const bool shown = mapper.contains(startDay)
        || (mapper.contains(endDay) && !(endsAtMidnight && end.date() == first))
        || (startDay < first && lastDay > last);
    if (!shown)
        return items;

    const int total = int(std::max<int64_t>(0, instance.duration / 60));
    int used = 0;
    for (int i = 0; i <= extra; ++i) {
        const QDate day = startDay.addDays(i);
        if (day > last)
            break;
        const int row = i == 0 ? std::max(0, minutesOfDay(start.time())) : 0;
        // The last piece takes whatever the earlier days left over. 22:00 to 02:30 has a total of
        // 270: row 1320 with length 120, then row 0 with length 150.
        const int length = i == extra ? total - used : kRowsPerDay - row;
        // Counted before the range test below, so days hidden ahead of the range still shorten
        // what remains for the last piece.
        used += length;
        if (!mapper.contains(day))
            continue;
        const auto column = mapper.indexOf(day);
        KORVEL_ASSERT(column);
        int kind = Views::Item::Whole;
        // One day from midnight to midnight gets the alternative kind; two such days become a
        // first and a last piece instead.
        if (extra == 0)
            kind = start.time() == QTime(0, 0) && endsAtMidnight ? Views::Item::WholeAlternative : Views::Item::Whole;
        else
            kind = day == startDay ? Views::Item::FirstPiece : day == lastDay ? Views::Item::LastPiece : Views::Item::MiddlePiece;
        items.emplace_back(*column, row, length, instance, kind);
    }
    return items;
}

QDateTime AbstractColumnView::dateTimeAt(const QPoint& cell) const
{
    const QDate first = dateMapper().firstDate();
    if (!first.isValid() || cell.y() < 0 || cell.y() > kRowsPerDay)
        return {};
    // Column 2, row 90 is 01:30 two days after the first date.
    return QDateTime(first.addDays(cell.x()), QTime(0, 0), Qt::UTC).addSecs(qint64(cell.y()) * 60);
}

QPoint AbstractColumnView::cellOf(const QDateTime& dateTime) const
{
    const QDateTime wall = wallClock(dateTime);
    // This range test is what sets cellOf apart from cellAt, which accepts a column beyond the
    // grid.
    if (!dateMapper().contains(wall.date()))
        return QPoint(0, 0);
    const auto column = dateMapper().indexOf(wall.date());
    if (!column)
        return QPoint(0, 0);
    return QPoint(*column, std::max(0, minutesOfDay(wall.time())));
}

QPoint AbstractColumnView::cellAt(const QDateTime& dateTime, bool) const
{
    const QDateTime wall = wallClock(dateTime);
    const auto column = wall.isValid() ? dateMapper().indexOf(wall.date()) : std::nullopt;
    if (!column)
        return QPoint(0, 0);
    return QPoint(*column, std::max(0, minutesOfDay(wall.time())));
}

} // namespace Scheduling
