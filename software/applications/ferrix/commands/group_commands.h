#pragma once

#include <cstdint>

#include "commands/zelvo_undo_command.h"
#include "ru_dev/commands/undo_snapshot.h"
#include "ru_dev/operations/group_operations.h"
#include "stream/bitvector.h"

// A group of a space: from the selected fixtures (all of one space) or empty. It owns a
// pixel matrix whose sampler follows where its fixtures are placed.
class CreateGroupCommand : public ZelvoUndoCommand
{
public:
    // A space can hold this many groups.
    static constexpr int MAX_GROUPS_PER_SPACE = 60;

    // nextSpaceColour: the project's counter of space colours, which a new group advances.
    CreateGroupCommand(const bitvector& fixtures, const EditingContext& editing, uint32_t& nextSpaceColour);
    CreateGroupCommand(int32_t spaceId, const EditingContext& editing, uint32_t& nextSpaceColour);

    bool prepare() override;
    void apply() override;
    void revert() override { apply(); }
    void beforeEdit() override;
    void afterEdit() override;

    int32_t spaceId() const { return m_spaceId; }
    int32_t groupId() const { return m_groupId; }
    int32_t pixelMatrixId() const { return m_pixelMatrixId; }

private:
    void create();

    uint32_t* m_nextSpaceColour;
    bitvector m_fixtures;
    int32_t m_spaceId = -1;
    int32_t m_groupId = -1;
    int32_t m_pixelMatrixId = -1;
    UndoSnapshot m_snapshot;
    TimelineBuildMap m_builds;
};

// Deletes the space groups of a set (other groups are left alone) with their pixel
// matrices and samplers, and takes them off the touch stations' pages.
class DeleteGroupsCommand : public ZelvoUndoCommand
{
public:
    DeleteGroupsCommand(const bitvector& groups, const EditingContext& editing);

    bool prepare() override { return !m_removals.empty(); }
    void apply() override;
    void revert() override { apply(); }
    void beforeEdit() override;
    void afterEdit() override;

private:
    bitvector m_groups;
    bitvector m_pixelMatrices;
    PellixOperations::GroupRemovals m_removals;
    TimelineBuildMap m_builds;
    UndoSnapshot m_snapshot;
};
