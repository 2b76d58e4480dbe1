#pragma once

#include <cstdint>
#include <memory>
#include <variant>

#include <QtCore/QDate>
#include <QtCore/QTime>

#include "event/recurrence_rule.h"
#include "event/scheduling_types.h"
#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/commands/undo_snapshot.h"

namespace Scheduling {
class EventSeries;
}

// One property (or a pair that belongs together) of a scheduled event, changed by the
// event editor either for the whole series or for one occurrence only. The factories below
// give each change its title, its property mask and its value. The first run makes the
// change; every later undo and redo puts back the snapshot the previous run kept.
class SetEventPropertyCommand : public ArchiveCommand
{
public:
    // The property mask, bit for bit the event editor's edit mask.
    enum Property : int32_t
    {
        StartDate = 0x4,
        StartTime = 0x8,
        StartAstroTime = 0x10,
        EndType = 0x20,
        EndDate = 0x40,
        EndTime = 0x80,
        EndAstroTime = 0x100,
        Duration = 0x200,
        RecurrenceEndType = 0x8000,
        RecurrenceEndDate = 0x10000,
        OccurrenceCount = 0x20000,
        RecurAnnually = 0x100000,
    };

    // The one value a change carries besides a date and a time: an astronomical time, an
    // end type, a duration in seconds, a recurrence end type, an occurrence count or the
    // recur-annually flag.
    using Value = std::variant<Scheduling::AstroTime, Scheduling::EventEndType, int64_t,
                               Scheduling::RecurrenceEndType, int32_t, bool>;

    // An empty title, mask 0, no event, invalid dates and time: the factories fill it.
    SetEventPropertyCommand();

    int id() const override;
    // Successive changes of the same properties of the same event and occurrence make one
    // undo step; nothing is taken from the newer one, whose state the held snapshot of
    // this one's next undo replaces as a whole.
    bool mergeWith(const QUndoCommand* other) override;
    // Refuses a command without an event or properties silently, and one whose event is
    // gone (the editor still showed it) with a message.
    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

    int32_t eventId() const { return m_eventId; }
    void setEventId(int32_t eventId) { m_eventId = eventId; }
    int32_t mask() const { return m_mask; }
    void setMask(int32_t mask) { m_mask = mask; }
    // A start date, an end date or a recurrence end date.
    QDate date() const { return m_date; }
    void setDate(const QDate& date) { m_date = date; }
    // A start or end time.
    QTime time() const { return m_time; }
    void setTime(const QTime& time) { m_time = time; }
    const Value& value() const { return m_value; }
    void setValue(const Value& value) { m_value = value; }
    // The series date of the one occurrence the change is for; invalid for the series.
    QDate occurrenceDate() const { return m_occurrenceDate; }
    void setOccurrenceDate(const QDate& date) { m_occurrenceDate = date; }

    // Null until the first run.
    const Archive::EditUndoData* editData() const { return m_snapshot.get(); }

private:
    // The change itself, on the writable event.
    void change(Scheduling::EventSeries& event) const;
    void changeRecurrence(Scheduling::EventSeries& event) const;

    int32_t m_eventId = -1;
    int32_t m_mask = 0;
    QDate m_date;
    QTime m_time;
    Value m_value;
    QDate m_occurrenceDate;
    UndoSnapshot m_snapshot;
};

// Gives an event a new recurrence rule and drops the changed occurrences that the new rule
// no longer places; undo brings back the old rule and every dropped change. Never merges.
class SetEventRecurrenceCommand : public ArchiveCommand
{
public:
    SetEventRecurrenceCommand(int32_t eventId, const Scheduling::RecurrenceRule& rule,
                              QUndoCommand* parent = nullptr);

    // As SetEventPropertyCommand: no event is refused silently, a gone one with a message.
    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

    int32_t eventId() const { return m_eventId; }
    const Scheduling::RecurrenceRule& rule() const { return m_rule; }
    const Archive::EditUndoData* editData() const { return m_snapshot.get(); }

    // Drops the changed occurrences of the series that the rule, replacing the series'
    // own, no longer fits. Suspended ranges are left alone.
    static void dropChangesForRule(Scheduling::EventSeries& series, const Scheduling::RecurrenceRule& rule);

private:
    int32_t m_eventId;
    Scheduling::RecurrenceRule m_rule;
    UndoSnapshot m_snapshot;
};

