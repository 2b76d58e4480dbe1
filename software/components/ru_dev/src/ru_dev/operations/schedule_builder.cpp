/*
 * Turns the tags of a tag set into recurring scheduling events. buildTagSet picks a builder by the
 * set's type; the builder refreshes the event whose id a tag or opening period already stores, and
 * where none is stored it creates one and writes the id back, so that the next run finds it.
 * Created events are recorded in m_createdEvents and, for the current database, in the usage
 * index. Extents are anchored at or near a fixed reference date, and the recurrence rule repeats
 * them from there. Separate lookups order the tags of a set and find the one that follows a given
 * tag, wrapping at the end.
 */
#include "ru_dev/operations/schedule_builder.h"

#include <array>
#include <iterator>
#include <vector>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "event/extent.h"
#include "event/recurrence_rule.h"
#include "ru_dev/operations/schedule_operations.h"
#include "tags/open_period.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"
#include "util/astronomical_event_calculator.h"
#include "util/event_series.h"
#include "util/scheduling_event.h"

namespace schedule_builder_detail {

// The capacities of the scheduling-event and tag arrays, which size the id sets.
constexpr std::size_t EVENT_CAPACITY = 1000;
constexpr std::size_t TAG_CAPACITY = 800;
constexpr int64_t SECONDS_PER_DAY = 86400;

// A fixed clock time for an astronomical moment, so that such tags can be sorted among clock times
// without a location or a calculation. It serves ordering only; the events themselves get the real
// astronomical time.
struct NominalTime
{
    int hour;
    int minute;
    // Breaks ties between equal times: the higher value sorts first, and a plain clock time has 0.
    int8_t order;
};

// By AstroType: nautical dawn, civil dawn, sunrise, sunset, civil dusk, nautical dusk.
constexpr std::array<NominalTime, 6> kNominalTimes{{
    {5, 0, 3},
    {5, 30, 2},
    {6, 0, 1},
    {18, 0, -1},
    {18, 30, -2},
    {19, 0, -3},
}};
// Used for a type outside the table. It counts as midnight, and its order is the lowest an int8_t
// can hold, so it sorts behind other entries at the same time.
constexpr NominalTime kUnknownAstroTime{0, 0, -128};

// The tag's offset is multiplied by 60 to give seconds: -30 becomes -1800. Widening it first keeps
// the product out of int range limits.
Scheduling::AstroTime astroTimeOf(const AstroOrActualTimeTag& tag)
{
    return Scheduling::AstroTime{Scheduling::astroTypeFromAstronomicalEvent(tag.astronomicalEvent),
                                 int64_t(tag.astroOffset()) * 60};
}

ScheduleTime scheduleTimeOf(const AstroOrActualTimeTag& tag)
{
    if (tag.isAstro()) {
        const Scheduling::AstroTime astro = astroTimeOf(tag);
        return ScheduleTime(astro.type, astro.offset);
    }
    return ScheduleTime(tag.actualTime());
}

// Answers a null handle for INVALID_OBJECT without a lookup, so callers can pass an empty tag slot
// directly and test only the result.
template <class T>
Archive::ConstObjectPtr<T> currentOf(Archive::ObjectId id, Archive::DatabaseId databaseId)
{
    if (id == Archive::INVALID_OBJECT)
        return {};
    return Archive::getCurrent<T>(id, databaseId);
}

// The writable event that a tag or a period keeps; null when it keeps none or the event
// has gone (the builder then makes a new one).
Archive::ObjectPtr<Zelvo::SchedulingEvent> storedEvent(uint32_t eventId, Archive::DatabaseId databaseId)
{
    if (eventId == Archive::INVALID_OBJECT)
        return {};
    return Archive::edit<Zelvo::SchedulingEvent>(eventId, databaseId);
}

// The tag keeps the id of the event generated for it.
template <class T>
void storeEventId(Archive::ObjectId tagId, Archive::ObjectId eventId, Archive::DatabaseId databaseId)
{
    if (auto tag = Archive::edit<T>(tagId, databaseId))
        tag->scheduleEventId = eventId;
}

// An event needs both values to find its tag, since the object id alone does not say which array
// it belongs to. Refreshes of existing events rewrite only the object id.
void targetTag(Zelvo::SchedulingEvent& event, Archive::ObjectId tagId)
{
    event.targetArrayId = Zelvo::SchedulingEvent::TagArray;
    event.targetObjectId = tagId;
}

Scheduling::RecurrenceRule dailyRule()
{
    Scheduling::RecurrenceRule rule;
    rule.setType(Scheduling::RecurrenceType::Daily);
    rule.setFrequency(1);
    return rule;
}

Scheduling::RecurrenceRule weeklyRule(Scheduling::DayFlags days)
{
    Scheduling::RecurrenceRule rule;
    rule.setWeeklyDays(days);
    return rule;
}

// The day 7 ends the walk, so a tag whose first day is already 7 gives no flags at all.
Scheduling::DayFlags dayFlagsOf(const DaysOfWeekTag& tag)
{
    Scheduling::DayFlags flags = 0;
    for (int day = tag.firstDay(); day != 7; day = tag.nextDay(day))
        flags |= weekdayToDayFlags(day);
    return flags;
}

// Stops at the first empty slot, so a tag stored behind a gap is not seen: slots 12, 15, empty, 18
// give 12 and 15. The ids are copied, which lets the builders edit tags while they loop over the
// result.
std::vector<Archive::ObjectId> tagsOf(const TagSet& tagSet)
{
    std::vector<Archive::ObjectId> tags;
    for (int index = 0; tagSet.tagAt(index) != Archive::INVALID_OBJECT; ++index)
        tags.push_back(tagSet.tagAt(index));
    return tags;
}

} // namespace schedule_builder_detail

