#pragma once

#include <memory>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "models/schedule_view_item.h"

namespace Touch::V1 {

// One day's schedule items as a list a theme's view shows (QML type "ScheduleItemList"),
// filled from "scheduleItems".itemsForDate. The list copies the items it is given: the
// item cache replaces its items on every change, and the list must not read them after.
class QmlScheduleItemList : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QVariant items READ items WRITE setItems)
    Q_PROPERTY(QString timeFormat READ timeFormat WRITE setTimeFormat)

public:
    enum Role
    {
        NameRole = Qt::UserRole,
        TimeRangeRole,
        ColourRole,
        ShowRecurrenceRole,
        EventIdRole,
        StartPointRole,
        EndPointRole,
        OverlapPositionRole,
        InstanceStartDateRole,
    };

    explicit QmlScheduleItemList(QObject* parent = nullptr);
    ~QmlScheduleItemList() override;

    // The list's own copies, valid until the next write.
    QVariant items() const;
    // A std::vector<const Touch::ScheduleViewItem*>; a value that is none is the empty
    // list. Replaces the rows in one reset.
    void setItems(const QVariant& items);
    QString timeFormat() const { return m_timeFormat; }
    // Announces the time ranges of every row when the format changes.
    void setTimeFormat(const QString& format);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct OwnedItem;

    std::vector<std::unique_ptr<OwnedItem>> m_items;
    QString m_timeFormat;
};

} // namespace Touch::V1
