/*
 * Implements the undoable edits of a scheduled event and chooses which of them a deletion becomes.
 * The exception and data object commands undo themselves by turning their own fields round once a
 * run has committed; the commands based on ScheduledEventEditCommand leave that to a snapshot
 * wrapped around edit(). In both cases prepare() must come first: it looks the event up and
 * refuses a missing one, while the edits use the event without testing it again. Occurrences and
 * end times are worked out with a calculator set to the project's site.
 */
#include "ru_dev/commands/schedule_commands.h"

#include <utility>

#include <QtCore/QObject>

#include "archive/typed_access.h"
#include "event/extent.h"
#include "event/instance.h"
#include "ru_dev/commands/command_refusal.h"
#include "ru_dev/commands/event_property_commands.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/schedule_operations.h"
#include "ru_dev/operations/tag_operations.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"

namespace schedule_commands_detail {

using Zelvo::SchedulingEvent;

// Yields null for an event that is gone; the callers test for that and turn it into the refusal
// message.
Archive::ConstObjectPtr<SchedulingEvent> currentEvent(int32_t eventId)
{
    return Archive::getCurrent<SchedulingEvent>(Archive::ObjectId(eventId));
}


// A calculator at the project's site, so that astronomical times resolve to the site's
// times.
class SiteCalculator : public AstronomicalEventCalculator
{
public:
    SiteCalculator() { setLocationFromProject(); }
};

// A command built by a view that no longer shows the project as it is.
bool refuseMissingEvent(const ArchiveCommand& command)
{
    return refuseMissingScheduledEvent(command.text());
}

// The date and time as the site's wall clock reads them, in the time spec of the
// resolved times of the schedule.
QDateTime wallClock(const QDateTime& dateTime)
{
    // Relabels the date and time as UTC without converting them: 18:30 in any time spec becomes
    // 18:30 UTC. A converting call such as toUTC() would shift the hour, and secsTo() against a
    // resolved end would then be off by the site's UTC offset.
    return QDateTime(dateTime.date(), dateTime.time(), Qt::UTC);
}

QString dataObjectTitle(int32_t kind)
{
    // The title is chosen once, from the kind given at construction, so it stays the same when
    // undo later exchanges the kinds.
    if (kind == int32_t(SchedulingEvent::TagArray))
        return QObject::tr("Set Event Tag");
    if (kind == int32_t(SchedulingEvent::SceneArray))
        return QObject::tr("Set Event Scene");
    // Any other kind gets no title; it is not refused here.
    return QString();
}

} // namespace schedule_commands_detail

bool refuseMissingScheduledEvent(const QString& title)
{
    return refuseWithTitledMessage(title, QObject::tr("The scheduled event no longer exists."));
}

using namespace schedule_commands_detail;

// --- Suspended ranges -------------------------------------------------------------------

AddOrRemoveExceptionsCommand::AddOrRemoveExceptionsCommand(int32_t eventId, std::vector<Scheduling::DateRange> ranges,
                                                           bool add, QUndoCommand* parent)
    : ArchiveCommand(add ? QObject::tr("Add Schedule Exception") : QObject::tr("Remove Schedule Exception"), parent),
      m_eventId(eventId), m_add(add), m_ranges(std::move(ranges))
{
}

AddOrRemoveExceptionsCommand::AddOrRemoveExceptionsCommand(int32_t eventId, const Scheduling::DateRange& range,
                                                           bool add, QUndoCommand* parent)
    : AddOrRemoveExceptionsCommand(eventId, std::vector<Scheduling::DateRange>{range}, add, parent)
{
}

bool AddOrRemoveExceptionsCommand::prepare()
{
    // An id of -1 names no event, so it ends quietly before the lookup that would report a missing
    // one.
    if (m_eventId == -1)
        return false;
    const auto event = currentEvent(m_eventId);
    if (!event)
        return refuseMissingEvent(*this);
    // Nothing to do when every range is already there (or already gone).
    for (const Scheduling::DateRange& range : m_ranges) {
        // One comparison serves both directions. When adding, a range with count 0 gives true ==
        // true, so there is work; when removing, a range with count 1 gives false == false, so
        // there is work too. One such range is enough, and an empty list falls through to false.
        if ((event->excludedRanges.count(range) == 0) == m_add)
            return true;
    }
    return false;
}

