/*
 * Turns stored events into timed instances for a date range and keeps those instances in step with
 * later commits. A full load and an incremental change both go through loadEvent, which picks the
 * series dates to expand, resolves each to an extent and inserts an instance for it. Automatic
 * ends are settled afterwards over the whole instance set, then a hook runs, and only then is the
 * signal emitted. Subclasses steer filtering, instance creation and automatic ends through the
 * virtual methods, whose defaults are at the end.
 */
#include "util/archive_model.h"

#include <algorithm>
#include <limits>

#include "archive/archive_access.h"
#include "archive/object_iterator.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"

namespace Scheduling {

// Both casts decide the list: an event on both sides is a change, and an event only on the new
// side is an addition. A change without a new object is a removal, for which the id is enough.
EventChanges EventChanges::fromChangeSet(const Archive::ArrayChangeSet& changes)
{
    EventChanges result;
    for (const Archive::ArrayObjectChange& change : changes) {
        auto newEvent = Archive::ConstObjectPtr<Event>::castFrom(change.newObject);
        auto oldEvent = Archive::ConstObjectPtr<Event>::castFrom(change.oldObject);
        if (newEvent && oldEvent)
            result.changed.emplace_back(oldEvent, newEvent);
        else if (newEvent)
            result.added.push_back(newEvent);
        else if (!change.newObject)
            result.removed.push_back(int32_t(change.objectId));
    }
    return result;
}

ArchiveModel::ArchiveModel(Archive::ArrayId arrayId, AstronomicalEventCalculator& calculator, QObject* parent)
    : AbstractModel(parent), m_arrayId(arrayId), m_calculator(calculator)
{
}

void ArchiveModel::loadInstances(const QDate& from, const QDate& to)
{
    // Without an open project (no such array) there is nothing to load.
    if (Archive::findArray(m_arrayId)) {
        auto it = Archive::iterate(m_arrayId);
        while (it.advance()) {
            // Objects in the array that are not events fail the cast and are passed over.
            if (const auto* event = dynamic_cast<const Event*>(it.current().get()))
                loadEvent(*event, from, to);
        }
    }
    finishAutomaticEnds();
    afterLoad();
    emit scheduleChanged();
}

// For a range of 10 to 12 June and an event spanning 2 days, the window starts as 8 to 13 June. If
// the occurrence of 1 June was moved to 11 June, its extent overlaps that window, so lo drops to 1
// June and the series date gets expanded.
std::pair<QDate, QDate> ArchiveModel::expansionWindow(const Event& event, const QDate& from, const QDate& to) const
{
    QDate hi = to.addDays(1);
    const QDateTime start = event.eventStartDateTime(m_calculator);
    const QDateTime end = event.eventEndDateTime(m_calculator);
    // An event without a valid start or end widens nothing, and the max keeps a negative span from
    // moving lo past from.
    const int span = start.isValid() && end.isValid() ? std::max(0, daysSpanned(start, end)) : 0;
    QDate lo = from.addDays(-span);
    for (const auto& [seriesDate, extent] : event.exceptions) {
        // An automatic end has no end date of its own; it ends on its start day.
        const QDate endDate = extent.getEndDate().isValid() ? extent.getEndDate() : extent.getStartDate();
        // Bounds that merely touch count as overlap. Since lo and hi grow inside the loop, later
        // exceptions are tested against the window widened so far.
        if (!(hi < extent.getStartDate()) && !(endDate < lo)) {
            lo = std::min(lo, seriesDate);
            hi = std::max(hi, seriesDate);
        }
    }
    return {lo, hi};
}

bool ArchiveModel::loadEvent(const Event& event, const QDate& from, const QDate& to)
{
    if (!acceptsEvent(event))
        return false;
    const auto [lo, hi] = expansionWindow(event, from, to);
    std::vector<QDate> dates = event.occurrenceDatesWithFirst(lo, hi, false, m_calculator);
    if (const auto earlier = earlierOccurrences(event, from)) {
        // Dates already expanded are skipped so that no series date is handled twice.
        for (const QDate& date : *earlier) {
            if (std::find(dates.begin(), dates.end(), date) == dates.end())
                dates.push_back(date);
        }
    }

    bool inserted = false;
    for (const QDate& date : dates) {
        Extent extent;
        // An exception replaces the rule's extent, but the instance still carries the series date,
        // not the date it was moved to.
        if (const Extent* exception = event.exceptionOn(date)) {
            extent = *exception;
        } else {
            const auto [found, seriesDate] = event.occurrenceOn(date);
            // Another occurrence moved onto this date is loaded under its own series
            // date; the rule's own occurrence of the date is still this one.
            extent = seriesDate.isValid() && seriesDate != date ? event.extentForDate(date) : found;
        }
        // A null extent, whether it came from an exception or from the rule, leaves nothing to
        // measure, so the date is passed over before its duration is computed.
        if (extent.isNull())
            continue;
        const int64_t duration = EventSeries::extentDuration(extent, m_calculator);
        // An extent without a positive length yields no instance.
        if (duration <= 0)
            continue;
        const QDateTime start = EventSeries::startDateTime(extent, m_calculator);
        // The |= always evaluates its right side, so later dates are inserted even after one has
        // succeeded.
        inserted |= insertInstance(makeInstance(start, duration, event, date));
    }
    return inserted;
}

void ArchiveModel::finishAutomaticEnds()
{
    // Removal waits until the loop is over because it would alter the set being iterated; the id
    // and start are copied, so they outlive the instance.
    std::vector<std::pair<int32_t, QDateTime>> removals;
    for (const Instance& instance : instancesByTime()) {
        if (!hasAutomaticEnd(instance))
            continue;
        int64_t duration = automaticEndDuration(instance);
        if (duration <= 0) {
            removals.emplace_back(instance.eventId, instance.start);
            continue;
        }
        // The maximum value would overflow if added to a positive time, so it is cut to the
        // longest supported duration.
        if (duration == std::numeric_limits<int64_t>::max())
            duration = kLongestAutomaticEnd;
        setInstanceDuration(instance, duration);
    }
    for (const auto& [eventId, start] : removals)
        removeInstance(eventId, start);
}

// Expects the model's range to be set already, as events are expanded only within it. At most one
// signal is emitted per call, and a change to the instances takes precedence over an object-only
// change.
void ArchiveModel::processEventChanges(const EventChanges& changes)
{
    const QDate from = rangeStart().date();
    const QDate to = rangeEnd().date();
    bool changed = false;
    bool objectsChanged = false;
    for (const auto& event : changes.added)
        changed |= loadEvent(*event, from, to);
    for (int32_t id : changes.removed)
        changed |= removeInstancesOf(id) > 0;
    for (const auto& [stored, updated] : changes.changed) {
        const int32_t id = int32_t(updated->objectId());
        // An event without instances may have moved into the range, so its new version is simply
        // loaded.
        if (!hasInstancesOf(id)) {
            changed |= loadEvent(*updated, from, to);
            continue;
        }
        // Equal timing leaves the existing instances in place; the subclass decides whether the
        // difference is worth a signal.
        if (stored->hasSameTiming(*updated)) {
            objectsChanged |= isObjectOnlyChange(*stored, *updated);
            continue;
        }
        // Old instances go first so that the new version does not mix with them. Both results are
        // stored before being combined, so the reload runs whatever the removal returned.
        const bool removed = removeInstancesOf(id) > 0;
        const bool loaded = loadEvent(*updated, from, to);
        changed |= removed || loaded;
    }
    if (changed) {
        // Runs over all instances, so automatic ends of events that did not change are worked out
        // again too.
        finishAutomaticEnds();
        afterEventChanges();
        emit scheduleChanged();
    } else if (objectsChanged) {
        emit scheduleObjectsChanged();
    }
}

bool ArchiveModel::acceptsEvent(const Event&) const
{
    return true;
}

Instance ArchiveModel::makeInstance(const QDateTime& start, int64_t duration, const Event& event,
                                    const QDate& seriesDate) const
{
    return Instance(int32_t(event.objectId()), start, duration, seriesDate);
}

int64_t ArchiveModel::automaticEndDuration(const Instance&) const
{
    // Half an hour in seconds; it takes effect only in a subclass whose hasAutomaticEnd returns
    // true.
    return 1800;
}

bool ArchiveModel::hasAutomaticEnd(const Instance&) const
{
    return false;
}

std::optional<std::vector<QDate>> ArchiveModel::earlierOccurrences(const Event&, const QDate&) const
{
    // No value means that loadEvent adds no dates beyond those of the expansion window.
    return std::nullopt;
}

bool ArchiveModel::isObjectOnlyChange(const Event&, const Event&) const
{
    return false;
}

} // namespace Scheduling
