#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <QtCore/QDate>
#include <QtCore/QMetaType>

#include "event/extent.h"
#include "event/recurrence_rule.h"
#include "event/scheduling_types.h"
#include "stations/touch_types.h"

// The records the schedule side of the touch engine exchanges with its host: what the host
// reports about events, and the edits the engine asks the host to make.
namespace Touch {

// Seconds since 1970-01-01T00:00 UTC.
using TimeSinceEpoch = int64_t;

// One occurrence of an event in a requested range.
struct EventInstanceData
{
    TimeSinceEpoch start = 0;
    int64_t duration = 0; // seconds
    EventId eventId = -1;

    bool operator==(const EventInstanceData&) const = default;
};
using EventInstanceDataContainer = std::vector<EventInstanceData>;

// An event as a whole.
struct EventSeriesDetails
{
    EventId eventId = -1;
    Scheduling::Extent extent;
    Scheduling::RecurrenceRule recurrenceRule;
    Scheduling::RecurrenceEnd recurrenceEnd;
    std::set<QDate> exceptionDates;

    bool operator==(const EventSeriesDetails&) const = default;
};

// One occurrence: the extent that applies to it on its date.
struct EventInstanceDetails
{
    EventId eventId = -1;
    Scheduling::Extent extent;
    QDate date;

    bool operator==(const EventInstanceDetails&) const = default;
};

// A new event: only its extent is chosen on the panel; the rest keeps its defaults.
struct NewEventRequest
{
    int32_t reserved = 0;
    EventId eventId = -1;
    Scheduling::Extent extent;
    Scheduling::RecurrenceRule recurrenceRule;
    Scheduling::RecurrenceEnd recurrenceEnd;
    std::set<QDate> exceptionDates;

    bool operator==(const NewEventRequest&) const = default;
};

// A change of a whole series; the edit flags say which parts of it changed.
struct EventSeriesEditRequest
{
    EventId eventId = -1;
    uint32_t editFlags = 0;
    int32_t reserved = 0;
    int32_t reservedId = -1;
    Scheduling::Extent extent;
    Scheduling::RecurrenceRule recurrenceRule;
    Scheduling::RecurrenceEnd recurrenceEnd;
    std::set<QDate> firstDates;
    std::set<QDate> secondDates;

    bool operator==(const EventSeriesEditRequest&) const = default;
};

// A change of one occurrence, named by its date.
struct EventInstanceEditRequest
{
    EventId eventId = -1;
    QDate date;
    uint32_t editFlags = 0;
    Scheduling::Extent extent;

    bool operator==(const EventInstanceEditRequest&) const = default;
};

} // namespace Touch

Q_DECLARE_METATYPE(Touch::EventInstanceData)
Q_DECLARE_METATYPE(Touch::EventInstanceDataContainer)
Q_DECLARE_METATYPE(Touch::EventSeriesDetails)
Q_DECLARE_METATYPE(Touch::EventInstanceDetails)