void AddOrRemoveExceptionsCommand::apply()
{
    auto event = ZelvoOperations::editSchedulingEvent(m_eventId);
    std::vector<Scheduling::DateRange> changed;
    for (const Scheduling::DateRange& range : m_ranges) {
        // Both calls report whether the set really changed: the insertion is refused for a range
        // already present, and the removal yields 0 for one that was not found.
        const bool done = m_add ? event->excludedRanges.insert(range).second : event->removeExcludedRange(range) != 0;
        if (done)
            changed.push_back(range);
    }
    // The fields turn round only on commit, so a run that is not committed leaves the command as
    // it was. Example: adding A and B when A is already there leaves m_ranges = {B} and m_add =
    // false, so undo removes B and keeps A. The lambda is mutable because moving out of a captured
    // value needs it to be non-const.
    whenCommitted([this, changed = std::move(changed)]() mutable {
        m_ranges = std::move(changed);
        m_add = !m_add;
    });
}

// --- Edits that replay ------------------------------------------------------------------

ScheduledEventEditCommand::ScheduledEventEditCommand(const QString& text, int32_t eventId, QUndoCommand* parent)
    : ArchiveCommand(text, parent), m_eventId(eventId)
{
}

void ScheduledEventEditCommand::apply()
{
    // edit() is passed as a callback because only the first run needs it; later runs restore from
    // the snapshot. Work that must happen on undo and redo as well does not belong in edit().
    m_snapshot.run(*this, [this] { edit(); });
}

// --- First occurrence -------------------------------------------------------------------

DeleteFirstInstanceCommand::DeleteFirstInstanceCommand(int32_t eventId, QUndoCommand* parent)
    : ScheduledEventEditCommand(QObject::tr("Delete Event Instance"), eventId, parent)
{
}

bool DeleteFirstInstanceCommand::prepare()
{
    if (m_eventId == -1)
        return false;
    const auto event = currentEvent(m_eventId);
    if (!event)
        return refuseMissingEvent(*this);
    // An event without a valid rule has no series whose start could move on, so this ends without
    // a message.
    if (!event->rule.isValid())
        return false;
    SiteCalculator calculator;
    // The first occurrence can go only if another one can take its place as the start. Checking it
    // here lets edit() assume that a later one exists.
    if (!ZelvoOperations::hasLaterInstance(*event, calculator))
        return refuseWithTitledMessage(text(), QObject::tr("The event has no later instance to start from."));
    return true;
}

void DeleteFirstInstanceCommand::edit()
{
    SiteCalculator calculator;
    ZelvoOperations::deleteFirstInstance(*ZelvoOperations::editSchedulingEvent(m_eventId), calculator);
}

// --- Removing the event -----------------------------------------------------------------

RemoveScheduledEventCommand::RemoveScheduledEventCommand(int32_t eventId, QUndoCommand* parent)
    : ScheduledEventEditCommand(QObject::tr("Remove Scheduled Event"), eventId, parent)
{
}

bool RemoveScheduledEventCommand::prepare()
{
    if (m_eventId == -1)
        return false;
    // The conditional is there for the side effect of its second branch: refuseMissingEvent()
    // shows the message and returns false.
    return currentEvent(m_eventId) ? true : refuseMissingEvent(*this);
}

void RemoveScheduledEventCommand::edit()
{
    // The cast to unsigned relies on prepare() having turned away -1, which would otherwise become
    // the largest 32-bit id.
    PellixOperations::deleteScheduledEvent(uint32_t(m_eventId));
}

// --- Occurrences ------------------------------------------------------------------------

