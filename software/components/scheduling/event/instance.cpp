/*
 * Builds, measures and orders single occurrences, whose clock times are relabelled as UTC without
 * conversion.
 */
#include "event/instance.h"

#include <tuple>

namespace Scheduling {

Instance::Instance(int32_t eventId, const QDateTime& start, int64_t duration, const QDate& seriesDate)
    : eventId(eventId),
      seriesDate(seriesDate.isValid() ? seriesDate : start.date()),
      start(start.date(), start.time(), Qt::UTC),
      duration(duration)
{
}

int Instance::extraDays() const
{
    const QDateTime finish = end();
    // A 22:00 start lasting 7200 seconds ends at 00:00, so 1 day drops to 0.
    int days = int(start.date().daysTo(finish.date()));
    if (finish.time() == QTime(0, 0))
        --days;
    return days;
}

bool Instance::operator<(const Instance& other) const
{
    // As unsigned, an id of -1 sorts after all non-negative ids.
    return std::make_tuple(start, duration, uint32_t(eventId))
        < std::make_tuple(other.start, other.duration, uint32_t(other.eventId));
}

bool Instance::operator==(const Instance& other) const
{
    return eventId == other.eventId && seriesDate == other.seriesDate && start == other.start
        && duration == other.duration && isEventOccurrence == other.isEventOccurrence;
}

} // namespace Scheduling
