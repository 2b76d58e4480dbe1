/*
 * Turns the raw instances held by the data cache into the model's own instances for the range on
 * view. A change of dates or filters leads to loadInstances, which only sends a request; the
 * result comes back through the cache's instanceDataReady signal, from which onInstanceDataReady
 * fills the model. Both halves share m_announcedInstances, which records whether listeners have
 * instances to give up.
 */
#include "models/event_instance_model.h"

#include "models/event_display_data_cache.h"
#include "models/event_instance_data_cache.h"
#include "models/schedule_view_state.h"
#include "os/failed_check.h"

namespace Touch {

EventInstanceModel::EventInstanceModel(std::shared_ptr<AbstractEventInstanceDataCache> rawData,
                                       std::shared_ptr<ScheduleViewState> viewState,
                                       const EventDisplayDataCache* displayData, QObject* parent)
    : Scheduling::AbstractModel(parent), m_viewState(viewState), m_rawData(rawData), m_displayData(displayData)
{
    KORVEL_ASSERT(rawData);
    KORVEL_ASSERT(viewState);
    connect(m_rawData.get(), &AbstractEventInstanceDataCache::instanceDataReady, this,
            &EventInstanceModel::onInstanceDataReady);
    connect(m_viewState.get(), &ScheduleViewState::viewDateRangeChanged, this,
            [this](const QDate& start, const QDate& end) { setDateRange(start, end); });
    connect(m_viewState.get(), &ScheduleViewState::eventFiltersChanged, this, [this] { reload(); });
}

EventInstanceModel::~EventInstanceModel() = default;

void EventInstanceModel::loadInstances(const QDate& from, const QDate& to)
{
    // The base has just dropped every instance. Say so before asking the host, which may
    // answer much later: nothing may go on showing what the model no longer holds.
    if (m_announcedInstances) {
        m_announcedInstances = false;
        emit scheduleChanged();
    }
    const TimeSinceEpoch start = from.startOfDay().toSecsSinceEpoch();
    const TimeSinceEpoch end = to.startOfDay().toSecsSinceEpoch();
    m_rawData->requestInstances(start, end);
}

void EventInstanceModel::onInstanceDataReady(TimeSinceEpoch rangeStart, TimeSinceEpoch rangeEnd)
{
    // this-> is needed here because the parameters hide the base's rangeStart() and rangeEnd().
    const QDateTime modelStart = this->rangeStart();
    const QDateTime modelEnd = this->rangeEnd();
    const QDateTime windowStart = std::max(QDateTime::fromSecsSinceEpoch(rangeStart, Qt::UTC), modelStart);
    const QDateTime windowEnd = std::min(QDateTime::fromSecsSinceEpoch(rangeEnd, Qt::UTC), modelEnd);
    if (!modelStart.isValid() || !modelEnd.isValid() || !(windowStart < windowEnd))
        return;
    const TimeSinceEpoch modelStartSecs = modelStart.toSecsSinceEpoch();
    const TimeSinceEpoch modelEndSecs = modelEnd.toSecsSinceEpoch();
    // The search starts at the earliest held instance, not at the window, because one that began
    // before the window may still be running in it.
    const auto [first, last] =
        m_rawData->instancesInRange(m_rawData->earliestInstanceStart(), windowEnd.toSecsSinceEpoch());
    for (auto it = first; it != last; ++it) {
        const EventInstanceData& data = *it;
        if (data.eventId == -1 || data.duration <= 0)
            continue;
        // With a model start of 1000, an instance from 400 lasting 700 ends at 1100 and is kept;
        // one lasting 600 ends at 1000 and is not.
        if (!(modelStartSecs < data.start + data.duration && modelEndSecs > data.start))
            continue;
        const EventTarget target = m_displayData ? m_displayData->target(data.eventId) : EventTarget();
        // Stays false for a target that is neither a scene nor a tag, so such an instance is not
        // inserted.
        bool shown = false;
        if (target.kind == ProjectData::EventEntry::TARGET_SCENE)
            shown = m_viewState->isSpaceVisible(uint(target.groupId));
        else if (target.kind == ProjectData::EventEntry::TARGET_TAG)
            shown = m_viewState->isTagSetVisible(uint(target.groupId));
        if (!shown)
            continue;
        insertInstance(Scheduling::Instance(data.eventId, QDateTime::fromSecsSinceEpoch(data.start, Qt::UTC),
                                            data.duration));
    }
    // An empty result is signalled too, but leaves the flag false, so the next reload has nothing
    // to withdraw.
    m_announcedInstances = instanceCount() > 0;
    emit scheduleChanged();
}

} // namespace Touch
