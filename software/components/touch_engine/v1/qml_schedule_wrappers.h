#pragma once

#include <vector>

#include <QtCore/QDateTime>
#include <QtCore/QIdentityProxyModel>
#include <QtCore/QObject>
#include <QtCore/QVariant>

#include "models/schedule_view_item.h"

namespace Touch {
class DateTimeFormat;
class EventDetailsModel;
class ScheduleEditInterface;
class ScheduleViewItemCache;
class ScheduleViewState;
class SystemTimeMonitor;
} // namespace Touch

// The schedule side of the engine as a theme sees it, one wrapper per context property.
// Each holds a pointer to the engine object it presents, which must outlive it, and only
// forwards, converts and relays; dates cross as date-times at midnight UTC.
namespace Touch::V1 {

// "dateTime": the project's date and time formats.
class QmlDateTimeFormat : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool systemClockVisible READ systemClockVisible NOTIFY systemClockVisibilityChanged)

public:
    QmlDateTimeFormat(DateTimeFormat* format, QObject* parent = nullptr);

    bool systemClockVisible() const;
    Q_INVOKABLE QString dateFormat() const;
    Q_INVOKABLE QString dateTimeFormat() const;
    Q_INVOKABLE QString timeFormat() const;
    Q_INVOKABLE bool isTwelveHourClock() const;

signals:
    void systemClockVisibilityChanged();

private:
    DateTimeFormat* m_format;
};

// "systemTimeMonitor": the clock's ticks, and the station's time ("now") that a theme's
// clock shows in place of the machine's own.
class QmlSystemTimeMonitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime now READ now NOTIFY systemTimeChanged)

public:
    QmlSystemTimeMonitor(SystemTimeMonitor* monitor, QObject* parent = nullptr);

    QDateTime now() const;

signals:
    void systemTimeChanged(QDateTime now);

private:
    SystemTimeMonitor* m_monitor;
};

// "eventDetails": the summary rows of the selected instance, titles as "title" and texts
// as "description".
class QmlEventDetailsModel : public QIdentityProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool hasValidDetails READ hasValidDetails NOTIFY validDetailsChanged)

public:
    QmlEventDetailsModel(EventDetailsModel* details, QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    bool hasValidDetails() const;
    // Empty when no details are held.
    Q_INVOKABLE QString getEventName() const;

signals:
    void validDetailsChanged(bool valid);

private:
    EventDetailsModel* m_details;
};

// "scheduleEditState": starts, ends and deletes edits.
class QmlScheduleEditInterface : public QObject
{
    Q_OBJECT

public:
    QmlScheduleEditInterface(ScheduleEditInterface* edits, QObject* parent = nullptr);

    Q_INVOKABLE void startAddNewEvent();
    Q_INVOKABLE void startEditSeries();
    Q_INVOKABLE void startEditInstance();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void commit();
    Q_INVOKABLE void deleteSeries();
    Q_INVOKABLE void deleteInstance();

private:
    ScheduleEditInterface* m_edits;
};

// "scheduleState": the selected date, the shown range, the event filters and the
// selected instance.
class QmlScheduleViewState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QDateTime scheduleStart READ scheduleStart NOTIFY scheduleStartChanged)
    Q_PROPERTY(QDateTime scheduleEnd READ scheduleEnd NOTIFY scheduleEndChanged)
    Q_PROPERTY(QVariant visibleSpaces READ visibleSpaces NOTIFY eventFiltersChanged)
    Q_PROPERTY(QVariant visibleTagSets READ visibleTagSets NOTIFY eventFiltersChanged)

public:
    QmlScheduleViewState(ScheduleViewState* state, QObject* parent = nullptr);

    QDateTime selectedDate() const;
    void setSelectedDate(const QDateTime& date);
    QDateTime scheduleStart() const;
    QDateTime scheduleEnd() const;
    // Copies: bit n set shows the events of space (tag set) n.
    QVariant visibleSpaces() const;
    QVariant visibleTagSets() const;

    Q_INVOKABLE void expandDateRangeForward();
    Q_INVOKABLE void expandDateRangeBackward();
    Q_INVOKABLE void setEventsForSpaceVisible(uint spaceId, bool visible);
    Q_INVOKABLE void setEventsForTagSetVisible(uint tagSetId, bool visible);
    Q_INVOKABLE void selectInstance(int eventId, const QDateTime& date);
    Q_INVOKABLE void clearSelection();

signals:
    void selectedDateChanged(QDateTime date);
    void scheduleStartChanged(QDateTime date);
    void scheduleEndChanged(QDateTime date);
    void eventFiltersChanged();
    void instanceSelectionChanged();

private:
    ScheduleViewState* m_state;
};

// "scheduleItems": the items of each shown day. The items handed out stay valid only
// until the next itemsChanged.
class QmlScheduleViewItemData : public QObject
{
    Q_OBJECT

public:
    QmlScheduleViewItemData(ScheduleViewItemCache* cache, QObject* parent = nullptr);

    Q_INVOKABLE int itemCountForDate(const QDateTime& date) const;
    // A std::vector<const Touch::ScheduleViewItem*>, what a ScheduleItemList takes.
    Q_INVOKABLE QVariant itemsForDate(const QDateTime& date) const;
    Q_INVOKABLE int subdivisionsAt(const QDateTime& date, int point) const;

signals:
    void itemsChanged();

private:
    ScheduleViewItemCache* m_cache;
};

} // namespace Touch::V1

Q_DECLARE_METATYPE(std::vector<const Touch::ScheduleViewItem*>)
