/*
 * Holds what the editors of one event have in common: taking over a new event, date and kind, and
 * reading the event afresh from the archive on each query, so that a deleted event gives nothing
 * or -1.
 */
#include "helpers/schedule/scheduled_event_editor.h"

#include "archive/typed_access.h"
#include "util/scheduling_event.h"

void ScheduledEventEditor::setEvent(Archive::ObjectId newEventId, uint8_t newKind, const QDate& newInstanceDate)
{
    // Compared before the members are overwritten; afterwards both tests would find equal values
    // and the editor would not reload for another event or date.
    const bool changed = newEventId != eventId || newInstanceDate != instanceDate;
    eventId = newEventId;
    instanceDate = newInstanceDate;
    const bool kindChanged = newKind != generatingKind;
    if (kindChanged)
        generatingKind = newKind;
    updateScope();
    if (kindChanged || changed) {
        resetRememberedValues();
        refresh(eventId);
    }
}

std::optional<Scheduling::Extent> ScheduledEventEditor::currentExtent() const
{
    const auto event = Archive::get<Zelvo::SchedulingEvent>(eventId);
    if (!event)
        return std::nullopt;
    if (!instanceDate.isValid())
        return event->baseExtent;
    return event->extentForDate(instanceDate);
}

int32_t ScheduledEventEditor::targetTagId() const
{
    const auto event = Archive::get<Zelvo::SchedulingEvent>(eventId);
    if (!event || event->targetArrayId != Zelvo::SchedulingEvent::TagArray)
        return -1;
    return int32_t(event->targetObjectId);
}
