/*
 * Keeps the view items in one list per shown day, found by the distance of a date from the range
 * start. A refill goes clear, setDateRange, addItem; items for dates outside the range are
 * ignored.
 */
#include "models/schedule_view_item_cache.h"

#include "os/failed_check.h"
#include "views/item_cache.h"

namespace Touch {

ScheduleViewItemCache::ScheduleViewItemCache(std::shared_ptr<Scheduling::Views::ItemCache> itemsLayout, QObject* parent)
    : QObject(parent), m_itemsLayout(itemsLayout)
{
    KORVEL_ASSERT(itemsLayout);
}

ScheduleViewItemCache::~ScheduleViewItemCache() = default;

void ScheduleViewItemCache::setDateRange(const QDate& start, const QDate& end)
{
    m_rangeStart = start;
    const qint64 days = start.isValid() && end.isValid() ? start.daysTo(end) : 0;
    // Resizing keeps lists that already exist, so without a clear beforehand old items would
    // appear under new dates.
    m_days.resize(std::size_t(std::max<qint64>(days, 0)));
}

int ScheduleViewItemCache::dayIndex(const QDate& date) const
{
    if (m_rangeStart.isNull() || !date.isValid())
        return -1;
    const qint64 index = m_rangeStart.daysTo(date);
    return index < 0 || index >= qint64(m_days.size()) ? -1 : int(index);
}

void ScheduleViewItemCache::addItem(const ScheduleViewItem& item, const QDate& date)
{
    const int index = dayIndex(date);
    if (index >= 0)
        m_days[std::size_t(index)].push_back(item);
}

void ScheduleViewItemCache::clear()
{
    m_rangeStart = QDate();
    m_days.clear();
}

int ScheduleViewItemCache::itemCountForDate(const QDate& date) const
{
    const int index = dayIndex(date);
    return index < 0 ? 0 : int(m_days[std::size_t(index)].size());
}

const std::vector<ScheduleViewItem>& ScheduleViewItemCache::itemsForDate(const QDate& date) const
{
    // Gives dates outside the range an empty list to refer to, since the method returns a
    // reference.
    static const std::vector<ScheduleViewItem> none;
    const int index = dayIndex(date);
    return index < 0 ? none : m_days[std::size_t(index)];
}

int ScheduleViewItemCache::subdivisionsAt(const QDate& date, int point) const
{
    if (m_rangeStart.isNull() || !date.isValid())
        return 0;
    // Uses the coordinator's grid: x is the day's column, y the minute.
    return m_itemsLayout->laneCountAt(QPoint(int(m_rangeStart.daysTo(date)), point));
}

} // namespace Touch
