#pragma once

#include <optional>
#include <vector>

#include <QtCore/QPointF>

#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/operations/space_operations.h"
#include "stream/bitvector.h"

// The moves of a selection of fixture instances: where each instance that really moves
// goes (after each run: where it was), and the spaces they lie in. Every move is clamped
// to the outline of the instance's space. Shared by the position commands and the
// reflection.
struct FixtureInstancePositionChanges
{
    static constexpr size_t SPACE_BITS = 30;

    PellixOperations::PositionMap newPositions;
    bitvector spaces = bitvector(SPACE_BITS);

    // The instance (committed) towards the target made of the given coordinates and its
    // own for the others; entered only when its space lets it move at all.
    void enter(uint32_t instanceId, std::optional<double> x, std::optional<double> y);
    bool empty() const { return newPositions.empty(); }
    // The same instance ids, in the same order.
    bool sameInstances(const FixtureInstancePositionChanges& other) const;
    // The body of apply and revert: exchanges the positions and refreshes the sampling of
    // the spaces and their ancestors.
    void swap(PellixOperations::TimelineBuildMap& builds);
};

// Sets an absolute x and/or y on fixture instances. Merges with a newer set or offset
// command on the same instances, so that a run of nudges is one undo step.
class SetFixtureInstancePositionCommand : public ArchiveCommand
{
public:
    SetFixtureInstancePositionCommand(const bitvector& instances, std::optional<double> x, std::optional<double> y);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    bool prepare() override { return !m_changes.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }
    void afterEdit() override;

    const FixtureInstancePositionChanges& changes() const { return m_changes; }

protected:
    SetFixtureInstancePositionCommand();
    void swap() { m_changes.swap(m_builds); }

    FixtureInstancePositionChanges m_changes;
    PellixOperations::TimelineBuildMap m_builds;
};

// Moves fixture instances by an offset; shares the set command's merge id.
class OffsetFixtureInstancePositionCommand : public SetFixtureInstancePositionCommand
{
public:
    OffsetFixtureInstancePositionCommand(const bitvector& instances, const QPointF& offset);
};

// Spreads the instances evenly along one axis between the outermost distinct
// coordinates; instances that shared a coordinate keep sharing it. Never merges.
class DistributeFixtureInstancePositionsCommand : public ArchiveCommand
{
public:
    enum Axis
    {
        Horizontal = 1,
        Vertical = 2,
    };

    DistributeFixtureInstancePositionsCommand(const bitvector& instances, int axis);

    // Where each existing instance goes along the axis, before its space's outline clamps
    // it; none while fewer than three distinct coordinates are there to spread.
    struct Spread
    {
        uint32_t instanceId;
        double from;
        double to;
    };
    static std::vector<Spread> spread(const bitvector& instances, int axis);

    bool prepare() override { return !m_changes.empty(); }
    void apply() override { m_changes.swap(m_builds); }
    void revert() override { m_changes.swap(m_builds); }
    void afterEdit() override;

    const FixtureInstancePositionChanges& changes() const { return m_changes; }

private:
    FixtureInstancePositionChanges m_changes;
    PellixOperations::TimelineBuildMap m_builds;
};

// Hands the builds to the frame-array builder and empties the map.
void queueAndClearTimelineBuilds(PellixOperations::TimelineBuildMap& builds);
