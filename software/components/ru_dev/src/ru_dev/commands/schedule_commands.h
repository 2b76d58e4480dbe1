#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include "event/scheduling_types.h"
#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/commands/undo_snapshot.h"

namespace Scheduling {
class Instance;
}

// The commands with which the calendar, the schedule views and the event editor change a
// scheduled event (array 52) as a whole or one of its occurrences. An occurrence is named
// by its event and the date its rule gives it (its series date), as Scheduling::Instance
// carries them. prepare() refuses an event id of -1 silently and, with a message, an event
// or occurrence that no longer exists (the view that built the command was out of date).

// The refusal of an edit of an event that no longer exists, titled as the edit; false.
bool refuseMissingScheduledEvent(const QString& title);

// Adds date ranges to the event's suspended ranges, or removes them; each run does the
// opposite of the one before. Only ranges that the first run really adds (or removes) take
// part, so that undo never takes away a range that was there before.
class AddOrRemoveExceptionsCommand : public ArchiveCommand
{
public:
    AddOrRemoveExceptionsCommand(int32_t eventId, std::vector<Scheduling::DateRange> ranges, bool add,
                                 QUndoCommand* parent = nullptr);
    AddOrRemoveExceptionsCommand(int32_t eventId, const Scheduling::DateRange& range, bool add,
                                 QUndoCommand* parent = nullptr);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

    int32_t eventId() const { return m_eventId; }
    // What the next run does.
    bool adds() const { return m_add; }
    const std::vector<Scheduling::DateRange>& ranges() const { return m_ranges; }

private:
    int32_t m_eventId;
    bool m_add;
    std::vector<Scheduling::DateRange> m_ranges;
};

// The commands that change an event through the schedule operations on their first run
// and then put back what the run before replaced, one step for apply() and revert().
class ScheduledEventEditCommand : public ArchiveCommand
{
public:
    void apply() override;
    void revert() override { apply(); }

    int32_t eventId() const { return m_eventId; }

protected:
    ScheduledEventEditCommand(const QString& text, int32_t eventId, QUndoCommand* parent);
    // The change of the first run, inside the open edit context.
    virtual void edit() = 0;

    int32_t m_eventId;

private:
    UndoSnapshot m_snapshot;
};

// Removes the first occurrence of a recurring event: the series starts at its next
// occurrence.
class DeleteFirstInstanceCommand : public ScheduledEventEditCommand
{
public:
    explicit DeleteFirstInstanceCommand(int32_t eventId, QUndoCommand* parent = nullptr);
    bool prepare() override;

protected:
    void edit() override;
};

// Removes the event with its usage.
class RemoveScheduledEventCommand : public ScheduledEventEditCommand
{
public:
    explicit RemoveScheduledEventCommand(int32_t eventId, QUndoCommand* parent = nullptr);
    bool prepare() override;

protected:
    void edit() override;
};

// The edits of one occurrence, named by its event and series date, with a new date and
// time: prepare() refuses an invalid time silently and an occurrence that the event no
// longer has with a message.
class ScheduledInstanceEditCommand : public ScheduledEventEditCommand
{
public:
    bool prepare() override;

    QDate seriesDate() const { return m_seriesDate; }

protected:
    ScheduledInstanceEditCommand(const QString& text, const Scheduling::Instance& instance, const QDateTime& dateTime,
                                 QUndoCommand* parent);

    QDate m_seriesDate;
    QDateTime m_dateTime;
};

// Moves an occurrence to a new start, keeping its length: the event itself when it does
// not recur, else that one occurrence.
class MoveScheduledEventInstanceCommand : public ScheduledInstanceEditCommand
{
public:
    MoveScheduledEventInstanceCommand(const Scheduling::Instance& instance, const QDateTime& newStart,
                                      QUndoCommand* parent = nullptr);

protected:
    void edit() override;
};

// What the event activates: a tag (kind 47) or a scene (kind 48). Each run exchanges the
// command's kind and id with the event's, keeping the users of the tags and scenes in step.
class SetEventDataObjectCommand : public ArchiveCommand
{
public:
    SetEventDataObjectCommand(int32_t eventId, int32_t kind, int32_t objectId, QUndoCommand* parent = nullptr);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

    int32_t eventId() const { return m_eventId; }
    // What the next run stores in the event.
    int32_t kind() const { return m_kind; }
    int32_t objectId() const { return m_objectId; }

private:
    int32_t m_eventId;
    int32_t m_kind;
    int32_t m_objectId;
};

// The start of one occurrence (the event's own when it does not recur). A Duration end
// keeps its resolved time, so the occurrence gets shorter or longer; stored ends stay.
class SetEventInstanceStartCommand : public ScheduledInstanceEditCommand
{
public:
    SetEventInstanceStartCommand(const Scheduling::Instance& instance, const QDateTime& newStart,
                                 QUndoCommand* parent = nullptr);

protected:
    void edit() override;
};

// The end of one occurrence (the event's own when it does not recur), which becomes a
// Date and Time end. The series date must be valid even for an event that does not recur.
class SetEventInstanceEndCommand : public ScheduledInstanceEditCommand
{
public:
    SetEventInstanceEndCommand(const Scheduling::Instance& instance, const QDateTime& newEnd,
                               QUndoCommand* parent = nullptr);
    bool prepare() override;

protected:
    void edit() override;
};

// What deleting the occurrence on a date and all later ones becomes: the event's removal
// when the date is on or before its first date, else the end of its series on the day
// before the date.
std::unique_ptr<ArchiveCommand> createRemoveScheduledEventCommand(int32_t eventId, const QDate& date);
// What deleting the one occurrence on a date becomes: an exception for that day, the
// removal of the first occurrence, or, for an event with no other occurrence, the
// removal of the event.
std::unique_ptr<ArchiveCommand> createDeleteEventInstanceCommand(int32_t eventId, const QDate& date);
