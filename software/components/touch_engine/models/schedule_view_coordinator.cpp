/*
 * Turns the host's event data into the items and details of the schedule page and sends the page's
 * edits back. A changed selection leads to requestDetails, which shows cached details or asks the
 * host; the reply handlers fill the cache and then look at the selection again. A changed schedule
 * leads to rebuildItems, which cuts each instance into pieces per day, places them in the layout
 * and lists them by date in the item cache. View items point into the layout, so the item cache is
 * cleared before it. Edits gather in the edit model until commit sends them or cancel drops them.
 */
#include "models/schedule_view_coordinator.h"

#include <algorithm>

#include "appengine/schedule_comms_interface.h"
#include "models/event_display_data_cache.h"
#include "models/event_instance_data_cache.h"
#include "models/event_instance_model.h"
#include "models/object_property_lookup.h"
#include "models/schedule_view_item_cache.h"
#include "models/schedule_view_state.h"
#include "os/debug_print.h"
#include "views/item_cache.h"

namespace Touch {

ScheduleEditInterface::~ScheduleEditInterface() = default;

namespace {
constexpr int minutesPerDay = 1440;
constexpr int timeRunsDown = 2;
} // namespace

// The parts are built in the order they need each other: the instance model takes the instance
// data and the view state, and the item cache asserts that it was given a layout. Both pointers
// passed in are kept without ownership and tested for null before this class calls them.
ScheduleViewCoordinator::ScheduleViewCoordinator(EventDisplayDataCache* displayData,
                                                 ObjectPropertyLookup* objectLookup, QObject* parent)
    : QObject(parent), m_detailsModel(displayData), m_displayData(displayData), m_objectLookup(objectLookup)
{
    m_instanceData = std::make_shared<EventInstanceDataCache>();
    m_viewState = std::make_shared<ScheduleViewState>();
    connect(m_viewState.get(), &ScheduleViewState::instanceSelectionChanged, this,
            &ScheduleViewCoordinator::onInstanceSelectionChanged);
    m_instanceModel = std::make_unique<EventInstanceModel>(m_instanceData, m_viewState, displayData);
    connect(m_instanceModel.get(), &Scheduling::AbstractModel::scheduleChanged, this,
            &ScheduleViewCoordinator::rebuildItems);
    m_itemsLayout = std::make_shared<Scheduling::Views::ItemCache>();
    m_itemCache = std::make_unique<ScheduleViewItemCache>(m_itemsLayout);
}

ScheduleViewCoordinator::~ScheduleViewCoordinator()
{
    // Besides disconnecting this object, this hands null to the instance data, which is shared and
    // can therefore outlive the coordinator.
    setScheduleComms(nullptr);
}

void ScheduleViewCoordinator::setScheduleComms(std::shared_ptr<ScheduleCommsInterface> comms)
{
    // Must come before m_comms is replaced, while the old sender is still at hand. It also keeps a
    // second call with the same host from connecting the handlers twice, which would run them
    // twice per reply.
    if (m_comms)
        disconnect(&m_comms->scheduleSignals, nullptr, this, nullptr);
    m_comms = std::move(comms);
    if (m_comms) {
        const ScheduleCommsSignals* signalObject = &m_comms->scheduleSignals;
        connect(signalObject, &ScheduleCommsSignals::eventSeriesDetailsReceived, this,
                &ScheduleViewCoordinator::onEventSeriesDetailsReceived);
        connect(signalObject, &ScheduleCommsSignals::eventInstanceDetailsReceived, this,
                &ScheduleViewCoordinator::onEventInstanceDetailsReceived);
        connect(signalObject, &ScheduleCommsSignals::invalidEventRequested, this,
                &ScheduleViewCoordinator::onInvalidEventRequested);
    }
    // Runs for null too, so that the instance data and the coordinator hold the same host or both
    // hold none.
    m_instanceData->setScheduleComms(m_comms);
}

void ScheduleViewCoordinator::setDateTimeFormat(const DateTimeFormat& format)
{
    m_detailsModel.setDateTimeFormat(format);
}

// Needs the object lookup to know its spaces and tag sets already, since their largest ids set the
// filter sizes. Without a lookup the filters stay as they are and only the date range is passed
// on.
void ScheduleViewCoordinator::initialiseViewState()
{
    if (m_objectLookup) {
        m_viewState->resizeSpaceFilter(uint(m_objectLookup->largestSpaceId()));
        // Has to follow the resize: bits added by resizing start out hidden, so showing all first
        // would leave the new ids invisible.
        m_viewState->showAllSpaces();
        m_viewState->resizeTagSetFilter(uint(m_objectLookup->largestTagSetId()));
        m_viewState->showAllTagSets();
    }
    m_instanceModel->setDateRange(m_viewState->rangeStart(), m_viewState->rangeEnd());
}

void ScheduleViewCoordinator::reset()
{
    m_detailsModel.clear();
    m_detailsCache.clear();
    m_editModel.reset();
    m_instanceModel->clear();
    m_instanceData->clear();
    // If an instance was selected, this emits instanceSelectionChanged with -1 and a null date,
    // which comes back to onInstanceSelectionChanged. That clears the two models once more and
    // asks the host for nothing.
    m_viewState->reset();
    // The view items hold plain pointers to items the layout owns, so they go first.
    m_itemCache->clear();
    m_itemsLayout->clear();
    // Views that hold the items must let them go.
    emit m_itemCache->itemsChanged();
}

// Details.

void ScheduleViewCoordinator::onInstanceSelectionChanged(EventId eventId, const QDate& date)
{
    if (eventId != -1 && !date.isNull()) {
        requestDetails(eventId, date);
        return;
    }
    m_detailsModel.clear();
    m_editModel.reset();
}

// Asks for one missing part at a time. Nothing cached: the series details, with the date. No
// extent yet: the instance details. Extent but no series: the series details with a null date.
// When both parts are present nothing is requested and the details are shown from the cache.
void ScheduleViewCoordinator::requestDetails(EventId eventId, const QDate& date)
{
    const std::shared_ptr<EventDetails>& details = m_detailsCache.instanceDetails(eventId, date);
    // Complete details pass this test even without a host, because showing them needs no request.
    if (!m_comms && (details->isEmpty() || !details->hasExtent() || !details->hasSeries()))
        return; // nobody to ask; the details stay as they are
    if (details->isEmpty())
        m_comms->requestEventSeriesDetails(eventId, date);
    else if (!details->hasExtent())
        m_comms->requestEventInstanceDetails(eventId, date);
    else if (details->hasSeries())
        m_detailsModel.setDetails(details);
    else
        m_comms->requestEventSeriesDetails(eventId, QDate());
}

// The two replies may come in either order. If the series details come first, the extent is still
// missing and nothing is shown; the instance details then find the series in the cache and the
// model is filled. With no selection a reply just stays in the cache.
void ScheduleViewCoordinator::showSelectedDetailsWith(bool (EventDetails::*otherPart)() const)
{
    if (!m_viewState->hasSelection())
        return;
    const auto& shown =
        m_detailsCache.instanceDetails(m_viewState->selectedEventId(), m_viewState->selectedInstanceDate());
    if (((*shown).*otherPart)())
        m_detailsModel.setDetails(shown);
}

void ScheduleViewCoordinator::onEventInstanceDetailsReceived(const EventInstanceDetails& details)
{
    m_detailsCache.addInstanceDetails(details);
    showSelectedDetailsWith(&EventDetails::hasSeries);
}

void ScheduleViewCoordinator::onEventSeriesDetailsReceived(const EventSeriesDetails& details)
{
    m_detailsCache.addSeriesDetails(details);
    showSelectedDetailsWith(&EventDetails::hasExtent);
}

// Drops the held instances from both the model and the data behind it, then gives the emptied
// model the current range again. The selection and the cached details are left alone.
void ScheduleViewCoordinator::onInvalidEventRequested()
{
    m_instanceModel->clear();
    m_instanceData->clear();
    m_instanceModel->setDateRange(m_viewState->rangeStart(), m_viewState->rangeEnd());
}

// View items.

void ScheduleViewCoordinator::rebuildItems()
{
    m_itemCache->clear();
    m_itemsLayout->clear();
    const QDate start = m_viewState->rangeStart();
    const QDate end = m_viewState->rangeEnd();
    // The range end is excluded: 1 June to 8 June gives 7 columns, for 1 to 7 June. An end before
    // the start counts as no days instead of a negative width.
    const int days = int(std::max<qint64>(start.daysTo(end), 0));
    m_itemsLayout->setItemLayout(Scheduling::Views::ItemLayout{QSize(days, minutesPerDay), timeRunsDown, days});
    // Must precede the adding of items: after clear the item cache has no day lists and would
    // ignore every item.
    m_itemCache->setDateRange(start, end);
    m_instanceModel->forEachByTime([this](const Scheduling::Instance& instance) { addItemsForInstance(instance); });
    emit m_itemCache->itemsChanged();
}

// Works in whole minutes of the day and in columns counted from the range start. An instance
// within one day becomes one piece; a longer one gets a piece for each of its days in the range.
void ScheduleViewCoordinator::addItemsForInstance(const Scheduling::Instance& instance)
{
    using Kind = ScheduleViewItemKind;
    const EventDisplayData display = m_displayData ? m_displayData->displayData(instance.eventId) : EventDisplayData();
    const QDateTime startTime = instance.start;
    const QDateTime endTime = instance.end();
    const QDate startDate = startTime.date();
    const QDate endDate = endTime.date();
    const QDate rangeStart = m_viewState->rangeStart();
    const QDate rangeEnd = m_viewState->rangeEnd();
    qint64 extraDays = startTime.daysTo(endTime);
    // An end at exactly midnight takes up no time on its date, so that day is not counted. Monday
    // 22:00 to Tuesday 00:00 goes from 1 to 0 and is one piece; Monday 22:00 to Wednesday 02:00
    // stays at 2 and is three.
    if (endTime.time() == QTime(0, 0))
        --extraDays;
    if (!(startDate < rangeEnd && endDate >= rangeStart))
        return;

    const QDate first = std::max(startDate, rangeStart);
    // Equals the start date plus extraDays: the end date itself, or the day before it when the
    // instance ends at midnight.
    const QDate lastDate = endDate.addDays(extraDays - startDate.daysTo(endDate));
    // The range end is let in here although it is not a shown day; ScheduleViewItemCache has no
    // list for it and ignores an item with that date.
    const QDate last = std::min(lastDate, rangeEnd);
    const qint64 count = first.daysTo(last) + 1;
    const int startMinute = startTime.time().hour() * 60 + startTime.time().minute();
    int endMinute = endTime.time().hour() * 60 + endTime.time().minute();
    const int column = int(rangeStart.daysTo(first));

    // Each piece holds its own copy of the instance, and a view item is made only for a
    // piece the layout kept: no view item ever points at a dropped piece or instance.
    struct Piece
    {
        int column;
        int minute;
        int length;
        Kind kind;
        QDate date;
    };
    std::vector<Piece> pieces;
    if (extraDays == 0) {
        // An end at midnight has endMinute 0, which would make the length zero or negative.
        // Counting to 1440 instead gives 22:00 to 00:00 the start 1320 and the length 120.
        if (endMinute - startMinute < 1)
            endMinute = minutesPerDay;
        const bool allDay = startTime.time() == QTime(0, 0) && endTime.time() == QTime(0, 0);
        pieces.push_back({column, startMinute, endMinute - startMinute, allDay ? Kind::AllDay : Kind::TimeRange, first});
    } else {
        // Kinds follow the instance's real dates, not the edges of the range, so one that began
        // before the range opens with a MiddleDay or LastDay piece. Monday 22:00 to Wednesday
        // 02:00 gives 1320 with length 120, 0 with 1440 and 0 with 120. Ending on Wednesday at
        // 00:00 instead, its last piece is Tuesday's, a MiddleDay.
        for (qint64 i = 0; i < count; ++i) {
            const QDate day = first.addDays(i);
            if (day == startDate)
                pieces.push_back({column + int(i), startMinute, minutesPerDay - startMinute, Kind::FirstDay, day});
            else if (day == endDate)
                pieces.push_back({column + int(i), 0, endMinute, Kind::LastDay, day});
            else
                pieces.push_back({column + int(i), 0, minutesPerDay, Kind::MiddleDay, day});
        }
    }

    std::vector<std::pair<Scheduling::Views::Item*, QDate>> kept;
    for (const Piece& piece : pieces) {
        auto item = std::make_unique<Scheduling::Views::Item>(piece.column, piece.minute, piece.length, instance,
                                                              int(piece.kind));
        // The layout takes ownership and returns a plain pointer, or null for a piece it did not
        // keep.
        if (Scheduling::Views::Item* added = m_itemsLayout->addItem(std::move(item)))
            kept.emplace_back(added, piece.date);
    }
    // Linking waits until all pieces are placed, so that each can list the others: three kept
    // pieces get two siblings each, a lone one gets none.
    for (const auto& [item, date] : kept) {
        if (kept.size() > 1)
            for (const auto& [other, otherDate] : kept)
                if (other != item)
                    item->siblings.push_back(other);
        m_itemCache->addItem(ScheduleViewItem(item, display.name, display.colour, display.showRecurrence), date);
    }
}

// Edits.

void ScheduleViewCoordinator::startAddNewEvent()
{
    m_editModel.startNew();
}

// Works from cached details and does not fetch them, so the series reply must have arrived before
// an edit can begin; otherwise the edit model stays untouched.
void ScheduleViewCoordinator::startEditSeries()
{
    const EventId selected = m_viewState->selectedEventId();
    if (selected == -1)
        return;
    const auto& details = m_detailsCache.seriesDetails(selected);
    if (details->isEmpty()) {
        debugPrint("INVALID STATE: series details missing on edit request\n");
        return;
    }
    m_editModel.beginEdit(details);
}

void ScheduleViewCoordinator::startEditInstance()
{
    const EventId selected = m_viewState->selectedEventId();
    const QDate date = m_viewState->selectedInstanceDate();
    if (selected == -1 || !date.isValid())
        return;
    const auto& details = m_detailsCache.instanceDetails(selected, date);
    // The extent is the part an instance edit starts from, so it is tested here rather than
    // isEmpty as for a series.
    if (details->hasExtent())
        m_editModel.beginEdit(details);
    else
        debugPrint("INVALID STATE: instance details missing on edit request\n");
}

void ScheduleViewCoordinator::cancel()
{
    // The edit model must be asked before it is reset. Leaving an edit of an existing event shows
    // the selection's details again; leaving a new event has nothing to restore.
    if (m_editModel.isEditingInstance() || m_editModel.isEditingSeries())
        requestDetails(m_viewState->selectedEventId(), m_viewState->selectedInstanceDate());
    m_editModel.reset();
}

// Sends the one kind of edit in progress. Without a host the edit is discarded, as the edit model
// is reset in either case.
void ScheduleViewCoordinator::commit()
{
    if (m_comms) {
        // The edited event's cached details are stale once the host takes the edit; they
        // are dropped before it is sent, so that an answer given at once is kept and the
        // details asked for below come from the host.
        if (m_editModel.isAddingNew()) {
            m_comms->addEvent(m_editModel.newEventRequest());
        } else if (m_editModel.isEditingSeries()) {
            // Taken before the cache is touched, because the request names the event whose details
            // are to be dropped.
            const EventSeriesEditRequest request = m_editModel.seriesEditRequest();
            m_detailsCache.invalidate(request.eventId);
            m_comms->editSeries(request);
        } else if (m_editModel.isEditingInstance()) {
            const EventInstanceEditRequest request = m_editModel.instanceEditRequest();
            m_detailsCache.invalidate(request.eventId);
            m_comms->editInstance(request);
        }
    }
    m_editModel.reset();
    requestDetails(m_viewState->selectedEventId(), m_viewState->selectedInstanceDate());
}

void ScheduleViewCoordinator::deleteSeries()
{
    const EventId selected = m_viewState->selectedEventId();
    if (selected != -1 && m_comms)
        m_comms->deleteSeries(selected);
}

// Goes by the instance in the details model, whereas deleteSeries goes by the selection; an
// instance whose details are not shown yet cannot be deleted. Neither method changes the local
// caches.
void ScheduleViewCoordinator::deleteInstance()
{
    const std::shared_ptr<EventDetails>& details = m_detailsModel.details();
    if (!details || !details->hasInstance() || details->eventId() == -1 || !details->instanceDate().isValid())
        return;
    if (m_comms)
        m_comms->deleteInstance(details->eventId(), details->instanceDate());
}

} // namespace Touch