ScheduledInstanceEditCommand::ScheduledInstanceEditCommand(const QString& text, const Scheduling::Instance& instance,
                                                           const QDateTime& dateTime, QUndoCommand* parent)
    : ScheduledEventEditCommand(text, instance.eventId, parent), m_seriesDate(instance.seriesDate),
      m_dateTime(dateTime)
{
}

bool ScheduledInstanceEditCommand::prepare()
{
    if (m_eventId == -1 || !m_dateTime.isValid())
        return false;
    const auto event = currentEvent(m_eventId);
    if (!event)
        return refuseMissingEvent(*this);
    SiteCalculator calculator;
    // The series date is tested, not m_dateTime: the first says which occurrence is meant, the
    // second is the new value and need not be a date of the series.
    if (!ZelvoOperations::isInstanceDate(*event, m_seriesDate, calculator))
        return refuseWithTitledMessage(text(), QObject::tr("The event instance no longer exists."));
    return true;
}

MoveScheduledEventInstanceCommand::MoveScheduledEventInstanceCommand(const Scheduling::Instance& instance,
                                                                     const QDateTime& newStart, QUndoCommand* parent)
    : ScheduledInstanceEditCommand(QObject::tr("Move Event Instance"), instance, newStart, parent)
{
}

void MoveScheduledEventInstanceCommand::edit()
{
    SiteCalculator calculator;
    const auto event = PellixOperations::currentExisting<SchedulingEvent>(uint32_t(m_eventId));
    // A recurring event needs the series date to tell which occurrence moves. Without recurrence
    // there is just the event itself, so the new start is enough.
    if (event->rule.isRecurring())
        ZelvoOperations::moveEventOccurrence(uint32_t(m_eventId), m_seriesDate, m_dateTime, calculator);
    else
        ZelvoOperations::moveEvent(uint32_t(m_eventId), m_dateTime, calculator);
}

// --- The activated tag or scene ---------------------------------------------------------

SetEventDataObjectCommand::SetEventDataObjectCommand(int32_t eventId, int32_t kind, int32_t objectId,
                                                     QUndoCommand* parent)
    : ArchiveCommand(dataObjectTitle(kind), parent), m_eventId(eventId), m_kind(kind), m_objectId(objectId)
{
}

bool SetEventDataObjectCommand::prepare()
{
    if (m_eventId == -1 || m_kind == -1 || m_objectId == -1)
        return false;
    return currentEvent(m_eventId) ? true : refuseMissingEvent(*this);
}

void SetEventDataObjectCommand::apply()
{
    auto event = ZelvoOperations::editSchedulingEvent(m_eventId);
    // The old pair is copied before the fields are overwritten, since it is needed twice: to take
    // the event off the old target's users, and to become the command's own pair on commit.
    // Example: an event on tag 3 (kind 47) set to scene 5 (kind 48) leaves the users of tag 3,
    // joins those of scene 5, and the command then holds 47 and 3 for undo.
    const uint32_t oldKind = event->targetArrayId;
    const uint32_t oldId = event->targetObjectId;
    PellixOperations::removeScheduledEventTarget(uint32_t(m_eventId), oldKind, oldId);
    event->targetArrayId = uint32_t(m_kind);
    event->targetObjectId = uint32_t(m_objectId);
    PellixOperations::addScheduledEventTarget(uint32_t(m_eventId), uint32_t(m_kind), uint32_t(m_objectId));
    whenCommitted([this, oldKind, oldId] {
        m_kind = int32_t(oldKind);
        m_objectId = int32_t(oldId);
    });
}

// --- Start and end of an occurrence -----------------------------------------------------

SetEventInstanceStartCommand::SetEventInstanceStartCommand(const Scheduling::Instance& instance,
                                                           const QDateTime& newStart, QUndoCommand* parent)
    : ScheduledInstanceEditCommand(QObject::tr("Set Event Instance Start"), instance, newStart, parent)
{
}