// --- ScheduleTime ---------------------------------------------------------------------

ScheduleTime::ScheduleTime(const QTime& time) : time(time), order(0) {}

// The unsigned cast turns a negative type into a huge index, so it also falls back to the unknown
// entry. The offset is reduced to less than a day, and QTime wraps at midnight: sunset plus 7
// hours is 18:00 plus 25200 seconds, which gives 01:00 and sorts at the start of the day.
ScheduleTime::ScheduleTime(Scheduling::AstroType type, int64_t offsetSeconds)
{
    using namespace schedule_builder_detail;
    const NominalTime nominal = unsigned(type) < kNominalTimes.size() ? kNominalTimes[unsigned(type)]
                                                                      : kUnknownAstroTime;
    time = QTime(nominal.hour, nominal.minute).addSecs(int(offsetSeconds % SECONDS_PER_DAY));
    order = nominal.order;
}

// At 06:00 sunrise (order 1) comes before a clock time (order 0), and at 18:00 a clock time comes
// before sunset (order -1). Two values with equal time and order count as the same map key.
bool ScheduleTime::operator<(const ScheduleTime& other) const
{
    if (time != other.time)
        return time < other.time;
    return order > other.order;
}

// --- ScheduleBuilder ------------------------------------------------------------------

const QDate ScheduleBuilder::REFERENCE_DATE(2000, 1, 1);

ScheduleBuilder::ScheduleBuilder(Archive::DatabaseId databaseId)
    : m_databaseId(databaseId), m_createdEvents(schedule_builder_detail::EVENT_CAPACITY)
{
}

// Set types without a builder are left untouched.
void ScheduleBuilder::buildTagSet(const TagSet& tagSet)
{
    switch (tagSet.type()) {
    case TagSet::Type::DayNight:
        buildDayNight(tagSet);
        break;
    case TagSet::Type::TwentyFourHourRhythm:
        buildTwentyFourHourRhythm(tagSet);
        break;
    case TagSet::Type::TypeOfDay:
        buildTypeOfDay(tagSet);
        break;
    case TagSet::Type::OpeningTimes:
        buildOpeningTimes(tagSet);
        break;
    case TagSet::Type::Season:
        buildSeason(tagSet);
        break;
    default:
        break;
    }
}

