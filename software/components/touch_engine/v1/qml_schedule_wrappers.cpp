/*
 * Passes a theme's calls to the engine's schedule objects and relays their signals to QML
 * bindings. Dates go in through dateFromQml() and out through dateToQml(), and filters leave as
 * bitvector copies. The setters emit nothing themselves: a theme hears of a change when the engine
 * object signals it and a connection made in the wrapper's constructor passes it on. Schedule
 * items leave as pointers into the cache, for a list that copies them.
 */
#include "v1/qml_schedule_wrappers.h"

#include "appengine/date_time_format.h"
#include "models/event_details_model.h"
#include "models/schedule_edit_interface.h"
#include "models/schedule_view_item_cache.h"
#include "models/schedule_view_state.h"
#include "models/system_time_monitor.h"
#include "stream/bitvector.h"
#include "v1/schedule_values.h"

namespace Touch::V1 {

namespace {

// Converts between two bit set types of equal size by visiting the set bits only, which counts on
// a new bitvector starting clear. With bits 1 and 3 set of 4, find_first() gives 1, find_next(1)
// gives 3 and find_next(3) gives npos, which ends the loop. An empty filter gives npos at once.
QVariant filterToQml(const boost::dynamic_bitset<>& filter)
{
    bitvector set(filter.size());
    for (std::size_t bit = filter.find_first(); bit != boost::dynamic_bitset<>::npos; bit = filter.find_next(bit))
        set.set(bit);
    return QVariant::fromValue(set);
}

} // namespace

QmlDateTimeFormat::QmlDateTimeFormat(DateTimeFormat* format, QObject* parent)
    : QObject(parent), m_format(format)
{
    // The relayed signal carries no value; bindings read systemClockVisible() again, which asks
    // the engine object.
    connect(m_format, &DateTimeFormat::systemClockVisibilityChanged, this,
            [this] { emit systemClockVisibilityChanged(); });
}

bool QmlDateTimeFormat::systemClockVisible() const { return m_format->systemClockVisible(); }
// The formats are plain calls without a notify signal, so a change of format does not by itself
// re-evaluate a binding that uses them.
QString QmlDateTimeFormat::dateFormat() const { return m_format->dateFormat(); }
QString QmlDateTimeFormat::dateTimeFormat() const { return m_format->dateTimeFormat(); }
QString QmlDateTimeFormat::timeFormat() const { return m_format->timeFormat(); }
bool QmlDateTimeFormat::isTwelveHourClock() const { return m_format->twelveHourClock(); }

QmlSystemTimeMonitor::QmlSystemTimeMonitor(SystemTimeMonitor* monitor, QObject* parent)
    : QObject(parent), m_monitor(monitor)
{
    // Connected signal to signal: the engine's time goes out as the argument, and a binding to now
    // reads the monitor again.
    connect(monitor, &SystemTimeMonitor::systemTimeChanged, this, &QmlSystemTimeMonitor::systemTimeChanged);
}

QDateTime QmlSystemTimeMonitor::now() const
{
    return m_monitor->now();
}

QmlEventDetailsModel::QmlEventDetailsModel(EventDetailsModel* details, QObject* parent)
    : QIdentityProxyModel(parent), m_details(details)
{
    setSourceModel(m_details);
    // The proxy forwards row changes on its own, but validity is no part of the model interface
    // and needs this relay.
    connect(m_details, &EventDetailsModel::validDetailsChanged, this, &QmlEventDetailsModel::validDetailsChanged);
}

QHash<int, QByteArray> QmlEventDetailsModel::roleNames() const
{
    // Starts from the source's names; insert() replaces any name the source gave these two roles.
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(Scheduling::EventSummaryModel::LabelRole, QByteArrayLiteral("title"));
    names.insert(Scheduling::EventSummaryModel::TextRole, QByteArrayLiteral("description"));
    return names;
}

bool QmlEventDetailsModel::hasValidDetails() const { return m_details->isValid(); }
QString QmlEventDetailsModel::getEventName() const { return m_details->eventName(); }

QmlScheduleEditInterface::QmlScheduleEditInterface(ScheduleEditInterface* edits, QObject* parent)
    : QObject(parent), m_edits(edits)
{
}

// No edit state is kept here: whether a call fits the moment, such as commit() with no edit
// started, is left to the engine object.
void QmlScheduleEditInterface::startAddNewEvent() { m_edits->startAddNewEvent(); }
void QmlScheduleEditInterface::startEditSeries() { m_edits->startEditSeries(); }
void QmlScheduleEditInterface::startEditInstance() { m_edits->startEditInstance(); }
void QmlScheduleEditInterface::cancel() { m_edits->cancel(); }
void QmlScheduleEditInterface::commit() { m_edits->commit(); }
void QmlScheduleEditInterface::deleteSeries() { m_edits->deleteSeries(); }
void QmlScheduleEditInterface::deleteInstance() { m_edits->deleteInstance(); }

QmlScheduleViewState::QmlScheduleViewState(ScheduleViewState* state, QObject* parent)
    : QObject(parent), m_state(state)
{
    // A lambda is needed because the engine signals a QDate while the QML property and its signal
    // use QDateTime.
    connect(m_state, &ScheduleViewState::selectedDateChanged, this,
            [this](QDate date) { emit selectedDateChanged(dateToQml(date)); });
    // The range's ends are bound to in QML, so they announce each move of the range.
    connect(m_state, &ScheduleViewState::viewDateRangeChanged, this, [this](QDate start, QDate end) {
        // Both ends are announced even when only one has moved, so a binding to the other is
        // evaluated again with the same value.
        emit scheduleStartChanged(dateToQml(start));
        emit scheduleEndChanged(dateToQml(end));
    });
    // This one signal notifies for both visibleSpaces and visibleTagSets, so a change to either
    // filter makes bindings to both read again.
    connect(m_state, &ScheduleViewState::eventFiltersChanged, this, &QmlScheduleViewState::eventFiltersChanged);
    connect(m_state, &ScheduleViewState::instanceSelectionChanged, this, [this] { emit instanceSelectionChanged(); });
}

QDateTime QmlScheduleViewState::selectedDate() const { return dateToQml(m_state->selectedDate()); }
void QmlScheduleViewState::setSelectedDate(const QDateTime& date) { m_state->setSelectedDate(dateFromQml(date)); }
QDateTime QmlScheduleViewState::scheduleStart() const { return dateToQml(m_state->rangeStart()); }
QDateTime QmlScheduleViewState::scheduleEnd() const { return dateToQml(m_state->rangeEnd()); }
// Each read builds a new set, so altering the result leaves the filter as it was; changes go
// through setEventsForSpaceVisible().
QVariant QmlScheduleViewState::visibleSpaces() const { return filterToQml(m_state->spaceFilter()); }
QVariant QmlScheduleViewState::visibleTagSets() const { return filterToQml(m_state->tagSetFilter()); }
// The direction travels as a bare number: 0 for forward, 1 for the backward call below.
void QmlScheduleViewState::expandDateRangeForward() { m_state->expandDateRange(0); }
void QmlScheduleViewState::expandDateRangeBackward() { m_state->expandDateRange(1); }

void QmlScheduleViewState::setEventsForSpaceVisible(uint spaceId, bool visible)
{
    m_state->setSpaceVisible(spaceId, visible);
}

void QmlScheduleViewState::setEventsForTagSetVisible(uint tagSetId, bool visible)
{
    m_state->setTagSetVisible(tagSetId, visible);
}

void QmlScheduleViewState::selectInstance(int eventId, const QDateTime& date)
{
    // Event id and date together name an instance, since the events of a series share one id
    // across dates.
    m_state->selectInstance(eventId, dateFromQml(date));
}

void QmlScheduleViewState::clearSelection() { m_state->clearSelection(); }

QmlScheduleViewItemData::QmlScheduleViewItemData(ScheduleViewItemCache* cache, QObject* parent)
    : QObject(parent), m_cache(cache)
{
    // After this signal a theme has to call itemsForDate() again, and counts or subdivisions it
    // read earlier may be out of date too.
    connect(m_cache, &ScheduleViewItemCache::itemsChanged, this, &QmlScheduleViewItemData::itemsChanged);
}

int QmlScheduleViewItemData::itemCountForDate(const QDateTime& date) const
{
    return m_cache->itemCountForDate(dateFromQml(date));
}

QVariant QmlScheduleViewItemData::itemsForDate(const QDateTime& date) const
{
    std::vector<const ScheduleViewItem*> items;
    // The loop variable must stay a reference: &item is then the address of the element itself,
    // whereas a copy would leave each stored pointer dangling after its pass.
    for (const ScheduleViewItem& item : m_cache->itemsForDate(dateFromQml(date)))
        items.push_back(&item);
    return QVariant::fromValue(items);
}

int QmlScheduleViewItemData::subdivisionsAt(const QDateTime& date, int point) const
{
    return m_cache->subdivisionsAt(dateFromQml(date), point);
}

} // namespace Touch::V1
