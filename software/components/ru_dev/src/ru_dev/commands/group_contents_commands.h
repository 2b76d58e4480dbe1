#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "korvel_widgets/commands/archive_command.h"
#include "output/fix_or_group_key.h"
#include "ru_dev/operations/timeline_operations.h"
#include "stream/bitvector.h"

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

// The IPv4 address (host order, 0 for none) of a KiNET power supply. Refuses, with a
// message, an address whose host part is zero and an address another supply uses.
class SetKinetPowerSupplyAddressCommand : public ArchiveCommand
{
public:
    SetKinetPowerSupplyAddressCommand(uint32_t supplyId, uint32_t address);

    bool prepare() override;
    void apply() override { swap(); }
    void revert() override { swap(); }

    // Whether the address has a non-zero host part by its class (A, B, C; the whole
    // address for the others). 0 passes: it means no address.
    static bool hasHostPart(uint32_t address);

private:
    void swap();

    uint32_t m_supplyId;
    uint32_t m_address;
};

// The length (ms) of timelines. Timelines already that long, and those whose last flag
// (1000 ms without flags) lies beyond the length, are left out.
class SetTimelineLengthCommand : public ArchiveCommand
{
public:
    SetTimelineLengthCommand(const bitvector& timelines, int32_t length, QUndoCommand* parent = nullptr);
    SetTimelineLengthCommand(uint32_t timelineId, int32_t length, QUndoCommand* parent = nullptr);

    bool prepare() override { return !m_lengths.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }

    const std::map<uint32_t, int32_t>& lengths() const { return m_lengths; }

private:
    void enter(uint32_t timelineId, int32_t length);
    void swap();

    std::map<uint32_t, int32_t> m_lengths;
};
