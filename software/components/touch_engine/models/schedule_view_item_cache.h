#pragma once

#include <memory>
#include <vector>

#include <QtCore/QDate>
#include <QtCore/QObject>

#include "models/schedule_view_item.h"

namespace Scheduling::Views {
class ItemCache;
}

namespace Touch {

// The schedule view's items of the shown range, one list per day (the range end itself
// excluded). Filled by the coordinator, which announces each rebuild with itemsChanged.
class ScheduleViewItemCache : public QObject
{
    Q_OBJECT

public:
    // The items layout is required.
    explicit ScheduleViewItemCache(std::shared_ptr<Scheduling::Views::ItemCache> itemsLayout, QObject* parent = nullptr);
    ~ScheduleViewItemCache() override;

    void setDateRange(const QDate& start, const QDate& end);
    void addItem(const ScheduleViewItem& item, const QDate& date);
    void clear();

    QDate rangeStart() const { return m_rangeStart; }
    int dayCount() const { return int(m_days.size()); }
    int itemCountForDate(const QDate& date) const;
    const std::vector<ScheduleViewItem>& itemsForDate(const QDate& date) const;
    int subdivisionsAt(const QDate& date, int point) const;

signals:
    void itemsChanged();

private:
    // -1 outside the range.
    int dayIndex(const QDate& date) const;

    QDate m_rangeStart;
    std::shared_ptr<Scheduling::Views::ItemCache> m_itemsLayout;
    std::vector<std::vector<ScheduleViewItem>> m_days;
};

} // namespace Touch
