#pragma once

#include <QtCore/QDate>
#include <QtCore/QDateTime>

#include "archive/archive_ids.h"
#include "archive/object_ptr.h"

class AstronomicalEventCalculator;

namespace Scheduling {
class Extent;
}
namespace Zelvo {
class SchedulingEvent;
}

// The operations on the scheduled events of a project (array 52) that the schedule
// commands, the schedule builder and the calendar's wizards share. Those that change an
// event run inside the calling command's edit context on the current database, take the
// writable copy themselves and leave a missing event to the database's own error. The
// calculator that callers pass has its site set from the project, so that astronomical
// starts and ends resolve to the site's times.
namespace ZelvoOperations {

// A default event that belongs to no database yet: no start, a time-of-day start with no
// time, an automatic end, recurring once, forever, with nothing to activate.
Archive::ObjectPtr<Zelvo::SchedulingEvent> newSchedulingEvent();
// The same event added to array 52 of the database under the lowest free id, in the
// calling thread's open edit context; its writable handle.
Archive::ObjectPtr<Zelvo::SchedulingEvent> createSchedulingEvent(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

// The writable event; one the project no longer holds aborts the edit with the database's
// error.
Archive::ObjectPtr<Zelvo::SchedulingEvent> editSchedulingEvent(int32_t eventId);

// Moves the start of an extent to a new date and time of day, keeping its length: an end
// other than Auto becomes a Duration of the extent's current length (astronomical times
// resolved through the calculator), the start date changes without moving a stored end
// date, and an astronomical start becomes a plain time.
void moveExtentStart(Scheduling::Extent& extent, const QDateTime& newStart, AstronomicalEventCalculator& calculator);
// The start of an event that does not recur.
void moveEvent(Archive::ObjectId eventId, const QDateTime& newStart, AstronomicalEventCalculator& calculator);
// One occurrence of a recurring event, by the date its rule gives it: its per-date change
// (made from the series extent moved to that date when there is none) is moved; the
// series and its other occurrences stay.
void moveEventOccurrence(Archive::ObjectId eventId, const QDate& seriesDate, const QDateTime& newStart,
                         AstronomicalEventCalculator& calculator);

// Whether the series lists two occurrences, so that its first can go.
bool hasLaterInstance(const Zelvo::SchedulingEvent& event, AstronomicalEventCalculator& calculator);
// Removes the first occurrence of a recurring event: the series starts at the next
// occurrence (a stored end date moves by as many days) and a number of times counts one
// less.
// An event without a second occurrence is reported and left unchanged (false).
bool deleteFirstInstance(Zelvo::SchedulingEvent& event, AstronomicalEventCalculator& calculator);

// Whether the date is the one the rule gives an occurrence of the event, as the calendar
// names its instances; any date names the one occurrence of an event that does not recur.
bool isInstanceDate(const Zelvo::SchedulingEvent& event, const QDate& seriesDate,
                    AstronomicalEventCalculator& calculator);

} // namespace ZelvoOperations