// Reads the set's current version by id and does nothing if it is missing.
void ScheduleBuilder::rebuildTagSetSchedule(Archive::ObjectId tagSetId)
{
    if (const auto tagSet = schedule_builder_detail::currentOf<TagSet>(tagSetId, m_databaseId))
        buildTagSet(*tagSet);
}

// The builders create events only through this method, so m_createdEvents holds each one they
// made. The set grows when an id reaches its size: id 1000 makes it 1001 bits.
Archive::ObjectPtr<Zelvo::SchedulingEvent> ScheduleBuilder::createEvent()
{
    auto event = ZelvoOperations::createSchedulingEvent(m_databaseId);
    const Archive::ObjectId eventId = event->objectId();
    if (eventId >= m_createdEvents.size())
        m_createdEvents.resize(std::size_t(eventId) + 1);
    m_createdEvents.set(eventId);
    return event;
}

// One event covers the whole period from the tag in slot 1 to the tag in slot 0. Its id is kept on
// the start tag alone, and if either tag is missing nothing changes.
void ScheduleBuilder::buildDayNight(const TagSet& tagSet)
{
    using namespace schedule_builder_detail;
    const Archive::ObjectId startId = tagSet.tagAt(1);
    const auto startTag = currentOf<AstroOrActualTimeTag>(startId, m_databaseId);
    const auto endTag = currentOf<AstroOrActualTimeTag>(tagSet.tagAt(0), m_databaseId);
    if (!startTag || !endTag)
        return;
    // A refresh rewrites the target and the times but leaves the rule and the recurrence end as
    // stored.
    if (auto event = storedEvent(startTag->scheduleEventId, m_databaseId)) {
        event->targetObjectId = startId;
        setStartFromTag(event->baseExtent, *startTag);
        // The start must be set first, because setEndFromTag reads the start date and time back
        // from the extent.
        setEndFromTag(m_databaseId, *endTag, event->baseExtent);
        return;
    }
    auto event = createEvent();
    targetTag(*event, startId);
    setStartFromTag(event->baseExtent, *startTag);
    setEndFromTag(m_databaseId, *endTag, event->baseExtent);
    event->rule = dailyRule();
    event->recurrenceEnd.setForever();
    storeEventId<AstroOrActualTimeTag>(startId, event->objectId(), m_databaseId);
    noteTagUse(startId, event->objectId());
}

// Gives each tag its own daily event. Only the start is computed; the end is of type Auto, so no
// neighbouring tag has to be looked up here.
void ScheduleBuilder::buildTwentyFourHourRhythm(const TagSet& tagSet)
{
    using namespace schedule_builder_detail;
    for (Archive::ObjectId tagId : tagsOf(tagSet)) {
        const auto tag = currentOf<AstroOrActualTimeTag>(tagId, m_databaseId);
        if (!tag)
            continue;
        auto event = storedEvent(tag->scheduleEventId, m_databaseId);
        // Noted before createEvent fills the handle, since afterwards both cases look the same.
        const bool created = !event;
        if (created) {
            event = createEvent();
            targetTag(*event, tagId);
        } else {
            event->targetObjectId = tagId;
        }
        setStartFromTag(event->baseExtent, *tag);
        event->baseExtent.setEndTypeOnly(Scheduling::EventEndType::Auto);
        // The remaining steps are for new events; an existing one keeps its rule, recurrence end
        // and tag link.
        if (!created)
            continue;
        event->rule = dailyRule();
        event->recurrenceEnd.setForever();
        storeEventId<AstroOrActualTimeTag>(tagId, event->objectId(), m_databaseId);
        noteTagUse(tagId, event->objectId());
    }
}

