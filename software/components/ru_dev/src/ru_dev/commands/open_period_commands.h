#pragma once

#include <cstdint>

#include <QtCore/QTime>

#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "stream/bitvector.h"

// The undoable edits of the open periods of an opening-times tag set, pushed by its
// opening-times editor. A period is named by the id of its scheduling event. The first
// run makes the edit through the open-period operations; every later undo and redo puts
// back what the run before replaced. A period or set that has gone since the editor
// showed it is refused with a message.

// Deletes periods with their scheduling events, in ascending id order.
class DeleteOpenPeriodCommand : public ArchiveCommand
{
public:
    DeleteOpenPeriodCommand(const bitvector& periods, int32_t tagSetId);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

private:
    UndoSnapshot m_snapshot;
    bitvector m_periods;
    int32_t m_tagSetId;
};

// One period's start, end or both, set to a weekday (0 Sunday to 6 Saturday) and a time.
class OpenPeriodCommand : public ArchiveCommand
{
public:
    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }

protected:
    using Operation = void (*)(int32_t periodId, uint8_t day, const QTime& time, int32_t tagSetId);
    OpenPeriodCommand(const QString& title, Operation operation, int32_t periodId, int32_t day, const QTime& time,
                      int32_t tagSetId);

private:
    UndoSnapshot m_snapshot;
    int32_t m_periodId;
    int32_t m_day;
    QTime m_time;
    int32_t m_tagSetId;
    Operation m_operation;
};

// Starts the period at the day and time and keeps its length.
class MoveOpenPeriodCommand : public OpenPeriodCommand
{
public:
    MoveOpenPeriodCommand(int32_t periodId, int32_t day, const QTime& time, int32_t tagSetId);
};

class SetOpenPeriodEndCommand : public OpenPeriodCommand
{
public:
    SetOpenPeriodEndCommand(int32_t periodId, int32_t day, const QTime& time, int32_t tagSetId);
};

class SetOpenPeriodStartCommand : public OpenPeriodCommand
{
public:
    SetOpenPeriodStartCommand(int32_t periodId, int32_t day, const QTime& time, int32_t tagSetId);
};
