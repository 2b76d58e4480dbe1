#pragma once

#include <optional>

#include <QtCore/QPointF>

#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/operations/space_operations.h"
#include "stream/bitvector.h"

class Scene;

// Sets an absolute x and/or y on scenes, each kept inside its space. Before a run the map
// holds where each moving scene goes, after it where it was, so apply and revert are one
// exchange. Merges with a newer set or offset command on the same scenes, so that a drag
// in several steps is one undo step.
class SetScenePositionCommand : public ArchiveCommand
{
public:
    SetScenePositionCommand(const bitvector& scenes, std::optional<double> x, std::optional<double> y);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override { return !m_positions.empty(); }
    void apply() override { PellixOperations::swapScenePositions(m_positions); }
    void revert() override { PellixOperations::swapScenePositions(m_positions); }

    const PellixOperations::PositionMap& positions() const { return m_positions; }

protected:
    SetScenePositionCommand();
    // The committed scene towards the target, as far as its space lets it go; left out
    // when it cannot move at all.
    void enter(uint32_t sceneId, const Scene& scene, const QPointF& requestedOffset);

private:
    PellixOperations::PositionMap m_positions;
};

// Moves scenes by an offset (a drag on the canvas); shares the set command's merge id.
class OffsetScenePositionCommand : public SetScenePositionCommand
{
public:
    OffsetScenePositionCommand(const bitvector& scenes, const QPointF& offset);
};