void ScheduleBuilder::buildTypeOfDay(const TagSet& tagSet)
{
    using namespace schedule_builder_detail;
    const auto* typeOfDay = dynamic_cast<const TypeOfDayTagSet*>(&tagSet);
    // The type value and the class are checked separately; a set of another class is skipped.
    if (!typeOfDay)
        return;
    const QTime updateTime = typeOfDay->updateTime;
    for (Archive::ObjectId tagId : tagsOf(tagSet)) {
        const auto tag = currentOf<DaysOfWeekTag>(tagId, m_databaseId);
        if (!tag)
            continue;
        const Scheduling::RecurrenceRule rule = weeklyRule(dayFlagsOf(*tag));
        if (auto event = storedEvent(tag->scheduleEventId, m_databaseId)) {
            // A refresh keeps what the user may have set beside the rule's own fields.
            event->targetObjectId = tagId;
            if (!(event->rule == rule))
                event->rule = rule;
            if (event->baseExtent.getStartTime() != updateTime)
                event->baseExtent.setStartTime(updateTime);
            continue;
        }
        auto event = createEvent();
        targetTag(*event, tagId);
        event->baseExtent.setStartDate(REFERENCE_DATE);
        event->baseExtent.setStartTime(updateTime);
        // The event runs for a full day from the update time: with 04:00 it lasts until 04:00 the
        // next day.
        event->baseExtent.setDuration(SECONDS_PER_DAY);
        event->rule = rule;
        event->recurrenceEnd.setForever();
        storeEventId<DaysOfWeekTag>(tagId, event->objectId(), m_databaseId);
        noteTagUse(tagId, event->objectId());
    }
}

// Each opening period has its own weekly event, and all new ones target the tag in slot 1, which
// collects their ids in a list. Without that tag nothing is built.
void ScheduleBuilder::buildOpeningTimes(const TagSet& tagSet)
{
    using namespace schedule_builder_detail;
    const auto* openingTimes = dynamic_cast<const OpeningTimesTagSet*>(&tagSet);
    if (!openingTimes)
        return;
    const Archive::ObjectId setId = tagSet.objectId();
    const Archive::ObjectId openId = tagSet.tagAt(1);
    if (!currentOf<ComplexScheduleTag>(openId, m_databaseId))
        return;
    // The loop runs over a copy because its body writes event ids into the periods of the stored
    // set.
    const std::vector<OpenPeriod> periods = openingTimes->periods;
    for (const OpenPeriod& period : periods) {
        if (period.eventId != OpenPeriod::NO_EVENT) {
            if (auto event = storedEvent(period.eventId, m_databaseId))
                setWeeklyPeriod(*event, period);
            continue;
        }
        auto event = createEvent();
        const Archive::ObjectId eventId = event->objectId();
        setWeeklyPeriod(*event, period);
        targetTag(*event, openId);
        event->recurrenceEnd.setForever();
        if (auto open = Archive::edit<ComplexScheduleTag>(openId, m_databaseId))
            open->scheduleEventIds.push_back(eventId);
        if (auto set = Archive::edit<OpeningTimesTagSet>(setId, m_databaseId)) {
            // Periods are handled in order and each new id goes to the first period still without
            // one, so ids and periods match as long as the stored set has the same order as the
            // copy. With periods holding 7, none, none, the first new id lands on the second
            // period and the next on the third.
            for (OpenPeriod& stored : set->periods) {
                if (stored.eventId == OpenPeriod::NO_EVENT) {
                    stored.eventId = eventId;
                    break;
                }
            }
        }
        noteTagUse(openId, eventId);
    }
}

