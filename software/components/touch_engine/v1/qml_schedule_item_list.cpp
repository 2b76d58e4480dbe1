/*
 * Serves a day's schedule items to a view from copies that do not depend on the item cache.
 * setItems() turns the given pointers into OwnedItem copies inside one reset, data() reads them by
 * row, and items() hands out pointers to them in the same vector type that setItems() takes. Time
 * ranges are formatted on each read, so a new format needs only a change notice, not new copies.
 */
#include "v1/qml_schedule_item_list.h"

#include "v1/qml_schedule_wrappers.h"

namespace Touch::V1 {

// An item together with its own copy of the layout item it reads.
struct QmlScheduleItemList::OwnedItem
{
    // A source without a layout item passes null on to the copy, not the address of the
    // default-built layout, so a missing layout stays missing.
    explicit OwnedItem(const ScheduleViewItem& source)
        : layout(source.layoutItem() ? *source.layoutItem() : Scheduling::Views::Item()),
          item(source.layoutItem() ? &layout : nullptr, source.name(), source.colour(), source.showRecurrence())
    {
        // The siblings live in the cache; the copy never reads them.
        layout.siblings.clear();
    }

    // Declared before item because members are built in this order and item is given this member's
    // address. That address must not change afterwards: the list holds each OwnedItem by
    // unique_ptr, so growing or moving the vector leaves it in place.
    Scheduling::Views::Item layout;
    ScheduleViewItem item;
};

QmlScheduleItemList::QmlScheduleItemList(QObject* parent)
    : QAbstractListModel(parent)
{
}

QmlScheduleItemList::~QmlScheduleItemList() = default;

QVariant QmlScheduleItemList::items() const
{
    std::vector<const ScheduleViewItem*> items;
    items.reserve(m_items.size());
    for (const auto& owned : m_items)
        items.push_back(&owned->item);
    return QVariant::fromValue(items);
}

void QmlScheduleItemList::setItems(const QVariant& items)
{
    using ItemPointers = std::vector<const ScheduleViewItem*>;
    const ItemPointers pointers = items.canConvert<ItemPointers>() ? items.value<ItemPointers>() : ItemPointers();
    beginResetModel();
    // Copy first: the new items may be the list's own copies.
    std::vector<std::unique_ptr<OwnedItem>> copies;
    copies.reserve(pointers.size());
    // Null entries are skipped: a vector of item, null, item gives two rows, so a row number can
    // differ from the position in the given vector.
    for (const ScheduleViewItem* item : pointers) {
        if (item)
            copies.push_back(std::make_unique<OwnedItem>(*item));
    }
    m_items = std::move(copies);
    endResetModel();
}

void QmlScheduleItemList::setTimeFormat(const QString& format)
{
    if (format == m_timeFormat)
        return;
    m_timeFormat = format;
    // On an empty list the last row would be -1, which gives no valid index to announce.
    if (!m_items.empty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {TimeRangeRole});
}

int QmlScheduleItemList::rowCount(const QModelIndex&) const
{
    return int(m_items.size());
}

QVariant QmlScheduleItemList::data(const QModelIndex& index, int role) const
{
    // Refuses an invalid index, one from another model or one past the last row; the unchecked
    // vector subscript below relies on that.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScheduleViewItem& item = m_items[std::size_t(index.row())]->item;
    switch (role) {
    case NameRole: return item.name();
    case TimeRangeRole: return item.timeRangeText(m_timeFormat);
    case ColourRole: return item.colour();
    case ShowRecurrenceRole: return item.showRecurrence();
    case EventIdRole: return uint(item.eventId());
    case StartPointRole: return item.startPoint();
    case EndPointRole: return item.endPoint();
    case OverlapPositionRole: return item.overlapPosition();
    case InstanceStartDateRole: return item.instanceStartDate();
    default: return {};
    }
}

QHash<int, QByteArray> QmlScheduleItemList::roleNames() const
{
    // Qt's default names, such as "display", stay in the table, though data() answers those roles
    // with an invalid variant.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(NameRole, "name");
    names.insert(TimeRangeRole, "timeRange");
    names.insert(ColourRole, "colour");
    names.insert(ShowRecurrenceRole, "showRecurrence");
    names.insert(EventIdRole, "eventId");
    names.insert(StartPointRole, "startPoint");
    names.insert(EndPointRole, "endPoint");
    names.insert(OverlapPositionRole, "overlapPosition");
    names.insert(InstanceStartDateRole, "instanceStartDate");
    return names;
}

} // namespace Touch::V1
