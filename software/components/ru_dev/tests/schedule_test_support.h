/*
 * Builds time extents and stored events for schedule tests, and turns a stored event back into one
 * line of text that a test can compare. Data goes in through addEvent, which commits, and comes
 * out through eventState, which looks the event up by the id addEvent returned. The text helpers
 * build on each other: eventState uses extentText for the base extent and for the exceptions, and
 * both use dateText.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QtCore/QDate>
#include <QtCore/QStringList>
#include <QtCore/QTime>

#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "event/extent.h"
#include "ru_dev/operations/schedule_operations.h"
#include "util/scheduling_event.h"

namespace schedule_test {

using Zelvo::SchedulingEvent;

// A time-of-day start on the date, ending after the seconds.
inline Scheduling::Extent extentAt(const QDate& date, const QTime& time, int64_t seconds)
{
    Scheduling::Extent extent;
    extent.setStartDateOnly(date);
    extent.setStartTime(time);
    extent.setDuration(seconds);
    return extent;
}

// A new event of array 52 set up by the caller, committed; its id.
inline Archive::ObjectId addEvent(const std::function<void(SchedulingEvent&)>& setUp)
{
    // The context is open before the event is created and is committed after setUp has run, so
    // setUp works on an object still being edited and the caller gets the id of a stored one.
    Archive::EditContext context;
    auto event = ZelvoOperations::createSchedulingEvent();
    setUp(*event);
    const Archive::ObjectId id = event->objectId();
    context.commit();
    return id;
}

inline QString dateText(const QDate& date)
{
    // An invalid date gives an empty string, so a recurrence end without a date leaves nothing
    // after the last space of the rule text.
    return date.toString(Qt::ISODate);
}

// Start, end type with what it keeps, on one line.
inline QString extentText(const Scheduling::Extent& extent)
{
    QString text = dateText(extent.getStartDate()) + QLatin1Char(' ');
    if (extent.startIsAstro())
        text += QStringLiteral("astro %1%+2s").arg(int(extent.getStartAstroTime().type)).arg(extent.getStartAstroTime().offset);
    else
        text += extent.getStartTime().toString(QStringLiteral("HH:mm"));
    // The end type picks the wording: a start at 08:30 with a duration of 600 reads "08:30 for
    // 600s". Auto leaves the switch and shares the last return.
    switch (extent.getEndType()) {
    case Scheduling::EventEndType::Duration:
        return text + QStringLiteral(" for %1s").arg(extent.getDuration());
    case Scheduling::EventEndType::DateAndTime:
        return text + QStringLiteral(" to %1 %2").arg(dateText(extent.getEndDate()), extent.getEndTime().toString(QStringLiteral("HH:mm")));
    case Scheduling::EventEndType::AstronomicalEvent:
        return text + QStringLiteral(" to %1 astro %2").arg(dateText(extent.getEndDate())).arg(int(extent.getEndAstroTime().type));
    case Scheduling::EventEndType::Auto:
        break;
    }
    return text + QStringLiteral(" auto");
}

// Everything an event stores, as committed; "none" when it does not exist.
inline std::string eventState(Archive::ObjectId id)
{
    const auto event = Archive::get<SchedulingEvent>(id);
    if (!event)
        return "none";
    QStringList row{extentText(event->baseExtent)};
    row << QStringLiteral("rule %1/%2 until %3 %4 %5")
               .arg(int(event->rule.type()))
               .arg(event->rule.frequency())
               .arg(int(event->recurrenceEnd.type()))
               .arg(event->recurrenceEnd.count())
               .arg(dateText(event->recurrenceEnd.date()));
    for (const Scheduling::DateRange& range : event->excludedRanges)
        row << QStringLiteral("except %1..%2").arg(dateText(range.from), dateText(range.to));
    for (const auto& [date, extent] : event->exceptions)
        row << QStringLiteral("on %1: %2").arg(dateText(date), extentText(extent));
    // The casts print an id with all 32 bits set as -1.
    row << QStringLiteral("target %1/%2").arg(int32_t(event->targetArrayId)).arg(int32_t(event->targetObjectId));
    return row.join(QStringLiteral("; ")).toStdString();
}

} // namespace schedule_test
