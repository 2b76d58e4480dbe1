#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include "event/instance.h"

namespace Scheduling {

// Holds, for a range of dates, every occurrence of every scheduled event as an Instance,
// in two orderings: by event (insertion order within one event) and by time (start,
// duration, event id; unique). Subclasses fill it through loadInstances.
class AbstractModel : public QObject
{
    Q_OBJECT

public:
    explicit AbstractModel(QObject* parent = nullptr);
    ~AbstractModel() override;

    // The loader, called with the first date and the date after the last.
    virtual void loadInstances(const QDate& from, const QDate& to) = 0;

    // Empties the set and forgets the range.
    void clear();
    // The range from `from` 00:00 to the day after `to` 00:00 (UTC spec); reloads.
    void setDateRange(const QDate& from, const QDate& to);
    void setTimeRange(const QDateTime& start, const QDateTime& end);
    void reload();

    QDateTime rangeStart() const { return m_rangeStart; }
    QDateTime rangeEnd() const { return m_rangeEnd; }

    // False when an instance of the same start, duration and event is already held.
    bool insertInstance(const Instance& instance);
    // Re-orders the instance; false (and the changed instance removed) when it then
    // collides with another.
    bool setInstanceDuration(const Instance& instance, int64_t duration);
    std::size_t removeInstancesOf(int32_t eventId);
    bool removeAnyInstancesOf(int32_t eventId) { return removeInstancesOf(eventId) > 0; }
    // The first instance of the event, in insertion order, that starts at start.
    bool removeInstance(int32_t eventId, const QDateTime& start);
    bool hasInstancesOf(int32_t eventId) const;
    std::vector<std::reference_wrapper<const Instance>> instancesOf(int32_t eventId) const;
    // None outside the range's dates; else the event's first instance starting that day.
    std::optional<Instance> findInstance(int32_t eventId, const QDate& date) const;
    std::size_t instanceCount() const;

    // Every instance in by-time order.
    std::vector<Instance> instancesByTime() const;
    // Calls the visitor with every instance in by-time order; the set must not change
    // meanwhile.
    void forEachByTime(const std::function<void(const Instance&)>& visit) const;
    // The instances after the given one in by-time order, until the visitor returns false.
    void forEachAfter(const Instance& instance, const std::function<bool(const Instance&)>& visit) const;

signals:
    // The set of instances or their times changed.
    void scheduleChanged();
    // Only what events refer to changed; times did not.
    void scheduleObjectsChanged();

protected:
    // Empties the set only.
    void clearInstances();

private:
    struct InstanceSet;
    std::unique_ptr<InstanceSet> m_instances;
    QDateTime m_rangeStart;
    QDateTime m_rangeEnd;
};

} // namespace Scheduling
