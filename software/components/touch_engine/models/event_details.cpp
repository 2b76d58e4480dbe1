/*
 * Keeps a small store of event details and one shared view object that points into it. Incoming
 * series and instances are checked, then replace the entry with the same key or join at the back,
 * where a full list first gives up its oldest entry not on show. A lookup turns the shared object
 * to the entry it finds, or resets it on a miss, and returns the same shared pointer either way.
 * Because the view holds raw pointers, a shown entry keeps its address when replaced, and the view
 * is reset before that entry is removed.
 */
#include "models/event_details.h"

#include <algorithm>

namespace Touch {

// One static object stands for "no extent" and is recognised by its address, so another null
// extent passed to setExtent() would count as a real one.
const Scheduling::Extent& EventDetails::nullExtent()
{
    static const Scheduling::Extent extent;
    return extent;
}

const EventSeriesDetails& EventDetails::defaultSeries()
{
    static const EventSeriesDetails series;
    return series;
}

void EventDetails::setExtent(const Scheduling::Extent* extent)
{
    if (!extent)
        extent = &nullExtent();
    // Addresses are compared, not contents: new data in the same entry goes unnoticed here and has
    // to be reported through announceContentChanged().
    if (extent == m_extent)
        return;
    m_extent = extent;
    emit detailsChanged();
}

void EventDetails::setSeries(const EventSeriesDetails* series)
{
    if (!series)
        series = &defaultSeries();
    if (series == m_series)
        return;
    m_series = series;
    emit detailsChanged();
}

void EventDetails::reset()
{
    // Taken before the fields are cleared, because isComplete() is false afterwards and the loss
    // could no longer be noticed.
    const bool wasComplete = isComplete();
    m_eventId = -1;
    m_extent = &nullExtent();
    m_series = &defaultSeries();
    m_instanceDate = QDate();
    if (wasComplete)
        emit validityChanged(false);
}

EventDetailsCache::EventDetailsCache() : m_details(std::make_shared<EventDetails>()) {}

EventDetailsCache::~EventDetailsCache()
{
    // The details may outlive the cache through other holders; never leave them pointing
    // into freed entries.
    m_details->reset();
}

EventSeriesDetails* EventDetailsCache::findSeries(EventId eventId)
{
    const auto it = std::find_if(m_series.begin(), m_series.end(),
                                 [eventId](const EventSeriesDetails& held) { return held.eventId == eventId; });
    return it == m_series.end() ? nullptr : &*it;
}

void EventDetailsCache::addSeriesDetails(const EventSeriesDetails& details)
{
    // The id -1 marks empty details, so an entry stored under it could not be told from "nothing
    // shown".
    if (details.eventId == -1 || details.extent.isNull() || !details.recurrenceRule.isValid())
        return;
    const auto held = std::find_if(m_series.begin(), m_series.end(),
                                   [&](const EventSeriesDetails& entry) { return entry.eventId == details.eventId; });
    if (held != m_series.end()) {
        // Replaced in place (the node keeps its address) and counted as the newest.
        const bool shown = m_details->pointsInto(*held);
        *held = details;
        // Splicing relinks the node without copying it, so pointers into it stay valid. The back
        // of the list is the newest end.
        m_series.splice(m_series.end(), m_series, held);
        if (shown)
            m_details->announceContentChanged();
        return;
    }
    if (m_series.size() >= seriesLimit) {
        // The search starts at the oldest entry: with series 1 to 5 held and 1 on show, a sixth
        // drops 2 and leaves 1, 3, 4, 5, 6.
        const auto victim = std::find_if(m_series.begin(), m_series.end(),
                                         [&](const EventSeriesDetails& entry) { return !m_details->pointsInto(entry); });
        if (victim != m_series.end())
            m_series.erase(victim);
    }
    m_series.push_back(details);
}

void EventDetailsCache::addInstanceDetails(const EventInstanceDetails& details)
{
    if (details.eventId == -1 || details.extent.isNull())
        return;
    const QDate start = details.extent.getStartDate();
    // An instance is matched by its event and the start date of its extent; its separate date
    // field plays no part.
    const auto held = std::find_if(m_instances.begin(), m_instances.end(), [&](const EventInstanceDetails& entry) {
        return entry.eventId == details.eventId && entry.extent.getStartDate() == start;
    });
    if (held != m_instances.end()) {
        const bool shown = m_details->pointsInto(held->extent);
        *held = details;
        m_instances.splice(m_instances.end(), m_instances, held);
        if (shown) {
            // The shared details hold the date as a copy, unlike the extent they point to, so it
            // is renewed by hand before listeners are told.
            m_details->setInstanceDate(held->date);
            m_details->announceContentChanged();
        }
        return;
    }
    if (m_instances.size() >= instanceLimit) {
        const auto victim = std::find_if(m_instances.begin(), m_instances.end(), [&](const EventInstanceDetails& entry) {
            return !m_details->pointsInto(entry.extent);
        });
        if (victim != m_instances.end())
            m_instances.erase(victim);
    }
    m_instances.push_back(details);
}

const std::shared_ptr<EventDetails>& EventDetailsCache::instanceDetails(EventId eventId, const QDate& date)
{
    EventDetails& shown = *m_details;
    // When this instance is already on show, nothing is set and no signal goes out.
    if (shown.hasInstance() && shown.eventId() == eventId && shown.extent().getStartDate() == date)
        return m_details;
    const auto entry = std::find_if(m_instances.begin(), m_instances.end(), [&](const EventInstanceDetails& held) {
        return held.eventId == eventId && held.extent.getStartDate() == date;
    });
    if (entry == m_instances.end()) {
        shown.reset();
        return m_details;
    }
    // The id goes first, since setExtent() may emit detailsChanged and a listener that reads at
    // once should find the id of the new event.
    shown.setEventId(eventId);
    shown.setExtent(&entry->extent);
    shown.setInstanceDate(entry->date);
    // Without a cached series this passes null, which selects the default series part. The details
    // still count as complete, as that takes only an id and an extent.
    shown.setSeries(findSeries(eventId));
    return m_details;
}

const std::shared_ptr<EventDetails>& EventDetailsCache::seriesDetails(EventId eventId)
{
    EventDetails& shown = *m_details;
    if (!shown.hasInstance() && shown.eventId() == eventId)
        return m_details;
    EventSeriesDetails* series = findSeries(eventId);
    if (!series) {
        shown.reset();
        return m_details;
    }
    shown.setEventId(eventId);
    shown.setExtent(&series->extent);
    shown.setSeries(series);
    // The details now show the series, not one of its instances; a date kept from an
    // instance would make a series edit an edit of that instance.
    shown.setInstanceDate(QDate());
    return m_details;
}

void EventDetailsCache::invalidate(EventId eventId)
{
    // Neither add method stores an entry under -1, so there is nothing to drop.
    if (eventId == -1)
        return;
    // Comparing the id is enough, because both lookups set it together with the pointers into the
    // entries.
    if (m_details->eventId() == eventId)
        m_details->reset();
    m_series.remove_if([eventId](const EventSeriesDetails& held) { return held.eventId == eventId; });
    m_instances.remove_if([eventId](const EventInstanceDetails& held) { return held.eventId == eventId; });
}

void EventDetailsCache::clear()
{
    m_details->reset();
    m_series.clear();
    m_instances.clear();
}

} // namespace Touch