void SetEventInstanceStartCommand::edit()
{
    SiteCalculator calculator;
    auto event = ZelvoOperations::editSchedulingEvent(m_eventId);
    Scheduling::Extent& extent = event->editableExtentOn(m_seriesDate);
    const QDateTime start = wallClock(m_dateTime);
    // A Duration end is derived from the start, so it has to be resolved before the start changes
    // below; afterwards it would already have moved along. Example: 18:00 with a duration of two
    // hours ends at 20:00; a new start of 19:00 stores 3600 seconds, and the end is still 20:00.
    if (extent.getEndType() == Scheduling::EventEndType::Duration) {
        // The end stays where it was; the occurrence gets longer or shorter.
        const QDateTime end = Scheduling::EventSeries::resolvedEndDateTime(extent, calculator);
        // If the end cannot be resolved, the stored duration is kept and only the start changes.
        if (end.isValid())
            extent.setDuration(start.secsTo(end));
    }
    extent.setStartDateOnly(start.date());
    extent.setStartTime(start.time());
}

SetEventInstanceEndCommand::SetEventInstanceEndCommand(const Scheduling::Instance& instance, const QDateTime& newEnd,
                                                       QUndoCommand* parent)
    : ScheduledInstanceEditCommand(QObject::tr("Set Event Instance End"), instance, newEnd, parent)
{
}

bool SetEventInstanceEndCommand::prepare()
{
    // The date test stands first, so an invalid series date is refused without a message even when
    // the event is gone as well.
    return m_seriesDate.isValid() && ScheduledInstanceEditCommand::prepare();
}

void SetEventInstanceEndCommand::edit()
{
    auto event = ZelvoOperations::editSchedulingEvent(m_eventId);
    Scheduling::Extent& extent = event->editableExtentOn(m_seriesDate);
    // The date and time fields are stored as given. No wallClock() is needed, because no
    // difference between two times is taken here.
    extent.setEndDate(m_dateTime.date());
    extent.setEndTime(m_dateTime.time());
}

// --- Deleting occurrences ---------------------------------------------------------------

std::unique_ptr<ArchiveCommand> createRemoveScheduledEventCommand(int32_t eventId, const QDate& date)
{
    // Example: with a first date of 10 May, a date of 10 May or earlier removes the whole event,
    // since no occurrence would remain; 12 May makes 11 May the last day of the series.
    const auto event = Archive::get<SchedulingEvent>(Archive::ObjectId(eventId));
    // A missing event ends here too: the removal's prepare() tells the user it is gone.
    if (!event || date <= event->firstDate())
        return std::make_unique<RemoveScheduledEventCommand>(eventId);
    // The series ends the day before; the recurrence end command also drops the per-date
    // changes after that day.
    auto command = createSetEventRecurrenceEndDateCommand(eventId, date.addDays(-1));
    // Replaces the recurrence command's own title, so that the undo entry names what the user
    // asked for.
    command->setText(QObject::tr("Delete This and All Future Event Instances"));
    return command;
}

std::unique_ptr<ArchiveCommand> createDeleteEventInstanceCommand(int32_t eventId, const QDate& date)
{
    // A missing event becomes a removal whose prepare() tells the user it is gone.
    if (const auto event = Archive::get<SchedulingEvent>(Archive::ObjectId(eventId))) {
        SiteCalculator calculator;
        // With a single occurrence or none, the date is not looked at: control falls through to
        // the removal of the whole event.
        if (event->occurrenceCount(2, calculator) > 1) {
            // A later occurrence is suspended by a range that starts and ends on its date. The
            // first one is deleted by moving the start of the series instead, so it takes the
            // other command.
            if (date != event->firstDate())
                return std::make_unique<AddOrRemoveExceptionsCommand>(eventId, Scheduling::DateRange(date, date), true);
            auto command = std::make_unique<DeleteFirstInstanceCommand>(eventId);
            command->setText(QObject::tr("Delete Event Instance"));
            return command;
        }
    }
    return std::make_unique<RemoveScheduledEventCommand>(eventId);
}
