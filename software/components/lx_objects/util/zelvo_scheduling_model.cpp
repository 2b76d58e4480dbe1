/*
 * Gives the archive model the rules for project events: when an automatic end falls, which earlier
 * occurrence still counts, and which gaps between tag events get a generated instance. Instances
 * carry only an event id, so eventOf first fetches the stored event, and groupOf then tells which
 * events end one another. The hooks after a load or an event change both lead to
 * fillDefaultTagGaps, which rebuilds the generated instances from the event instances already in
 * the model.
 */
#include "util/zelvo_scheduling_model.h"

#include <cmath>
#include <limits>

#include "archive/archive_access.h"
#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "project/project_properties.h"
#include "tags/tag_set.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"

namespace zelvo_model_detail {

// One kind of tag set whose gaps get the default tag.
struct CollectedSet
{
    int32_t id = -1;
    std::vector<Archive::ObjectId> tags;
};

} // namespace zelvo_model_detail

ZelvoSchedulingModel::ZelvoSchedulingModel(AstronomicalEventCalculator& calculator, QObject* parent)
    : Scheduling::ArchiveModel(EventArray, calculator, parent)
{
}

void ZelvoSchedulingModel::onProjectPropertiesChanged(const Archive::ObjectChangeSignal& change)
{
    const auto stored = Archive::ConstObjectPtr<ProjectProperties>::castFrom(change.oldObject);
    const auto updated = Archive::ConstObjectPtr<ProjectProperties>::castFrom(change.newObject);
    // A missing side leaves nothing to compare, and a change of other properties costs no reload.
    if (!stored || !updated || !stored->location.differs(updated->location))
        return;
    reload();
}

Scheduling::Instance ZelvoSchedulingModel::makeInstance(const QDateTime& start, int64_t duration,
                                                        const Scheduling::Event& event, const QDate& seriesDate) const
{
    // The base builds the whole instance first, so an override of decorateInstance gets it
    // complete and may adjust it.
    Scheduling::Instance instance = ArchiveModel::makeInstance(start, duration, event, seriesDate);
    decorateInstance(instance, event);
    return instance;
}

void ZelvoSchedulingModel::decorateInstance(Scheduling::Instance&, const Scheduling::Event&) const {}

const Zelvo::SchedulingEvent* ZelvoSchedulingModel::eventOf(
    const Scheduling::Instance& instance, Archive::ConstObjectPtr<Zelvo::SchedulingEvent>& holder) const
{
    // A generated instance holds a tag set id plus 1001 as its event id. Without the flag test
    // that number would be looked up as an event and could hit an unrelated one.
    if (!instance.isEventOccurrence || instance.eventId < 0)
        return nullptr;
    // The returned raw pointer comes out of holder, so the caller has to keep holder in scope for
    // as long as it uses the pointer.
    holder = Archive::get<Zelvo::SchedulingEvent>(Archive::ObjectId(instance.eventId));
    return holder.get();
}

int32_t ZelvoSchedulingModel::groupOf(const Zelvo::SchedulingEvent& event) const
{
    if (event.targetArrayId == Zelvo::SchedulingEvent::TagArray)
        return tagSetOfTag(int32_t(event.targetObjectId));
    if (event.targetArrayId == Zelvo::SchedulingEvent::SceneArray)
        return spaceOfScene(int32_t(event.targetObjectId));
    return -1;
}

bool ZelvoSchedulingModel::hasAutomaticEnd(const Scheduling::Instance& instance) const
{
    Archive::ConstObjectPtr<Zelvo::SchedulingEvent> holder;
    const Zelvo::SchedulingEvent* event = eventOf(instance, holder);
    // The extent is asked for the series date of the occurrence, not for the date of its start.
    return event && event->extentOn(instance.seriesDate).getEndType() == Scheduling::EventEndType::Auto;
}

int64_t ZelvoSchedulingModel::automaticEndDuration(const Scheduling::Instance& instance) const
{
    Archive::ConstObjectPtr<Zelvo::SchedulingEvent> holder;
    const Zelvo::SchedulingEvent* event = eventOf(instance, holder);
    // The maximum stands for an open end: it stays when no later event of the group follows, or
    // when the instance has no stored event.
    int64_t gap = std::numeric_limits<int64_t>::max();
    if (event) {
        const int32_t group = groupOf(*event);
        // Returning true moves on to the next instance and false stops, so the first match sets
        // the gap.
        forEachAfter(instance, [&](const Scheduling::Instance& next) {
            Archive::ConstObjectPtr<Zelvo::SchedulingEvent> nextHolder;
            const Zelvo::SchedulingEvent* nextEvent = eventOf(next, nextHolder);
            if (!nextEvent || nextEvent->targetArrayId != event->targetArrayId || groupOf(*nextEvent) != group)
                return true;
            gap = instance.start.secsTo(next.start);
            return false;
        });
    }
    const uint32_t limit = event ? tagSetTimeLimit(*event) : 0;
    // The shorter one wins: with a limit of 3600 and the next event 7200 seconds away the result
    // is 3600, with the next event 1800 seconds away it is 1800. A limit of 0 must not enter the
    // minimum, as it would end the event at once.
    return limit != 0 ? std::min<int64_t>(limit, gap) : gap;
}

