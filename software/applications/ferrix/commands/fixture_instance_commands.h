#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QtCore/QPointF>

#include "commands/zelvo_undo_command.h"
#include "output/fix_or_group_key.h"
#include "output/fixture_model_key.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "ru_dev/operations/fixture_cleanup.h"
#include "ru_dev/operations/fixture_deletion.h"
#include "ru_dev/operations/fixture_operations.h"
#include "stream/bitvector.h"

class GeometryCache;

// Deletes fixture instances. A fixture that loses its last instance is deleted with them
// when it has no patch; a patched one stays, unplaced and stripped of its uses.
class DeleteFixtureInstanceCommand : public ZelvoUndoCommand
{
public:
    DeleteFixtureInstanceCommand(const bitvector& instances, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    const bitvector& fixturesToDelete() const { return m_fixturesToDelete; }
    const bitvector& fixturesToKeep() const { return m_fixturesToKeep; }

private:
    void refreshSpaces();

    bitvector m_instances;
    bitvector m_spaces;
    bitvector m_fixturesToDelete;
    PellixOperations::FixtureDeletion m_deletion;
    bitvector m_fixturesToKeep;
    PellixOperations::FixtureCleaner m_cleaner;
    std::map<uint32_t, int32_t> m_orderPositions;
    TimelineBuildMap m_builds;
};

// Moves fixture instances by an offset, optionally into another space (keeping their
// place on the plan). Fixtures that change space leave the space groups and the static
// scenes of the spaces they leave.
class SetFixtureInstanceLocationCommand : public ZelvoUndoCommand
{
public:
    struct Move
    {
        int32_t instanceId = -1;
        int32_t spaceId = -1;
        double x = 0;
        double y = 0;
        bool spaceChanged = false;
    };

    SetFixtureInstanceLocationCommand(const bitvector& instances, const QPointF& offset, const EditingContext& editing);
    SetFixtureInstanceLocationCommand(const bitvector& instances, int32_t targetSpaceId, const QPointF& offset,
                                      const EditingContext& editing, GeometryCache* geometryCache);

    bool prepare() override { return !m_moves.empty(); }
    void apply() override;
    void revert() override;
    void afterEdit() override;

    const std::vector<Move>& moves() const { return m_moves; }

private:
    void move();
    void refreshSpaces();

    std::vector<Move> m_moves;
    bitvector m_spaces;
    UndoSnapshot m_snapshot;
    TimelineBuildMap m_builds;
};

// Makes an instance belong to another fixture: an existing one, or a new one of a type.
// The old fixture, when this was its only instance, is deleted (unpatched) or stripped.
class ReassignFixtureInstanceCommand : public ZelvoUndoCommand
{
public:
    ReassignFixtureInstanceCommand(int32_t instanceId, FixtureModelKey fixtureModelKey, const EditingContext& editing);
    ReassignFixtureInstanceCommand(int32_t instanceId, int32_t targetFixtureId, const EditingContext& editing);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void beforeEdit() override;
    void afterEdit() override;

    int32_t targetFixtureId() const { return m_targetFixtureId; }
    int32_t fixtureToDelete() const { return m_fixtureToDelete; }
    int32_t fixtureToStrip() const { return m_fixtureToStrip; }

private:
    void reassign();

    int32_t m_instanceId;
    int32_t m_targetFixtureId = -1;
    int32_t m_targetSpaceId = -1;
    int32_t m_instanceSpaceId = -1;
    int32_t m_fixtureToDelete = -1;
    int32_t m_fixtureToStrip = -1;
    std::unique_ptr<PellixOperations::FixtureDescription> m_description;
    TimelineBuildMap m_builds;
    bool m_wasSelected = false;
    UndoSnapshot m_snapshot;
};

// Takes fixtures out of the groups that belong to spaces.
class RemoveFixturesFromGroupsCommand : public ZelvoUndoCommand
{
public:
    RemoveFixturesFromGroupsCommand(const bitvector& fixtures, const EditingContext& editing);

    bool prepare() override { return !m_removals.empty(); }
    void apply() override;
    void revert() override;
    void afterEdit() override;

    const std::map<int32_t, std::vector<FixOrGroupKey>>& removals() const { return m_removals; }

private:
    std::map<int32_t, std::vector<FixOrGroupKey>> m_removals;
    TimelineBuildMap m_builds;
    UndoSnapshot m_snapshot;
};
