/*
 * Answers the summary model's questions from a shared EventDetails object and the display data
 * cache. Signals of the details drive it: a change of validity goes through setValid(), a change
 * of content announces all rows again. The event data is not copied into members, so each read
 * sees the present state, and without details the getters return empty or default values.
 */
#include "models/event_details_model.h"

#include "appengine/date_time_format.h"
#include "models/event_details.h"
#include "models/event_display_data_cache.h"

namespace Touch {

EventDetailsModel::EventDetailsModel(const EventDisplayDataCache* displayData, QObject* parent)
    : Scheduling::EventSummaryModel(parent), m_displayData(displayData)
{
}

EventDetailsModel::~EventDetailsModel()
{
    // Unlike clear(), this emits nothing, so no listener is called while the model is being
    // destroyed.
    detach();
}

void EventDetailsModel::announceAllRows()
{
    // With no rows, the last index would be index(-1), which is invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

void EventDetailsModel::detach()
{
    // Other holders may keep the details alive, and their signals would go on reaching this model
    // without the disconnect.
    if (m_details)
        disconnect(m_details.get(), nullptr, this, nullptr);
    m_details.reset();
}

void EventDetailsModel::setDetails(const std::shared_ptr<EventDetails>& details)
{
    if (details == m_details)
        return;
    detach();
    m_details = details;
    if (m_details) {
        connect(m_details.get(), &EventDetails::validityChanged, this, &EventDetailsModel::setValid);
        connect(m_details.get(), &EventDetails::detailsChanged, this, &EventDetailsModel::announceAllRows);
    }
    setValid(m_details && m_details->isComplete());
}

void EventDetailsModel::clear()
{
    // Validity is dropped first, so that listeners told of it can still reach the old details
    // through details().
    setValid(false);
    detach();
}

void EventDetailsModel::setValid(bool valid)
{
    if (valid == m_valid)
        return;
    // Stored before both announcements, because hasEvent() returns it to whoever reads on hearing
    // them.
    m_valid = valid;
    announceAllRows();
    emit validDetailsChanged(valid);
}

void EventDetailsModel::setDateTimeFormat(const DateTimeFormat& format)
{
    setDateFormat(format.dateFormat());
    setTimeFormat(format.timeFormat());
}

QString EventDetailsModel::eventName() const
{
    if (!m_details || !m_displayData)
        return {};
    return m_displayData->displayData(m_details->eventId()).name;
}

Scheduling::Extent EventDetailsModel::extent() const
{
    return m_details ? m_details->extent() : EventDetails::nullExtent();
}

Scheduling::RecurrenceRule EventDetailsModel::recurrenceRule() const
{
    return m_details ? m_details->recurrenceRule() : Scheduling::RecurrenceRule();
}

Scheduling::RecurrenceEnd EventDetailsModel::recurrenceEnd() const
{
    return m_details ? m_details->recurrenceEnd() : Scheduling::RecurrenceEnd();
}

QString EventDetailsModel::taskText() const
{
    if (!m_details || !m_displayData)
        return {};
    const auto [target, place] = m_displayData->names(m_details->eventId());
    return activationText(target, place);
}

QString EventDetailsModel::automaticEndText() const
{
    return tr("Ends automatically");
}

} // namespace Touch
