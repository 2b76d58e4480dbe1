#pragma once

#include <cstdint>

#include <QtCore/QTime>

#include "event/scheduling_types.h"
#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/commands/renumber_objects_command.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "tags/tag.h"

// The undoable edits of tag sets and of the timing of scheduled tags, pushed by the tag
// helpers and components, the calendar page and the tagging views. The first run makes
// the edit; every later undo and redo puts back what the run before replaced. A tag or a
// tag set that has gone since the caller read it is refused with a message; an edit that
// would change nothing is refused without one.

// The refusals of a command whose tag or tag set has gone: a message box under the
// command's title. Always false.
bool refuseGoneTag(const QString& title);
bool refuseGoneTagSet(const QString& title);

// Switches a tag set on or off. Switching it off takes its tags out of the touch
// stations' tagged skin maps.
class SetTagSetEnabledCommand : public ArchiveCommand
{
public:
    SetTagSetEnabledCommand(int32_t tagSetId, bool enabled);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

private:
    UndoSnapshot m_snapshot;
    int32_t m_tagSetId;
    bool m_enabled;
};

// The time of day at which a type-of-day or season tag set changes its tag; the set's
// schedule is rebuilt. Successive times of one set merge into one undo step.
class SetTagSetUpdateTimeCommand : public ArchiveCommand
{
public:
    SetTagSetUpdateTimeCommand(int32_t tagSetId, const QTime& updateTime);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    // Accepts type-of-day and season sets only, and keeps the kind.
    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

private:
    UndoSnapshot m_snapshot;
    int32_t m_tagSetId;
    uint8_t m_kind = 0;
    QTime m_updateTime;
};

// Moves a tag within its set: the new place is an insertion place from 0 to the number
// of tags, before the tag that stands there. Place 0 makes the tag the set's default tag,
// which loses its scheduled events.
class ReorderTagCommand : public ArchiveCommand
{
public:
    ReorderTagCommand(int32_t tagId, int newPlace);

    // Finds the old place; refuses a move that would leave the order as it is.
    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

    int oldPlace() const { return m_oldPlace; }

private:
    UndoSnapshot m_snapshot;
    int32_t m_tagId;
    int m_newPlace;
    int m_oldPlace = -1;
    int32_t m_tagSetId = -1;
};

// The base of the edits of one scheduled tag's timing: the first run changes the tag and
// rebuilds the schedule of the tag's set.
class TagTimingCommand : public ArchiveCommand
{
public:
    void apply() override;
    void revert() override { apply(); }

    int32_t tagId() const { return m_tagId; }

protected:
    TagTimingCommand(const QString& title, int32_t tagId);

    // The committed tag of class T; empty after a refusal with a message when the tag has
    // gone (or its id now names a tag of another kind).
    template <class T>
    Archive::ConstObjectPtr<T> existingTag();
    // The change itself, in the open edit context.
    virtual void edit() = 0;
    // When a merging subclass takes in a newer command of its own class for the same tag.
    bool absorb(const TagTimingCommand& newer);

private:
    UndoSnapshot m_snapshot;
    int32_t m_tagId;
};

// The day and month (0 January to 11 December) of an annual-event tag. Changing the day
// or the month step by step merges; changing both at once starts a new undo step.
class SetAnnualEventTagDateCommand : public TagTimingCommand
{
public:
    SetAnnualEventTagDateCommand(int32_t tagId, int day, int month);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    // A date that no year has (30 February, 31 April) is refused.
    bool prepare() override;

    static bool isValidDate(int day, int month);

protected:
    void edit() override;

private:
    int m_day;
    int m_month;
};

// Gives a weekday (0 Sunday to 6 Saturday) to a days-of-week tag, taking it from the tag
// that had it, or takes it away, so that at most one tag holds each weekday.
class SetDayInDayOfWeekTagCommand : public TagTimingCommand
{
public:
    SetDayInDayOfWeekTagCommand(uint8_t weekday, int32_t tagId, bool on);

    bool prepare() override;

protected:
    void edit() override;

private:
    uint8_t m_weekday;
    bool m_on;
};

// Switches a time tag to a fixed time of day (hour and minute).
class SetTagActualTimeCommand : public TagTimingCommand
{
public:
    SetTagActualTimeCommand(int32_t tagId, const QTime& time);

    bool prepare() override;

protected:
    void edit() override;

private:
    QTime m_time;
};

// The offset in minutes of an astronomical time tag; successive offsets of one tag merge.
class SetTagAstroOffsetCommand : public TagTimingCommand
{
public:
    SetTagAstroOffsetCommand(int32_t tagId, int offsetMinutes);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override;

protected:
    void edit() override;

private:
    int m_offsetMinutes;
};

// The astronomical event of a time tag (AstronomicalEvent); the offset becomes 0.
class SetTagAstronomicalEventCommand : public TagTimingCommand
{
public:
    SetTagAstronomicalEventCommand(int32_t tagId, uint8_t event);

    bool prepare() override;

protected:
    void edit() override;

private:
    uint8_t m_event;
};

// The event and the offset of a time tag at once, from an astronomical time whose offset
// is in seconds (kept in whole minutes, truncated toward zero); no event means a fixed
// time. Successive times of one tag merge.
class SetTagAstroTimeCommand : public TagTimingCommand
{
public:
    SetTagAstroTimeCommand(int32_t tagId, const Scheduling::AstroTime& time);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override;

    uint8_t event() const { return m_event; }
    int offsetMinutes() const { return m_offsetMinutes; }

protected:
    void edit() override;

private:
    uint8_t m_event;
    int m_offsetMinutes;
};

// The user number of a tag, unique within the tag's set: two sets may each have a tag 1.
class SetTagUserNumberCommand : public RenumberObjectsCommand<Tag>
{
public:
    SetTagUserNumberCommand(int32_t tagId, uint32_t number);

    int32_t scope(Archive::ObjectId objectId) const override;
};
