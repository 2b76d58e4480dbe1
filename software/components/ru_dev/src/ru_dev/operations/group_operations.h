#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "archive/object_ptr.h"
#include "groups/group.h"
#include "output/fix_or_group_key.h"
#include "ru_dev/operations/space_operations.h"
#include "ru_dev/operations/timeline_operations.h"
#include "stream/bitvector.h"

// Group membership and group removal with undo. When a member goes away (a fixture is
// deleted, leaves a space, a group is deleted) its key leaves every group that holds it,
// and every timeline built from a changed group, or from a group that contains one, is
// queued for rebuilding. All of it runs inside the calling command's edit context on the
// GUI thread; database errors pass to the command runner, which aborts the edit.
namespace PellixOperations {

// One bit per group id: the capacity of the group array.
inline constexpr size_t GROUP_MASK_BITS = 1867;

struct RemovedGroupMember
{
    FixOrGroupKey key;
    // Where the key stood in the group's member list when it was removed.
    int32_t position = -1;

    bool operator==(const RemovedGroupMember&) const = default;
};
// Group id to the members taken out of it, in the order they were taken; later calls
// append behind earlier ones. Owned by the caller, emptied by it.
using GroupMembershipUndo = std::map<uint32_t, std::vector<RemovedGroupMember>>;
// Which groups a removal considers; empty means every group.
using GroupPredicate = std::function<bool(const Group&)>;

// Takes the key out of every group that holds it, recording each position.
void removeKeyFromGroups(const FixOrGroupKey& key, GroupMembershipUndo& undo, TimelineBuildMap& builds);
// The same for several keys in one walk over the groups, in key order per group, for the
// groups the predicate accepts.
void removeKeysFromGroups(const std::vector<FixOrGroupKey>& keys, GroupMembershipUndo& undo,
                          TimelineBuildMap& builds, const GroupPredicate& predicate = {});
// Puts back what the undo map records, member order included; the map stays as it is.
void restoreGroupMembership(const GroupMembershipUndo& undo, TimelineBuildMap& builds);
// Queues the timelines that use each group of the mask.
void rebuildGroupUsers(const bitvector& mask, TimelineBuildMap& builds);

// One deleted group and what its deletion took away.
struct GroupRemoval
{
    int32_t groupId = -1;
    // Held from the removal until the restore.
    Archive::ConstObjectPtr<Group> group;
    // Parent group id to the position the group had in it; -1 until removed.
    std::map<int32_t, int32_t> parents;
    // Trigger action id to the group reference it held (after a removal) or will get
    // back (after a restore).
    std::map<uint32_t, int32_t> triggerActions;
};
using GroupRemovals = std::vector<GroupRemoval>;

// Fills one record per group of the set, ascending, with its root group and every group
// that holds it as parents.
void prepareGroupRemovals(const std::set<int32_t>& groupIds, GroupRemovals& removals);
// Deletes the prepared groups: out of their parents, timelines and trigger actions, their
// numbers or fixture-type registrations released, then out of the group array. May run
// again on a restored vector without a new prepare.
void removeGroups(GroupRemovals& removals, TimelineUndoEntries& timelineUndo, TimelineBuildMap& builds);
// Undoes removeGroups. Without a timeline undo map the caller restores the timelines.
void restoreGroups(GroupRemovals& removals, TimelineUndoEntries* timelineUndo, TimelineBuildMap& builds);
// Trigger action id to a group reference.
using TriggerActionGroups = std::map<uint32_t, int32_t>;
// Exchanges the group reference of each listed trigger action with the map's value;
// actions without a group reference stay as they are. Twice restores both sides.
void swapTriggerActionGroups(TriggerActionGroups& actions);

// Deletes a group that has no members left (the default group of a fixture type whose
// last fixture went): out of the parent (-1: its root group) and of every group that
// holds it, out of trigger actions, its number or fixture-type registration released.
GroupRemoval removeGroupFromParents(int32_t groupId, int32_t parentId);
// Puts such a group back under its id, in its parents at its former places.
void restoreRemovedGroup(GroupRemoval& removal);

} // namespace PellixOperations

// The groups of the mask and every group that contains one of them, directly or through
// other groups (GROUP_MASK_BITS bits). Cycles of groups end.
bitvector expandGroupMaskToAncestors(const bitvector& mask);
