/*
 * Caches event instances ordered by start time and refreshes them one range at a time from the
 * attached host. requestInstances records a pending range, incoming batches replace what the cache
 * held there, and the finish signal clears the range and announces it through instanceDataReady.
 * Replies that arrive while nothing is pending are ignored.
 */
#include "models/event_instance_data_cache.h"

#include "appengine/schedule_comms_interface.h"

namespace Touch {

EventInstanceDataCache::EventInstanceDataCache(QObject* parent) : AbstractEventInstanceDataCache(parent) {}

EventInstanceDataCache::~EventInstanceDataCache() = default;

TimeSinceEpoch EventInstanceDataCache::noInstanceStart()
{
    // The cast comes first so that the product, 25252905081600, is not computed in int, where it
    // would overflow. earliestInstanceStart returns this value for an empty cache.
    static const TimeSinceEpoch start = TimeSinceEpoch(292278994) * 86400;
    return start;
}

void EventInstanceDataCache::setScheduleComms(std::shared_ptr<ScheduleCommsInterface> comms)
{
    // Without this the former host could go on feeding the cache. Attaching the same host again
    // also stays free of double connections.
    if (m_comms)
        disconnect(&m_comms->scheduleSignals, nullptr, this, nullptr);
    m_comms = std::move(comms);
    if (!m_comms)
        return;
    connect(&m_comms->scheduleSignals, &ScheduleCommsSignals::eventInstanceDataReceived, this,
            &EventInstanceDataCache::onInstanceDataReceived);
    connect(&m_comms->scheduleSignals, &ScheduleCommsSignals::finishedReceivingEventData, this,
            &EventInstanceDataCache::onFinishedReceiving);
}

InstanceRequestResult EventInstanceDataCache::requestInstances(const TimeSinceEpoch& rangeStart,
                                                               const TimeSinceEpoch& rangeEnd)
{
    if (!(rangeStart < rangeEnd))
        return InstanceRequestResult::InvalidRange;
    // Stored before the host is called, because a host that answers at once needs the range to be
    // pending. A newer request takes the place of an unfinished one.
    m_pendingStart = rangeStart;
    m_pendingEnd = rangeEnd;
    m_pendingRangeReplaced = false;
    // No host attached: the range stays pending until one answers.
    if (!m_comms)
        return InstanceRequestResult::RequestFailed;
    // Copies: a host that answers at once may end or replace the pending range meanwhile.
    const TimeSinceEpoch start = rangeStart;
    const TimeSinceEpoch end = rangeEnd;
    return m_comms->requestEventInstances(start, end) ? InstanceRequestResult::Requested
                                                      : InstanceRequestResult::RequestFailed;
}

void EventInstanceDataCache::replacePendingRange()
{
    // An answer may come in several batches. Only the first may clear the range, or the second
    // would erase what the first brought.
    if (m_pendingRangeReplaced)
        return;
    m_pendingRangeReplaced = true;
    // The host reports every instance that overlaps the range, so those are the ones it
    // answers for.
    for (auto it = m_instances.begin(); it != m_instances.end() && it->start < m_pendingEnd;) {
        // For a range of 100 to 200, an instance at 50 lasting 60 ends at 110 and is erased; one
        // at 40 lasting 60 ends at 100 and stays. One starting at 200 ends the loop.
        if (it->start + it->duration > m_pendingStart)
            it = m_instances.erase(it);
        else
            ++it;
    }
}

void EventInstanceDataCache::onInstanceDataReceived(const EventInstanceDataContainer& instances)
{
    if (!isWaiting())
        return;
    replacePendingRange();
    for (const EventInstanceData& instance : instances)
        m_instances.insert(instance);
}

void EventInstanceDataCache::onFinishedReceiving()
{
    if (!isWaiting())
        return;
    // Covers an answer without any batch: the old instances in the range still have to go.
    replacePendingRange();
    // Copied and cleared before the signal, so a slot may request the next range without having it
    // wiped afterwards.
    const TimeSinceEpoch start = m_pendingStart;
    const TimeSinceEpoch end = m_pendingEnd;
    m_pendingStart = 0;
    m_pendingEnd = 0;
    emit instanceDataReady(start, end);
}

std::pair<AbstractEventInstanceDataCache::Iterator, AbstractEventInstanceDataCache::Iterator>
EventInstanceDataCache::instancesInRange(TimeSinceEpoch from, TimeSinceEpoch to) const
{
    if (to < from)
        return {m_instances.end(), m_instances.end()};
    // The search goes by start, so an instance that began before from is left out even if it is
    // still running then.
    const auto first = m_instances.lower_bound(EventInstanceData{from, 0, std::numeric_limits<EventId>::min()});
    const auto last = m_instances.upper_bound(EventInstanceData{to, 0, std::numeric_limits<EventId>::max()});
    return {first, last};
}

void EventInstanceDataCache::clear()
{
    m_instances.clear();
    m_pendingStart = 0;
    m_pendingEnd = 0;
    m_pendingRangeReplaced = false;
}

void EventInstanceDataCache::removeInstancesBefore(TimeSinceEpoch time)
{
    // Judged by start alone: an instance that began earlier goes even if it lasts beyond time.
    m_instances.erase(m_instances.begin(),
                      m_instances.lower_bound(EventInstanceData{time, 0, std::numeric_limits<EventId>::min()}));
}

void EventInstanceDataCache::removeInstancesAfter(TimeSinceEpoch time)
{
    m_instances.erase(m_instances.upper_bound(EventInstanceData{time, 0, std::numeric_limits<EventId>::max()}),
                      m_instances.end());
}

TimeSinceEpoch EventInstanceDataCache::earliestInstanceStart() const
{
    return m_instances.empty() ? noInstanceStart() : m_instances.begin()->start;
}

} // namespace Touch
