#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QDate>
#include <QtCore/QTime>

#include "archive/archive_ids.h"
#include "archive/object_ptr.h"
#include "event/scheduling_types.h"
#include "stream/bitvector.h"

class AstroOrActualTimeTag;
class DayNightTagSet;
class OpeningTimesTagSet;
class SeasonTagSet;
class TagSet;
class TypeOfDayTagSet;
struct OpenPeriod;

namespace Scheduling {
class Extent;
}
namespace Zelvo {
class SchedulingEvent;
}

// A time of day that orders astronomical times among fixed ones. Astronomical times are
// placed at a nominal time of their event (sunrise 06:00, sunset 18:00, ...) plus their
// offset; at equal times the order puts dawns before fixed times and dusks after them.
struct ScheduleTime
{
    // A fixed time of day: order 0.
    explicit ScheduleTime(const QTime& time);
    // An astronomical time: the event's nominal time plus the offset, wrapping at
    // midnight, ranked by the event.
    ScheduleTime(Scheduling::AstroType type, int64_t offsetSeconds);

    // Earlier times first; at the same time the greater order first.
    bool operator<(const ScheduleTime& other) const;
    bool operator==(const ScheduleTime& other) const = default;

    QTime time;
    int8_t order = 0;
};

// Generates the scheduling events (array 52) that switch the tags of the tag sets whose
// tags follow a rule: day and night, the 24-hour rhythm, the type of day, the opening
// times and the seasons. Each tag (or open period) owns one event and keeps its id; a
// second build refreshes that event instead of adding another. Runs on the calling
// thread's open edit context, writing only through it. A short-lived local object.
class ScheduleBuilder
{
public:
    // The date from which every generated series starts: Saturday 1 January 2000, in a
    // leap year so that a season may start on 29 February.
    static const QDate REFERENCE_DATE;

    explicit ScheduleBuilder(Archive::DatabaseId databaseId);

    Archive::DatabaseId databaseId() const { return m_databaseId; }
    // The events this builder created.
    const bitvector& createdEvents() const { return m_createdEvents; }

    // The schedule of the set by its kind; kinds without a generated schedule are left.
    void buildTagSet(const TagSet& tagSet);
    // The same for the set as the open context sees it; a missing set is left.
    void rebuildTagSetSchedule(Archive::ObjectId tagSetId);

    void buildDayNight(const TagSet& tagSet);
    void buildTwentyFourHourRhythm(const TagSet& tagSet);
    void buildTypeOfDay(const TagSet& tagSet);
    void buildOpeningTimes(const TagSet& tagSet);
    void buildSeason(const TagSet& tagSet);

    // A default event added to array 52 under a new id.
    Archive::ObjectPtr<Zelvo::SchedulingEvent> createEvent();

    // The tag that follows the given one in the season set (by date) or in a set of
    // time tags (by ScheduleTime), wrapping round; -1 when the tag is not found.
    Archive::ObjectId nextSeasonTag(const TagSet& tagSet, Archive::ObjectId tagId) const;
    Archive::ObjectId nextTimeTag(const TagSet& tagSet, Archive::ObjectId tagId) const;

    // The start of the extent from a time tag, on the reference date.
    static void setStartFromTag(Scheduling::Extent& extent, const AstroOrActualTimeTag& tag);
    // The end of the extent from a time tag, after the extent's start; astronomical ends
    // are resolved at the project's site in the database.
    static void setEndFromTag(Archive::DatabaseId databaseId, const AstroOrActualTimeTag& tag,
                              Scheduling::Extent& extent);
    // Tells the usage index that the object uses the tag; only for the current database.
    void noteTagUse(Archive::ObjectId tagId, Archive::ObjectId objectId) const;
    // Places the event on the period in the reference week, weekly on its start day.
    static void setWeeklyPeriod(Zelvo::SchedulingEvent& event, const OpenPeriod& period);

    // The tags of a season set by date (equal dates in list order); tags whose day does
    // not exist in the month are left out.
    std::multimap<QDate, Archive::ObjectId> seasonDates(const TagSet& tagSet) const;
    // The time tags of the set by ScheduleTime; the first tag wins a tie.
    std::map<ScheduleTime, Archive::ObjectId> timeOrder(const TagSet& tagSet) const;

private:
    Archive::DatabaseId m_databaseId;
    bitvector m_createdEvents;
};
