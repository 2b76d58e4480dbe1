#pragma once

#include <cstdint>

#include <QtCore/QTime>

// The edits of the weekly open periods of an opening-times tag set. A period is named by
// the id of the scheduling event (array 52) that the schedule builder made for it. Each
// runs inside the caller's open edit context on the current database and never commits;
// archive errors pass to the caller. Days are weekdays 0 Sunday to 6 Saturday.
namespace ZelvoOperations {

// Appends a period without an event; the caller rebuilds the set's schedule, which makes
// the event.
void addOpenPeriod(uint8_t startDay, const QTime& startTime, uint8_t endDay, const QTime& endTime, int32_t tagSetId);
// Removes the period with its scheduling event and takes the event's id off the set's
// "Open" tag. The other periods' events are left as they are, and nothing is rebuilt. A
// set without that period is left unchanged, and so is the event of that id, which then
// belongs to something else.
void deleteOpenPeriod(int32_t periodId, int32_t tagSetId);
// Starts the period at the day and time, keeping its length, and rebuilds the schedule.
void moveOpenPeriod(int32_t periodId, uint8_t day, const QTime& time, int32_t tagSetId);
// Stores the period's start or end and rebuilds the schedule; an end on an earlier
// weekday than the start spans the week's boundary.
void setOpenPeriodStart(int32_t periodId, uint8_t day, const QTime& time, int32_t tagSetId);
void setOpenPeriodEnd(int32_t periodId, uint8_t day, const QTime& time, int32_t tagSetId);

// Whether the committed project holds an opening-times tag set of that id with that
// period: what a command checks before it edits the period.
bool hasOpenPeriod(int32_t periodId, int32_t tagSetId);

} // namespace ZelvoOperations