uint32_t ZelvoSchedulingModel::tagSetTimeLimit(const Scheduling::Event& event) const
{
    // Only the project's event class names a target array; any other event has no tag set to take
    // a limit from.
    const auto* projectEvent = dynamic_cast<const Zelvo::SchedulingEvent*>(&event);
    if (!projectEvent || projectEvent->targetArrayId != Zelvo::SchedulingEvent::TagArray)
        return 0;
    const int32_t setId = tagSetOfTag(int32_t(projectEvent->targetObjectId));
    if (setId < 0)
        return 0;
    const auto set = Archive::get<TagSet>(Archive::ObjectId(setId));
    return set ? set->timeout : 0;
}

std::optional<std::vector<QDate>> ZelvoSchedulingModel::earlierOccurrences(const Scheduling::Event& event,
                                                                          const QDate& from) const
{
    const uint32_t limit = tagSetTimeLimit(event);
    // Rounded up to whole days, so that an event still running at the start of the range is found:
    // 90000 seconds look back 2 days, not 1. With no limit lookBack stays a null date.
    const QDate lookBack = limit != 0 ? from.addDays(-int64_t(std::ceil(limit / 86400.0))) : QDate();
    // The search ends on the day before from, which leaves occurrences on from itself out of the
    // result.
    const QDate last = event.lastOccurrence(lookBack, from.addDays(-1), calculator());
    if (!last.isValid())
        return std::nullopt;
    return std::vector<QDate>{last};
}

void ZelvoSchedulingModel::fillDefaultTagGaps()
{
    using zelvo_model_detail::CollectedSet;
    std::vector<CollectedSet> sets;
    if (!Archive::findArray(TagSet::ARRAY_ID))
        return;
    auto it = Archive::iterate<TagSet>();
    while (it.advance()) {
        const TagSet::Type kind = it->type();
        if ((kind == TagSet::Type::DayNight || kind == TagSet::Type::OpeningTimes) && it->showsDefaultTag())
            sets.push_back({int32_t(it->objectId()), it->tags});
    }
    // The gaps of the previous run go first; otherwise each load or event change would add them
    // once more.
    for (const CollectedSet& set : sets)
        removeInstancesOf(set.id + GeneratedIdBase);
    if (sets.empty())
        return;

    // A list of its own, taken after the removal, so insertInstance below does not disturb the
    // loop over it.
    const std::vector<Scheduling::Instance> byTime = instancesByTime();
    for (const CollectedSet& set : sets) {
        // The maximal intervals of the set's tag events, by start.
        std::map<QDateTime, QDateTime> held;
        for (const Scheduling::Instance& instance : byTime) {
            Archive::ConstObjectPtr<Zelvo::SchedulingEvent> holder;
            const Zelvo::SchedulingEvent* event = eventOf(instance, holder);
            if (!event || event->targetArrayId != Zelvo::SchedulingEvent::TagArray
                || std::find(set.tags.begin(), set.tags.end(), Archive::ObjectId(event->targetObjectId))
                    == set.tags.end())
                continue;
            const QDateTime start = instance.start;
            const QDateTime end = instance.end();
            // Bounds are inclusive, so a second event with the same start and end adds nothing.
            const bool inside = std::any_of(held.begin(), held.end(), [&](const auto& interval) {
                return interval.first <= start && end <= interval.second;
            });
            if (inside)
                continue;
            // Held intervals that the new one covers give way to it. No interval in held then
            // contains another, so the ends rise along with the starts and comparing neighbours is
            // enough to find the gaps. An equal start has either been skipped as inside or is
            // erased here, so the emplace always inserts.
            for (auto h = held.begin(); h != held.end();) {
                if (start <= h->first && h->second <= end)
                    h = held.erase(h);
                else
                    ++h;
            }
            held.emplace(start, end);
        }
        for (auto p = held.begin(); p != held.end(); ++p) {
            const auto q = std::next(p);
            if (q == held.end())
                break;
            // Strictly less, so touching or overlapping intervals leave no gap. With 08:00 to
            // 12:00 and 13:00 to 17:00 held, one instance starts at 12:00 and lasts 3600 seconds.
            // Nothing is filled before the first interval or after the last.
            if (p->second < q->first) {
                Scheduling::Instance gap(set.id + GeneratedIdBase, p->second, p->second.secsTo(q->first),
                                         p->second.date());
                // Makes eventOf return null for the gap, so it neither ends an event automatically
                // nor counts as a held interval.
                gap.isEventOccurrence = false;
                insertInstance(gap);
            }
        }
    }
}
