/*
 * Holds the lengths to set as a map from timeline id to milliseconds and exchanges it with the
 * archive on every run, so undo and redo are the same step. The constructors pass each wanted
 * timeline through enter(), which keeps only those that can and need to change; if none is left,
 * prepare() refuses the command. After each successful commit the map holds what that run
 * replaced, ready for the opposite run.
 */
#include "ru_dev/commands/timeline_length_commands.h"

#include <QtCore/QObject>

#include "appengine/usage_bits.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "programming/timeline.h"
#include "ru_dev/operations/timeline_operations.h"

namespace timeline_length_detail {

int32_t lastFlagTimeOr1000(const Timeline& timeline)
{
    const auto& byTime = timeline.flags.get<TimelineMarkerIndex::ByTime>();
    return byTime.empty() ? 1000 : byTime.rbegin()->time;
}

} // namespace timeline_length_detail

using namespace timeline_length_detail;

// --- Timeline length ------------------------------------------------------------------

SetTimelineLengthCommand::SetTimelineLengthCommand(const bitvector& timelines, int32_t length, QUndoCommand* parent)
    : ArchiveCommand(QObject::tr("Set Timeline Length"), parent)
{
    UsageBits::forEachBit(timelines, [&](uint32_t timelineId) { enter(timelineId, length); });
}

SetTimelineLengthCommand::SetTimelineLengthCommand(uint32_t timelineId, int32_t length, QUndoCommand* parent)
    : ArchiveCommand(QObject::tr("Set Timeline Length"), parent)
{
    enter(timelineId, length);
}

void SetTimelineLengthCommand::enter(uint32_t timelineId, int32_t length)
{
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    // A length equal to the last flag's time is accepted: with the last flag at 5000, 5000 is
    // entered and 4999 is not.
    if (!timeline || timeline->getLength() == length || length < lastFlagTimeOr1000(*timeline))
        return;
    m_lengths[timelineId] = length;
}

void SetTimelineLengthCommand::swap()
{
    std::map<uint32_t, int32_t> previous;
    for (const auto& [timelineId, length] : m_lengths) {
        auto timeline = Archive::edit<Timeline>(Archive::ObjectId(timelineId));
        if (!timeline)
            throw Archive::archive_exception(Archive::ErrorCode::FindError, Archive::ObjectId(timelineId),
                                             Timeline::ARRAY_ID);
        previous[timelineId] = PellixOperations::setTimelineLength(*timeline, length);
    }
    // Replaced only after the commit: if a timeline is missing and the loop throws, m_lengths
    // still holds this run's lengths.
    whenCommitted([this, previous = std::move(previous)]() mutable { m_lengths = std::move(previous); });
}