// --- Factories --------------------------------------------------------------------------
// Each returns a command with its title. The start, end and duration changes come for the
// whole series and, with the series date of an occurrence, for that occurrence only; the
// recurrence changes only for the series.

std::unique_ptr<SetEventPropertyCommand> createSetEventStartDateCommand(int32_t eventId, const QDate& startDate);
std::unique_ptr<SetEventPropertyCommand> createSetEventStartDateCommand(int32_t eventId, const QDate& occurrenceDate,
                                                                        const QDate& startDate);

std::unique_ptr<SetEventPropertyCommand> createSetEventStartTimeCommand(int32_t eventId, const QTime& startTime);
std::unique_ptr<SetEventPropertyCommand> createSetEventStartTimeCommand(int32_t eventId, const QDate& occurrenceDate,
                                                                        const QTime& startTime);

std::unique_ptr<SetEventPropertyCommand> createSetEventStartAstronomicalTimeCommand(
    int32_t eventId, const Scheduling::AstroTime& startTime);
std::unique_ptr<SetEventPropertyCommand> createSetEventStartAstronomicalTimeCommand(
    int32_t eventId, const QDate& occurrenceDate, const Scheduling::AstroTime& startTime);

std::unique_ptr<SetEventPropertyCommand> createSetEventEndTypeAutoCommand(int32_t eventId);
std::unique_ptr<SetEventPropertyCommand> createSetEventEndTypeAutoCommand(int32_t eventId,
                                                                          const QDate& occurrenceDate);

std::unique_ptr<SetEventPropertyCommand> createSetEventEndDateCommand(int32_t eventId, const QDate& endDate);
std::unique_ptr<SetEventPropertyCommand> createSetEventEndDateCommand(int32_t eventId, const QDate& occurrenceDate,
                                                                      const QDate& endDate);

std::unique_ptr<SetEventPropertyCommand> createSetEventEndTimeCommand(int32_t eventId, const QTime& endTime);
std::unique_ptr<SetEventPropertyCommand> createSetEventEndTimeCommand(int32_t eventId, const QDate& occurrenceDate,
                                                                      const QTime& endTime);

std::unique_ptr<SetEventPropertyCommand> createSetEventEndDateAndTimeCommand(int32_t eventId, const QDate& endDate,
                                                                             const QTime& endTime);
std::unique_ptr<SetEventPropertyCommand> createSetEventEndDateAndTimeCommand(int32_t eventId,
                                                                             const QDate& occurrenceDate,
                                                                             const QDate& endDate,
                                                                             const QTime& endTime);

std::unique_ptr<SetEventPropertyCommand> createSetEventEndAstronomicalTimeCommand(
    int32_t eventId, const Scheduling::AstroTime& endTime);
std::unique_ptr<SetEventPropertyCommand> createSetEventEndAstronomicalTimeCommand(
    int32_t eventId, const QDate& occurrenceDate, const Scheduling::AstroTime& endTime);

std::unique_ptr<SetEventPropertyCommand> createSetEventEndDateAndAstronomicalTimeCommand(
    int32_t eventId, const QDate& endDate, const Scheduling::AstroTime& endTime);
std::unique_ptr<SetEventPropertyCommand> createSetEventEndDateAndAstronomicalTimeCommand(
    int32_t eventId, const QDate& occurrenceDate, const QDate& endDate, const Scheduling::AstroTime& endTime);

std::unique_ptr<SetEventPropertyCommand> createSetEventDurationCommand(int32_t eventId, int64_t seconds);
std::unique_ptr<SetEventPropertyCommand> createSetEventDurationCommand(int32_t eventId, const QDate& occurrenceDate,
                                                                       int64_t seconds);

std::unique_ptr<SetEventPropertyCommand> createSetEventRecurrenceForeverCommand(int32_t eventId);
std::unique_ptr<SetEventPropertyCommand> createSetEventRecurrenceEndDateCommand(int32_t eventId, const QDate& endDate);
std::unique_ptr<SetEventPropertyCommand> createSetEventOccurrencesCommand(int32_t eventId, int32_t count);
std::unique_ptr<SetEventPropertyCommand> createSetEventRecurAnnuallyCommand(int32_t eventId, bool recurAnnually);
