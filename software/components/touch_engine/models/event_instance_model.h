#pragma once

#include <memory>

#include "event/abstract_model.h"
#include "models/schedule_exchange_records.h"

namespace Touch {

class AbstractEventInstanceDataCache;
class EventDisplayDataCache;
class ScheduleViewState;

// The schedule view's instances: those of the host's reply that overlap the model's range
// and whose space or tag set the view shows. Asks the host again whenever the range or the
// filters change.
class EventInstanceModel : public Scheduling::AbstractModel
{
    Q_OBJECT

public:
    // The raw data and the view state are required.
    EventInstanceModel(std::shared_ptr<AbstractEventInstanceDataCache> rawData,
                       std::shared_ptr<ScheduleViewState> viewState, const EventDisplayDataCache* displayData,
                       QObject* parent = nullptr);
    ~EventInstanceModel() override;

    void loadInstances(const QDate& from, const QDate& to) override;

    const std::shared_ptr<ScheduleViewState>& viewState() const { return m_viewState; }

private:
    void onInstanceDataReady(TimeSinceEpoch rangeStart, TimeSinceEpoch rangeEnd);

    std::shared_ptr<ScheduleViewState> m_viewState;
    std::shared_ptr<AbstractEventInstanceDataCache> m_rawData;
    const EventDisplayDataCache* m_displayData;
    // Whether the last scheduleChanged announced instances, which a reload drops.
    bool m_announcedInstances = false;
};

} // namespace Touch
