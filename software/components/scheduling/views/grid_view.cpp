/*
 * Lays out days in reading order on a grid, one cell per day, and spreads instances over its rows.
 * The date mapper gives a day its position, and cellOfPosition turns that into column and row,
 * also for days before the range. A new date range sets the row count through dateRangeChanged,
 * while itemsForInstance cuts an instance at row ends into items whose lengths count days. The
 * grid width is a divisor throughout, so it must stay at least 1.
 */
#include "views/grid_view.h"

#include <algorithm>

#include "model/date_mapper.h"
#include "views/column_view.h"

#include "os/failed_check.h"

namespace Scheduling {

namespace {

QSize atLeastOneCell(const QSize& size)
{
    return QSize(std::max(1, size.width()), std::max(1, size.height()));
}

int floorDivide(int value, int divisor)
{
    // Integer division rounds towards zero, which would put position -1 in row 0; at width 7 the
    // correction gives row -1.
    const int quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

} // namespace

AbstractGridView::AbstractGridView(QWidget* parent) : AbstractView(1, parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    relayout();
}

void AbstractGridView::setGridSize(const QSize& size)
{
    const QSize wanted = atLeastOneCell(size);
    if (wanted == m_gridSize)
        return;
    m_gridSize = wanted;
    relayout();
}

void AbstractGridView::dateRangeChanged(const QDate&)
{
    // 42 days at width 7 give 6 rows.
    const int rows = dateMapper().dateCount() / m_gridSize.width();
    setGridSize(QSize(m_gridSize.width(), rows));
    // Needed even when the row count stays the same: setGridSize then returns early, although the
    // cells now stand for other dates.
    invalidateLayout();
}

QString AbstractGridView::dayLabel(const QDate& date) const
{
    return QString::number(date.day());
}

std::vector<AbstractGridView::DayLabel> AbstractGridView::dayLabels(int alignment) const
{
    std::vector<DayLabel> labels;
    const QDate first = dateMapper().firstDate();
    const QDate last = dateMapper().lastDate();
    if (!first.isValid() || !last.isValid())
        return labels;
    const int width = m_gridSize.width();
    int n = 0;
    for (QDate day = first; day <= last; day = day.addDays(1), ++n)
        labels.push_back({QStaticText(dayLabel(day)), QPoint(n % width, n / width), alignment, 0});
    return labels;
}

QPoint AbstractGridView::cellOfPosition(int position) const
{
    const int width = m_gridSize.width();
    // The remainder keeps the sign of position, so width is added: -1 at width 7 becomes column 6
    // of row -1.
    return QPoint(((position % width) + width) % width, floorDivide(position, width));
}

std::vector<Views::Item> AbstractGridView::itemsForInstance(const Instance& instance) const
{
    std::vector<Views::Item> items;
    const DateMapper& mapper = dateMapper();
    const QDate first = mapper.firstDate();
    const QDate last = mapper.lastDate();
    if (!first.isValid() || !last.isValid() || !instance.start.isValid())
        return items;
    // Wall-clock readings: a day never depends on the machine's time zone.
    const QDateTime start(instance.start.date(), instance.start.time(), Qt::UTC);
    const QDateTime end = start.addSecs(instance.duration);
    const QDate startDay = start.date();
    const int extra = std::max(0, extraDays(start, end));
    const QDate endDay = startDay.addDays(extra);
    const int days = extra + 1;
    const int width = m_gridSize.width();
    if (!mapper.contains(startDay) && !mapper.contains(endDay) && !(startDay < first && endDay > last))
        return items;

    // Days before the range are skipped, and given starts from that count so that lengths cover
    // shown days only. Five days starting three before the range leave one item of length 2.
    const int skipped = startDay < first ? int(startDay.daysTo(first)) : 0;
    const int offset = startDay < first ? 0 : int(first.daysTo(startDay));
    // Counts the row ends crossed. Four days from column 5 at width 7 give (5 + 4 - 0 - 1) / 7 =
    // 1, so two rows with lengths 2 and 2.
    const int rows = (offset % width + days - skipped - 1) / width;
    const QDate shownStart = startDay.addDays(skipped);
    const QDate rowOfShownStart = shownStart.addDays(-(offset % width));
    int given = skipped;
    for (int i = 0; i <= rows; ++i) {
        const QDate rowFirst = i == 0 ? shownStart : rowOfShownStart.addDays(qint64(width) * i);
        const auto position = mapper.indexOf(rowFirst);
        KORVEL_ASSERT(position);
        QPoint cell = cellOfPosition(*position);
        if (i > 0)
            cell.setX(0);
        const int length = i == rows ? days - given : width - cell.x();
        given += length;
        // Rows past the range yield no item, though their days still count in given.
        if (mapper.contains(rowFirst))
            items.emplace_back(cell.x(), cell.y(), length, instance, Views::Item::Whole);
    }
    if (items.size() == 1) {
        const bool wholeDays = start.time() == QTime(0, 0) && end.time() == QTime(0, 0);
        // The alternative kind needs a full row as well as midnight at both ends; a single whole
        // day on a wider grid stays Whole.
        items.front().pieceKind = items.front().length == width && wholeDays ? Views::Item::WholeAlternative : Views::Item::Whole;
    } else if (items.size() > 1) {
        // Starts with every piece as a middle one, then corrects the ends that are really shown.
        // An instance running on past the range keeps a middle piece at that edge.
        for (Views::Item& item : items)
            item.pieceKind = Views::Item::MiddlePiece;
        if (skipped == 0)
            items.front().pieceKind = Views::Item::FirstPiece;
        if (endDay <= last)
            items.back().pieceKind = Views::Item::LastPiece;
    }
    return items;
}

QPoint AbstractGridView::cellAt(const QDateTime& dateTime, bool end) const
{
    QDate date = dateTime.date();
    // The end cell is the one after the last day touched: an end at 15:00 on the 10th and one at
    // 00:00 on the 11th both give the 11th.
    if (end && dateTime.time() != QTime(0, 0))
        date = date.addDays(1);
    if (!date.isValid())
        return QPoint(0, 0);
    const auto position = dateMapper().indexOf(date);
    return position ? cellOfPosition(*position) : QPoint(0, 0);
}

QDateTime AbstractGridView::dateTimeAt(const QPoint& cell) const
{
    const QDate first = dateMapper().firstDate();
    // A column equal to the width is accepted and names the next row's first day: at width 7, (7,
    // 0) and (0, 1) are the same date. Rows aren't limited, so the result may lie outside the
    // range.
    if (!first.isValid() || cell.x() < 0 || cell.x() > m_gridSize.width())
        return {};
    return QDateTime(first.addDays(cell.x() + qint64(cell.y()) * m_gridSize.width()), QTime(0, 0), Qt::UTC);
}

} // namespace Scheduling
