/*
 * Checks and runs the edits of open periods, which are made by functions of ZelvoOperations.
 * prepare() refuses an unset id silently and a vanished period or set with a message. apply()
 * passes the edit as a lambda to the command's UndoSnapshot, and since revert() calls apply() too,
 * it is the snapshot that tells a first run from an undo or redo. The start, end and shift
 * commands differ just in the title and the function pointer they hand to OpenPeriodCommand.
 */
#include "ru_dev/commands/open_period_commands.h"

#include <QtCore/QObject>

#include "appengine/usage_bits.h"
#include "ru_dev/commands/command_refusal.h"
#include "ru_dev/operations/open_period_operations.h"

namespace open_period_commands_detail {

constexpr int32_t NO_ID = -1;
constexpr int32_t LAST_WEEKDAY = 6;

bool refuseGonePeriod(const QString& title)
{
    return refuseWithTitledMessage(title, QObject::tr("The open period no longer exists."));
}

} // namespace open_period_commands_detail

using namespace open_period_commands_detail;

// --- Delete -------------------------------------------------------------------------------

DeleteOpenPeriodCommand::DeleteOpenPeriodCommand(const bitvector& periods, int32_t tagSetId)
    : ArchiveCommand(QObject::tr("Delete Open Period")), m_periods(periods), m_tagSetId(tagSetId)
{
}

bool DeleteOpenPeriodCommand::prepare()
{
    if (m_periods.none() || m_tagSetId == NO_ID)
        return false;
    // One missing period refuses the whole deletion, so a selection is never deleted in part. With
    // periods 3, 5 and 8 selected and 5 gone, the short circuit skips the lookup of 8.
    bool allThere = true;
    UsageBits::forEachBit(m_periods, [&](uint32_t periodId) {
        allThere = allThere && ZelvoOperations::hasOpenPeriod(int32_t(periodId), m_tagSetId);
    });
    return allThere || refuseGonePeriod(text());
}

void DeleteOpenPeriodCommand::apply()
{
    // All deletions share one snapshot run, so a single undo brings back the whole selection.
    m_snapshot.run(*this, [this] {
        UsageBits::forEachBit(m_periods, [this](uint32_t periodId) {
            ZelvoOperations::deleteOpenPeriod(int32_t(periodId), m_tagSetId);
        });
    });
}

// --- Start, end and shift -----------------------------------------------------------------

OpenPeriodCommand::OpenPeriodCommand(const QString& title, Operation operation, int32_t periodId, int32_t day,
                                     const QTime& time, int32_t tagSetId)
    : ArchiveCommand(title),
      m_periodId(periodId),
      m_day(day),
      m_time(time),
      m_tagSetId(tagSetId),
      m_operation(operation)
{
}

bool OpenPeriodCommand::prepare()
{
    if (m_periodId == NO_ID || m_tagSetId == NO_ID)
        return false;
    // A weekday or time the editor cannot show would be stored as it stands.
    if (m_day < 0 || m_day > LAST_WEEKDAY || !m_time.isValid())
        return false;
    // Looked up last, so the message appears just for a well-formed request.
    return ZelvoOperations::hasOpenPeriod(m_periodId, m_tagSetId) || refuseGonePeriod(text());
}

void OpenPeriodCommand::apply()
{
    // The narrowing to uint8_t relies on the range check in prepare(): a day of 0 to 6 passes
    // unchanged, while -1 would arrive as 255.
    m_snapshot.run(*this, [this] { m_operation(m_periodId, uint8_t(m_day), m_time, m_tagSetId); });
}

MoveOpenPeriodCommand::MoveOpenPeriodCommand(int32_t periodId, int32_t day, const QTime& time, int32_t tagSetId)
    : OpenPeriodCommand(QObject::tr("Shift Open Period"), &ZelvoOperations::moveOpenPeriod, periodId, day, time,
                        tagSetId)
{
}

SetOpenPeriodEndCommand::SetOpenPeriodEndCommand(int32_t periodId, int32_t day, const QTime& time, int32_t tagSetId)
    : OpenPeriodCommand(QObject::tr("Set Open Period End"), &ZelvoOperations::setOpenPeriodEnd, periodId, day, time,
                        tagSetId)
{
}

SetOpenPeriodStartCommand::SetOpenPeriodStartCommand(int32_t periodId, int32_t day, const QTime& time,
                                                     int32_t tagSetId)
    : OpenPeriodCommand(QObject::tr("Set Open Period Start"), &ZelvoOperations::setOpenPeriodStart, periodId, day,
                        time, tagSetId)
{
}
