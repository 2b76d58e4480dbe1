#pragma once

#include <memory>

#include <QtCore/QDate>
#include <QtCore/QObject>

#include "models/event_details.h"
#include "models/event_details_model.h"
#include "models/event_edit_model.h"
#include "models/schedule_edit_interface.h"
#include "models/schedule_exchange_records.h"

namespace Scheduling {
class Instance;
namespace Views {
class ItemCache;
}
} // namespace Scheduling

namespace Touch {

class DateTimeFormat;
class EventDisplayDataCache;
class EventInstanceDataCache;
class EventInstanceModel;
class ObjectPropertyLookup;
class ScheduleCommsInterface;
class ScheduleViewItemCache;
class ScheduleViewState;

// Owns the schedule side of the engine: the caches of what the host sent, the instance
// model, the view items and the view state; wires them together, talks to the host and
// carries out the page's edit operations.
class ScheduleViewCoordinator : public QObject, public ScheduleEditInterface
{
    Q_OBJECT

public:
    ScheduleViewCoordinator(EventDisplayDataCache* displayData, ObjectPropertyLookup* objectLookup,
                            QObject* parent = nullptr);
    ~ScheduleViewCoordinator() override;

    void setScheduleComms(std::shared_ptr<ScheduleCommsInterface> comms);
    void reset();
    void setDateTimeFormat(const DateTimeFormat& format);
    void initialiseViewState();

    void startAddNewEvent() override;
    void startEditSeries() override;
    void startEditInstance() override;
    void cancel() override;
    void commit() override;
    void deleteSeries() override;
    void deleteInstance() override;

    EventDetailsCache& detailsCache() { return m_detailsCache; }
    EventDetailsModel& detailsModel() { return m_detailsModel; }
    EventEditModel& editModel() { return m_editModel; }
    const std::shared_ptr<EventInstanceDataCache>& instanceDataCache() const { return m_instanceData; }
    EventInstanceModel& instanceModel() { return *m_instanceModel; }
    ScheduleViewItemCache& itemCache() { return *m_itemCache; }
    const std::shared_ptr<Scheduling::Views::ItemCache>& itemsLayout() const { return m_itemsLayout; }
    const std::shared_ptr<ScheduleViewState>& viewState() const { return m_viewState; }

    void requestDetails(EventId eventId, const QDate& date);
    void rebuildItems();

private:
    void onInstanceSelectionChanged(EventId eventId, const QDate& date);
    void onEventSeriesDetailsReceived(const EventSeriesDetails& details);
    void onEventInstanceDetailsReceived(const EventInstanceDetails& details);
    void onInvalidEventRequested();
    // Shows the selected instance once a reply completed it: the reply brought one part,
    // the cache must hold the other.
    void showSelectedDetailsWith(bool (EventDetails::*otherPart)() const);
    void addItemsForInstance(const Scheduling::Instance& instance);

    EventDetailsCache m_detailsCache;
    EventDetailsModel m_detailsModel;
    EventEditModel m_editModel;
    std::shared_ptr<EventInstanceDataCache> m_instanceData;
    std::unique_ptr<EventInstanceModel> m_instanceModel;
    std::unique_ptr<ScheduleViewItemCache> m_itemCache;
    std::shared_ptr<Scheduling::Views::ItemCache> m_itemsLayout;
    std::shared_ptr<ScheduleViewState> m_viewState;
    std::shared_ptr<ScheduleCommsInterface> m_comms;
    EventDisplayDataCache* m_displayData;
    ObjectPropertyLookup* m_objectLookup;
};

} // namespace Touch
