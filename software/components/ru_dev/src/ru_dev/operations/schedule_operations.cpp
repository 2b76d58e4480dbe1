/*
 * Moves scheduled events and drops or looks up their occurrences, using the dates the event itself
 * works out with the calculator. Both moves open the writable event and end in the same extent
 * step; they differ only in the extent they hand it, the base one or the exception for one date.
 * Asking for a later instance and deleting the first both request two occurrences, so a caller can
 * put the question before the deletion.
 */
#include "ru_dev/operations/schedule_operations.h"

#include <vector>

#include "archive/typed_access.h"
#include "event/extent.h"
#include "os/failed_check.h"
#include "ru_dev/operations/existing_objects.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"

namespace ZelvoOperations {

Archive::ObjectPtr<Zelvo::SchedulingEvent> editSchedulingEvent(int32_t eventId)
{
    return PellixOperations::editExisting<Zelvo::SchedulingEvent>(uint32_t(eventId));
}


Archive::ObjectPtr<Zelvo::SchedulingEvent> newSchedulingEvent()
{
    return Archive::ObjectPtr<Zelvo::SchedulingEvent>::fromNewObject(new Zelvo::SchedulingEvent());
}

Archive::ObjectPtr<Zelvo::SchedulingEvent> createSchedulingEvent(Archive::DatabaseId databaseId)
{
    auto event = newSchedulingEvent();
    Archive::ObjectId eventId = Archive::INVALID_OBJECT;
    Archive::add(Zelvo::SchedulingEvent::ARRAY_ID, eventId, event, databaseId);
    return event;
}

void moveExtentStart(Scheduling::Extent& extent, const QDateTime& newStart, AstronomicalEventCalculator& calculator)
{
    // The length must be measured before the start changes: for 10:00 to 12:00 moved to 15:00 it
    // stores two hours, where a later measurement would start from 15:00. An Auto end is left as
    // it is.
    if (extent.getEndType() != Scheduling::EventEndType::Auto)
        extent.setDuration(Scheduling::EventSeries::extentDuration(extent, calculator));
    extent.setStartDateOnly(newStart.date());
    extent.setStartTime(newStart.time());
}

void moveEvent(Archive::ObjectId eventId, const QDateTime& newStart, AstronomicalEventCalculator& calculator)
{
    auto event = PellixOperations::editExisting<Zelvo::SchedulingEvent>(eventId);
    moveExtentStart(event->baseExtent, newStart, calculator);
}

void moveEventOccurrence(Archive::ObjectId eventId, const QDate& seriesDate, const QDateTime& newStart,
                         AstronomicalEventCalculator& calculator)
{
    auto event = PellixOperations::editExisting<Zelvo::SchedulingEvent>(eventId);
    moveExtentStart(event->exceptionFor(seriesDate), newStart, calculator);
}

bool hasLaterInstance(const Zelvo::SchedulingEvent& event, AstronomicalEventCalculator& calculator)
{
    return event.occurrences(2, calculator).size() == 2;
}

bool deleteFirstInstance(Zelvo::SchedulingEvent& event, AstronomicalEventCalculator& calculator)
{
    const std::vector<QDate> instances = event.occurrences(2, calculator);
    if (instances.size() != 2) {
        // The commands check this before they run; an edit that gets here anyway changes
        // nothing rather than stopping the program.
        ::reportError("Assert: 'instances.size() == 2' is FALSE", __LINE__, __FILE__);
        return false;
    }
    const QDate start = event.baseExtent.getStartDate();
    // A daily series from 3 May lists 3 and 4 May; the first equals the start, so 4 May becomes
    // the new start.
    const QDate newStart = instances[0] != start ? instances[0] : instances[1];
    // A stored end date moves along: the first occurrence keeps its length, where an end
    // left on the old first day would come before the new start and the series would
    // resolve to nothing.
    event.baseExtent.setStartDate(newStart);
    // The count runs from the start, so five times less the first must become four; left at five,
    // the series would gain an occurrence at its end.
    if (event.recurrenceEnd.type() == Scheduling::RecurrenceEndType::NumberOfTimes)
        event.recurrenceEnd.setCount(event.recurrenceEnd.count() - 1);
    return true;
}

bool isInstanceDate(const Zelvo::SchedulingEvent& event, const QDate& seriesDate,
                    AstronomicalEventCalculator& calculator)
{
    if (!event.rule.isRecurring())
        return true;
    if (!seriesDate.isValid())
        return false;
    if (seriesDate == event.firstDate() || event.hasException(seriesDate))
        return true;
    // Only a date that is neither the first nor an exception reaches the rule, and the query
    // covers one day instead of the whole series.
    return !event.occurrenceDates(seriesDate, seriesDate.addDays(1), -1, calculator).empty();
}

} // namespace ZelvoOperations
