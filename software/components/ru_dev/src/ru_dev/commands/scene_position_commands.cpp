/*
 * Turns scene ids plus a wished-for place, absolute or relative, into a map of target positions on
 * which prepare, apply, revert and merge then work. The constructors read the committed scenes and
 * hand an offset to enter(), which records a target only if the scene's space lets it move. The
 * two commands differ just in how they arrive at that offset.
 */
#include "ru_dev/commands/scene_position_commands.h"

#include <QtCore/QObject>

#include "appengine/usage_bits.h"
#include "archive/typed_access.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/commands/placed_move.h"
#include "scenes/scene.h"
#include "spaces/space_geometry.h"

namespace scene_position_detail {

// Calls f(scene id, committed scene) for each existing scene of the set, ascending.
template <class F>
void forEachScene(const bitvector& scenes, F&& f)
{
    UsageBits::forEachBit(scenes, [&](uint32_t sceneId) {
        if (const auto scene = Archive::get<Scene>(Archive::ObjectId(sceneId)))
            f(sceneId, *scene);
    });
}

} // namespace scene_position_detail

SetScenePositionCommand::SetScenePositionCommand() : ArchiveCommand(QObject::tr("Set Scene Position")) {}

SetScenePositionCommand::SetScenePositionCommand(const bitvector& scenes, std::optional<double> x,
                                                 std::optional<double> y)
    : SetScenePositionCommand()
{
    scene_position_detail::forEachScene(scenes, [&](uint32_t sceneId, const Scene& scene) {
        const QPointF& current = scene.location.position;
        // A coordinate that was not given keeps the scene's own: x = 5 without y, on a scene at
        // (2, 7), wants (5, 7), which is an offset of (3, 0).
        const QPointF wanted(x.value_or(current.x()), y.value_or(current.y()));
        enter(sceneId, scene, wanted - current);
    });
}

void SetScenePositionCommand::enter(uint32_t sceneId, const Scene& scene, const QPointF& requestedOffset)
{
    if (const std::optional<QPointF> target = PellixOperations::placedMoveTarget(scene.location, requestedOffset))
        m_positions[sceneId] = *target;
}

int SetScenePositionCommand::id() const
{
    return CommandIds::mergeIdOf<SetScenePositionCommand>();
}

bool SetScenePositionCommand::mergeWith(const QUndoCommand* other)
{
    // The cast also matches the derived offset command, so a drag step can merge into a set
    // command.
    const auto* newer = dynamic_cast<const SetScenePositionCommand*>(other);
    if (!newer || newer->isObsolete())
        return false;
    // Nothing is taken: this command holds the positions from before the first step.
    return CommandIds::sameKeys(m_positions, newer->m_positions);
}

OffsetScenePositionCommand::OffsetScenePositionCommand(const bitvector& scenes, const QPointF& offset)
{
    scene_position_detail::forEachScene(scenes,
                                        [&](uint32_t sceneId, const Scene& scene) { enter(sceneId, scene, offset); });
}
