#pragma once

#include <limits>
#include <memory>
#include <set>
#include <utility>

#include <QtCore/QObject>

#include "models/schedule_exchange_records.h"

namespace Touch {

class ScheduleCommsInterface;

enum class InstanceRequestResult
{
    Requested = 1,
    InvalidRange = 2,
    RequestFailed = 3,
};

// Start first, then event id: two instances of one event at one second are one entry.
struct InstanceDataOrder
{
    bool operator()(const EventInstanceData& a, const EventInstanceData& b) const
    {
        return a.start != b.start ? a.start < b.start : a.eventId < b.eventId;
    }
};
using InstanceDataSet = std::set<EventInstanceData, InstanceDataOrder>;

// The raw instances the host reported, as the instance model sees them.
class AbstractEventInstanceDataCache : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    using Iterator = InstanceDataSet::const_iterator;

    virtual InstanceRequestResult requestInstances(const TimeSinceEpoch& rangeStart, const TimeSinceEpoch& rangeEnd) = 0;
    // Every instance that starts from `from` to `to`, both included, in start order.
    virtual std::pair<Iterator, Iterator> instancesInRange(TimeSinceEpoch from, TimeSinceEpoch to) const = 0;
    virtual void clear() = 0;
    virtual void removeInstancesBefore(TimeSinceEpoch time) = 0;
    virtual void removeInstancesAfter(TimeSinceEpoch time) = 0;
    virtual TimeSinceEpoch earliestInstanceStart() const = 0;

signals:
    void instanceDataReady(Touch::TimeSinceEpoch rangeStart, Touch::TimeSinceEpoch rangeEnd);
};

// Asks the host for the instances of a range and keeps what comes back. A reply stands
// for the whole requested range: what the cache held there before is replaced, so
// instances deleted or moved on the host disappear.
class EventInstanceDataCache : public AbstractEventInstanceDataCache
{
    Q_OBJECT

public:
    explicit EventInstanceDataCache(QObject* parent = nullptr);
    ~EventInstanceDataCache() override;

    void setScheduleComms(std::shared_ptr<ScheduleCommsInterface> comms);

    InstanceRequestResult requestInstances(const TimeSinceEpoch& rangeStart, const TimeSinceEpoch& rangeEnd) override;
    std::pair<Iterator, Iterator> instancesInRange(TimeSinceEpoch from, TimeSinceEpoch to) const override;
    void clear() override;
    void removeInstancesBefore(TimeSinceEpoch time) override;
    void removeInstancesAfter(TimeSinceEpoch time) override;
    TimeSinceEpoch earliestInstanceStart() const override;

    bool isWaiting() const { return m_pendingStart != m_pendingEnd; }
    std::size_t size() const { return m_instances.size(); }

    // 292278994 days after the epoch, in seconds: later than any instance.
    static TimeSinceEpoch noInstanceStart();

private:
    void onInstanceDataReceived(const EventInstanceDataContainer& instances);
    void onFinishedReceiving();
    // Drops what the cache held of the pending range, once per reply.
    void replacePendingRange();

    TimeSinceEpoch m_pendingStart = 0;
    TimeSinceEpoch m_pendingEnd = 0;
    bool m_pendingRangeReplaced = false;
    std::shared_ptr<ScheduleCommsInterface> m_comms;
    InstanceDataSet m_instances;
};

} // namespace Touch