// Each season lasts from its own date to the next one in date order, starting and ending at the
// update time so that one season begins as the previous one ends.
void ScheduleBuilder::buildSeason(const TagSet& tagSet)
{
    using namespace schedule_builder_detail;
    const auto* season = dynamic_cast<const SeasonTagSet*>(&tagSet);
    if (!season)
        return;
    const QTime updateTime = season->updateTime;
    const std::multimap<QDate, Archive::ObjectId> dates = seasonDates(tagSet);
    for (auto entry = dates.begin(); entry != dates.end(); ++entry) {
        const auto following = std::next(entry);
        // The last season runs to the first date a year later: with 1 March, 1 June and 1
        // December, the December season ends on 1 March 2001. A sole season ends on its own date a
        // year on.
        const QDate next = following != dates.end() ? following->first : dates.begin()->first.addYears(1);
        const Archive::ObjectId tagId = entry->second;
        const auto tag = currentOf<AnnualEventTag>(tagId, m_databaseId);
        if (auto event = storedEvent(tag->scheduleEventId, m_databaseId)) {
            event->targetObjectId = tagId;
            event->baseExtent.setStartDate(entry->first);
            event->baseExtent.setEndDate(next);
            // Start and end time are rewritten together so that they stay equal.
            if (event->baseExtent.getStartTime() != updateTime) {
                event->baseExtent.setStartTime(updateTime);
                event->baseExtent.setEndTime(updateTime);
            }
            continue;
        }
        auto event = createEvent();
        targetTag(*event, tagId);
        event->baseExtent.setStartDate(entry->first);
        event->baseExtent.setStartTime(updateTime);
        event->baseExtent.setEndDate(next);
        event->baseExtent.setEndTime(updateTime);
        event->rule.setType(Scheduling::RecurrenceType::Yearly);
        event->recurrenceEnd.setForever();
        storeEventId<AnnualEventTag>(tagId, event->objectId(), m_databaseId);
        noteTagUse(tagId, event->objectId());
    }
}

// Sorts the season tags by their date in the reference year. Unreadable tags are left out, and a
// multimap keeps tags that share a date.
std::multimap<QDate, Archive::ObjectId> ScheduleBuilder::seasonDates(const TagSet& tagSet) const
{
    using namespace schedule_builder_detail;
    std::multimap<QDate, Archive::ObjectId> dates;
    for (Archive::ObjectId tagId : tagsOf(tagSet)) {
        const auto tag = currentOf<AnnualEventTag>(tagId, m_databaseId);
        if (!tag)
            continue;
        // The stored month counts from 0, so 2 means March. The reference year 2000 is a leap
        // year, so 29 February is accepted.
        const QDate date(REFERENCE_DATE.year(), tag->month() + 1, tag->day);
        // A day the month does not have (31 April) would make an event without a date.
        if (date.isValid())
            dates.emplace(date, tagId);
    }
    return dates;
}

// Sorts the tags by time of day; when two have the same key, emplace keeps the first one in slot
// order.
std::map<ScheduleTime, Archive::ObjectId> ScheduleBuilder::timeOrder(const TagSet& tagSet) const
{
    using namespace schedule_builder_detail;
    std::map<ScheduleTime, Archive::ObjectId> order;
    for (Archive::ObjectId tagId : tagsOf(tagSet)) {
        if (const auto tag = currentOf<AstroOrActualTimeTag>(tagId, m_databaseId))
            order.emplace(scheduleTimeOf(*tag), tagId);
    }
    return order;
}

// Answers the tag after the given one in date order, wrapping from the last to the first, so a
// sole tag is followed by itself.
Archive::ObjectId ScheduleBuilder::nextSeasonTag(const TagSet& tagSet, Archive::ObjectId tagId) const
{
    using namespace schedule_builder_detail;
    const auto tag = currentOf<AnnualEventTag>(tagId, m_databaseId);
    if (!tag)
        return Archive::INVALID_OBJECT;
    const std::multimap<QDate, Archive::ObjectId> dates = seasonDates(tagSet);
    const QDate date(REFERENCE_DATE.year(), tag->month() + 1, tag->day);
    auto found = dates.lower_bound(date);
    // lower_bound may stop at a later date, so equality is checked too. This also catches an
    // invalid date, which seasonDates never lists.
    if (found == dates.end() || found->first != date)
        return Archive::INVALID_OBJECT;
    ++found;
    return found != dates.end() ? found->second : dates.begin()->second;
}

