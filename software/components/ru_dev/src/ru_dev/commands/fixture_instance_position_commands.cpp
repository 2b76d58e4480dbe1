/*
 * Undo commands that place fixture instances at a coordinate, shift them by an offset or spread
 * them evenly along an axis. Their constructors work out targets and pass them through
 * FixtureInstancePositionChanges::enter, which clamps the move and records it if anything is left
 * of it. Applying and reverting both exchange the recorded positions with the stored ones. The
 * builds gathered by that exchange wait in the command until afterEdit queues them.
 */
#include "ru_dev/commands/fixture_instance_position_commands.h"

#include <algorithm>
#include <vector>

#include <QtCore/QCoreApplication>

#include "appengine/usage_bits.h"
#include "archive/typed_access.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "output/fixture_instance.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/commands/timeline_build_queue.h"
#include "spaces/space_geometry.h"

void FixtureInstancePositionChanges::enter(uint32_t instanceId, std::optional<double> x, std::optional<double> y)
{
    const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(instanceId));
    if (!instance)
        return;
    const QPointF current = instance->location.position;
    const QPointF target(x.value_or(current.x()), y.value_or(current.y()));
    const int32_t spaceId = int32_t(instance->location.spaceId);
    // The clamp works on the offset from the current position, not on the target. From (10, 20)
    // with only x 50 given, the wanted offset is (40, 0); if the space allows (25, 0), the entry
    // becomes (35, 20).
    const QPointF allowed =
        PellixOperations::allowedPointOffset(spaceId, current, target - current, [](const QPointF& offset) { return offset; });
    // An instance that cannot move gets no entry and does not mark its space, so a command made up
    // of such instances is empty and its prepare returns false.
    if (allowed.x() == 0 && allowed.y() == 0)
        return;
    newPositions[instanceId] = current + allowed;
    if (spaceId >= 0 && size_t(spaceId) < spaces.size())
        spaces.set(size_t(spaceId));
}

bool FixtureInstancePositionChanges::sameInstances(const FixtureInstancePositionChanges& other) const
{
    return CommandIds::sameKeys(newPositions, other.newPositions);
}

void FixtureInstancePositionChanges::swap(PellixOperations::TimelineBuildMap& builds)
{
    PellixOperations::swapFixtureInstancePositions(newPositions);
    FixtureSamplerCache::onSpacesAndAncestorsChanged(spaces, builds);
}

void queueAndClearTimelineBuilds(PellixOperations::TimelineBuildMap& builds)
{
    if (!builds.empty())
        TimelineBuilder::queueBuilds(builds);
    // Emptied after queueing so that the next undo or redo does not queue the builds of this run
    // again.
    builds.clear();
}

// The undo menu names the step as it does a fixture's size; a step of the arrows shares it,
// as it merges with a typed coordinate.
SetFixtureInstancePositionCommand::SetFixtureInstancePositionCommand()
    : ArchiveCommand(QCoreApplication::translate("QObject", "Set Fixture Position"))
{
}

SetFixtureInstancePositionCommand::SetFixtureInstancePositionCommand(const bitvector& instances,
                                                                     std::optional<double> x, std::optional<double> y)
    : SetFixtureInstancePositionCommand()
{
    UsageBits::forEachBit(instances, [&](uint32_t id) { m_changes.enter(id, x, y); });
}

int SetFixtureInstancePositionCommand::id() const
{
    // The offset command inherits this id and mergeWith, which is what lets typed coordinates and
    // nudges join in one undo step.
    return CommandIds::mergeIdOf<SetFixtureInstancePositionCommand>();
}

bool SetFixtureInstancePositionCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const SetFixtureInstancePositionCommand*>(other);
    if (!newer || newer->isObsolete())
        return false;
    // Nothing is taken: this command holds the oldest positions, the newer one has
    // stored its own.
    return m_changes.newPositions.size() == newer->m_changes.newPositions.size()
        && m_changes.sameInstances(newer->m_changes);
}

void SetFixtureInstancePositionCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}

OffsetFixtureInstancePositionCommand::OffsetFixtureInstancePositionCommand(const bitvector& instances,
                                                                           const QPointF& offset)
{
    UsageBits::forEachBit(instances, [&](uint32_t id) {
        if (const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id))) {
            const QPointF target = instance->location.position + offset;
            // Both coordinates are given, and enter takes the difference from the current position
            // again to clamp it.
            m_changes.enter(id, target.x(), target.y());
        }
    });
}

DistributeFixtureInstancePositionsCommand::DistributeFixtureInstancePositionsCommand(const bitvector& instances,
                                                                                     int axis)
    : ArchiveCommand(QString())
{
    // All targets are computed before any is clamped, so one instance held back by its outline
    // does not shift the others. Passing nullopt keeps the coordinate on the other axis.
    for (const Spread& move : spread(instances, axis)) {
        if (axis == Horizontal)
            m_changes.enter(move.instanceId, move.to, std::nullopt);
        else
            m_changes.enter(move.instanceId, std::nullopt, move.to);
    }
}

// Ranks the distinct coordinates and gives each rank an equal share of the span. Coordinates 0,
// 10, 10 and 90 have three distinct values, so the step is 45 and both instances at 10 go to 45,
// while 0 and 90 stay.
std::vector<DistributeFixtureInstancePositionsCommand::Spread>
DistributeFixtureInstancePositionsCommand::spread(const bitvector& instances, int axis)
{
    std::vector<Spread> moves;
    UsageBits::forEachBit(instances, [&](uint32_t id) {
        if (const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id))) {
            const QPointF& position = instance->location.position;
            const double at = axis == Horizontal ? position.x() : position.y();
            moves.push_back({id, at, at});
        }
    });
    std::vector<double> distinct;
    distinct.reserve(moves.size());
    for (const Spread& move : moves)
        distinct.push_back(move.from);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Two distinct values are both outer ends, with nothing between them to spread. Returning here
    // also keeps steps at 2 or more, so the division below never meets zero.
    if (distinct.size() < 3)
        return {};
    const double first = distinct.front();
    const double span = distinct.back() - first;
    const double steps = double(distinct.size() - 1);
    for (Spread& move : moves) {
        // The list holds exact copies of the from values, so lower_bound finds the value itself
        // and its index is the rank.
        const auto index = std::lower_bound(distinct.begin(), distinct.end(), move.from) - distinct.begin();
        move.to = first + double(index) / steps * span;
    }
    return moves;
}

void DistributeFixtureInstancePositionsCommand::afterEdit()
{
    queueAndClearTimelineBuilds(m_builds);
}
