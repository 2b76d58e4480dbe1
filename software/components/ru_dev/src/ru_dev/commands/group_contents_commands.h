#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "korvel_widgets/commands/archive_command.h"
#include "output/fix_or_group_key.h"
#include "ru_dev/operations/timeline_operations.h"

// Members dropped into a group. Only the keys the group accepts (no duplicate, no cycle of
// groups, elements of DALI fixtures only in a space group) are kept, in the given order;
// they go in one after another from the insert position (-1 appends all).
class InsertKeysIntoGroupCommand : public ArchiveCommand
{
public:
    InsertKeysIntoGroupCommand(int32_t groupId, std::vector<FixOrGroupKey> keys, int32_t position,
                               QUndoCommand* parent = nullptr);

    bool prepare() override;
    void apply() override;
    void revert() override;
    void afterEdit() override;

    const std::vector<FixOrGroupKey>& keys() const { return m_keys; }

private:
    int32_t m_groupId;
    std::vector<FixOrGroupKey> m_keys;
    int32_t m_position;
    PellixOperations::TimelineBuildMap m_builds;
};

// Members taken out of a group; undo puts each back where it stood.
class RemoveKeysFromGroupCommand : public ArchiveCommand
{
public:
    RemoveKeysFromGroupCommand(int32_t groupId, const std::vector<FixOrGroupKey>& keys,
                               QUndoCommand* parent = nullptr);

    bool prepare() override { return !m_removed.empty(); }
    void apply() override;
    void revert() override;
    void afterEdit() override;

private:
    int32_t m_groupId;
    // The key and the position it had before the last removal (-1 before the first).
    std::vector<std::pair<FixOrGroupKey, int32_t>> m_removed;
    PellixOperations::TimelineBuildMap m_builds;
};