Archive::ObjectId ScheduleBuilder::nextTimeTag(const TagSet& tagSet, Archive::ObjectId tagId) const
{
    using namespace schedule_builder_detail;
    const auto tag = currentOf<AstroOrActualTimeTag>(tagId, m_databaseId);
    if (!tag)
        return Archive::INVALID_OBJECT;
    const std::map<ScheduleTime, Archive::ObjectId> order = timeOrder(tagSet);
    const ScheduleTime key = scheduleTimeOf(*tag);
    auto found = order.lower_bound(key);
    // lower_bound already rules out a smaller key, so this one comparison proves equality using
    // only operator<. With tags at 06:00, 12:00 and 18:00, the one after 18:00 is 06:00.
    if (found == order.end() || key < found->first)
        return Archive::INVALID_OBJECT;
    ++found;
    return found != order.end() ? found->second : order.begin()->second;
}

void ScheduleBuilder::setStartFromTag(Scheduling::Extent& extent, const AstroOrActualTimeTag& tag)
{
    using namespace schedule_builder_detail;
    extent.setStartDate(REFERENCE_DATE);
    if (tag.isAstro())
        extent.setStartAstroTime(astroTimeOf(tag));
    else
        extent.setStartTime(tag.actualTime());
}

// Expects the start to be in the extent already. An astronomical end is resolved for the project's
// location on the start date, and its date is taken from that result.
void ScheduleBuilder::setEndFromTag(Archive::DatabaseId databaseId, const AstroOrActualTimeTag& tag,
                                    Scheduling::Extent& extent)
{
    using namespace schedule_builder_detail;
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject(databaseId);
    if (tag.isAstro()) {
        const Scheduling::AstroTime end = astroTimeOf(tag);
        extent.setEndAstroTime(end);
        const QDateTime at = Scheduling::EventSeries::astroDateTime(calculator, end, extent.getStartDate(),
                                                                    extent.getStartTime(), 0);
        // If no moment can be computed, the end date stays as it was.
        if (at.isValid())
            extent.setEndDate(at.date());
    } else {
        extent.setEndDateTime(QDateTime(extent.getStartDate(), tag.actualTime()));
    }
    // An end at or before the start on the same date falls on the next day; otherwise
    // the period would never be resolvable.
    const QDateTime start = Scheduling::EventSeries::startDateTime(extent, calculator);
    const QDateTime endTime = Scheduling::EventSeries::endDateTime(extent, start, calculator);
    // A start at 22:00 and an end at 06:00 on 1 January move the end to 2 January; equal times
    // give a period of a full day. An end already on another date is not moved.
    if (start.isValid() && endTime.isValid() && endTime <= start && extent.getEndDate() == extent.getStartDate())
        extent.setEndDate(extent.getEndDate().addDays(1));
}

// Indexes a single tag against the event id given. Builds for another database are not indexed,
// and the capacity test keeps the bit within the set.
void ScheduleBuilder::noteTagUse(Archive::ObjectId tagId, Archive::ObjectId objectId) const
{
    using namespace schedule_builder_detail;
    if (m_databaseId != Archive::CURRENT_DATABASE || tagId >= TAG_CAPACITY)
        return;
    bitvector tags(TAG_CAPACITY);
    tags.set(tagId);
    UsageTracker::updateTagReferences(tags, int32_t(objectId));
}

// Places the period in the first matching week from the reference date and replaces the whole
// rule, for new and existing events alike.
void ScheduleBuilder::setWeeklyPeriod(Zelvo::SchedulingEvent& event, const OpenPeriod& period)
{
    using namespace schedule_builder_detail;
    Scheduling::Extent& extent = event.baseExtent;
    const QDate start = nextDateOnWeekday(REFERENCE_DATE, period.startDay);
    extent.setStartDate(start);
    extent.setStartTime(period.startTime);
    // Monday 18:00 to Monday 08:00 ends seven days later, as do equal times, while Monday 09:00 to
    // Monday 17:00 does not span the week.
    const bool spansWeek = period.endDay == period.startDay && !(period.endTime > period.startTime);
    const QDate end = spansWeek ? start.addDays(7) : nextDateOnWeekday(start, period.endDay);
    extent.setEndDate(end);
    extent.setEndTime(period.endTime);
    // Only the start day recurs: Friday 22:00 to Saturday 02:00 repeats on Fridays, and the extent
    // carries it past midnight.
    event.rule = weeklyRule(weekdayToDayFlags(period.startDay));
}
