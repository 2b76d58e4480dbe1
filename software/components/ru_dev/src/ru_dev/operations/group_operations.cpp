/*
 * Takes groups, or single keys in groups, out of the project and puts them back from undo records.
 * Removal runs in two passes: every group first leaves its parents, which notes its positions, and
 * then loses its timeline rows, trigger actions, registrations and object. Restoring brings the
 * objects back first and then replays the positions in reverse. Along the way a bit mask collects
 * the changed groups; it is widened to their ancestors at the end, so that timelines addressing
 * any of them are rebuilt. The usage index has to be kept in step with every nested key.
 */
#include "ru_dev/operations/group_operations.h"

#include <algorithm>
#include <utility>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "ru_dev/operations/existing_objects.h"
#include "triggers/trigger_action.h"

namespace PellixOperations::group_operations_detail {

constexpr int32_t GROUP_KIND = 5;
constexpr int32_t ACTION_KIND = 18;
constexpr int32_t USER_GROUPS_ROOT = int32_t(Group::ALL_GROUPS);
constexpr int32_t FIXTURE_TYPE_GROUPS_ROOT = int32_t(Group::ALL_FIXTURES);

bitvector emptyMask()
{
    return bitvector(PellixOperations::GROUP_MASK_BITS);
}

// Ids below zero or beyond the mask are ignored; the sign is tested first because the cast would
// turn -1 into a huge index.
void setBit(bitvector& mask, int64_t groupId)
{
    if (groupId >= 0 && size_t(groupId) < mask.size())
        mask.set(size_t(groupId));
}

// Archive::restore takes a write handle; the record holds the removed version read-only.
Archive::ObjectPtr<Archive::ObjectBase> restorable(const Archive::PointerBase& removed)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle;
    static_cast<Archive::PointerBase&>(handle) = removed;
    return handle;
}

// The root group that lists a group: fixture-type groups sit under group 1, everything
// else (space groups included) under group 0.
int32_t rootOf(int32_t groupId)
{
    const auto id = Archive::ObjectId(groupId);
    return Group::isUserGroupId(id) || Group::isSpaceGroupId(id) ? USER_GROUPS_ROOT : FIXTURE_TYPE_GROUPS_ROOT;
}

void addParents(PellixOperations::GroupRemoval& record, int32_t root)
{
    // The root is entered by hand, since noteNestedGroup indexes only plain groups as parents. The
    // -1 stands for a position not known yet. As emplace leaves existing entries alone, a parent
    // found both ways is listed once and a reused record keeps what it has.
    record.parents.emplace(root, -1);
    for (const uint32_t parent : UsageTracker::usersOf(GROUP_KIND, record.groupId, GROUP_KIND))
        record.parents.emplace(int32_t(parent), -1);
}

// The usage index lists plain groups as users of the groups nested in them; a member key
// of another kind, or in another kind of group, is not indexed.
void noteNestedGroup(const Group& group, int32_t groupId, const FixOrGroupKey& key, bool added)
{
    if (key.kind() != FixOrGroupKey::Kind::Group || !group.isPlainGroup())
        return;
    if (added)
        UsageTracker::addUsage(GROUP_KIND, key.objectId(), GROUP_KIND, groupId);
    else
        UsageTracker::removeUsage(GROUP_KIND, key.objectId(), GROUP_KIND, groupId);
}

// First pass of a removal: out of every parent, remembering where it stood.
void detachFromParents(PellixOperations::GroupRemoval& record, bitvector& mask)
{
    const FixOrGroupKey key = FixOrGroupKey::group(uint16_t(record.groupId));
    for (auto& [parentId, position] : record.parents) {
        auto parent = editExisting<Group>(uint32_t(parentId));
        // Overwrites the position from any earlier run, so the record matches the parent's present
        // order.
        position = parent->removeKey(key);
        noteNestedGroup(*parent, parentId, key, false);
        // Group 0 stays out of the mask, so a change of its list alone rebuilds nothing; group 1
        // does go in.
        if (parentId != USER_GROUPS_ROOT)
            setBit(mask, parentId);
    }
}

// Inserts at the recorded positions, which fit only if the parents are in the state they had right
// after this group left. With several records the caller therefore has to go backwards.
void reattachToParents(const PellixOperations::GroupRemoval& record, bitvector& mask)
{
    const FixOrGroupKey key = FixOrGroupKey::group(uint16_t(record.groupId));
    for (const auto& [parentId, position] : record.parents) {
        auto parent = editExisting<Group>(uint32_t(parentId));
        parent->insertKey(key, position);
        noteNestedGroup(*parent, parentId, key, true);
        if (parentId != USER_GROUPS_ROOT)
            setBit(mask, parentId);
    }
}

// Second pass of a removal, after the timelines: trigger actions, registrations, nested
// group usage, then the group itself.
void deleteGroup(PellixOperations::GroupRemoval& record)
{
    const UsageIdSet actions = UsageTracker::usersOf(GROUP_KIND, record.groupId, ACTION_KIND);
    if (!actions.empty()) {
        // The swap exchanges this -1 with the action's reference. If action 12 points to group 40,
        // the action ends with -1 and the record with 40, ready for the way back.
        for (const uint32_t action : actions)
            record.triggerActions[action] = -1;
        PellixOperations::swapTriggerActionGroups(record.triggerActions);
    }

    // Read only now, after the first pass. A group that was also a parent of another removed group
    // has already lost that key, and this is the version that comes back later.
    record.group = PellixOperations::currentExisting<Group>(uint32_t(record.groupId));
    const Group& group = *record.group;
    if (group.kind() == GroupKind::FixtureType)
        UsageTracker::removeModelGroup(group.fixtureModelKey().value());
    else if (group.userId.number() != 0)
        UsageTracker::releaseNumber(GROUP_KIND, uint32_t(group.userId.number()), -1);
    for (const FixOrGroupKey& key : group.keys)
        if (key.kind() == FixOrGroupKey::Kind::Group)
            UsageTracker::removeUsage(GROUP_KIND, key.objectId(), GROUP_KIND, record.groupId);
    Archive::remove(Group::ARRAY_ID, record.group);
}

void undeleteGroup(PellixOperations::GroupRemoval& record)
{
    Archive::restore(Group::ARRAY_ID, restorable(record.group));
    const Group& group = *record.group;
    if (group.kind() == GroupKind::FixtureType)
        UsageTracker::updateModelGroup(group.fixtureModelKey().value(), record.groupId);
    else if (group.userId.number() != 0)
        UsageTracker::claimNumber(GROUP_KIND, uint32_t(group.userId.number()), false, -1);
    // The removal dropped these for every kind of group; put back only what activation
    // records, the members of plain groups.
    for (const FixOrGroupKey& key : group.keys)
        noteNestedGroup(group, record.groupId, key, true);
    // Dropped last, because the reference used above points into this handle.
    record.group = {};
    // The second swap returns the old group ids to the actions and leaves -1 in the record, as a
    // further removal needs.
    if (!record.triggerActions.empty())
        PellixOperations::swapTriggerActionGroups(record.triggerActions);
}

void rebuildWithAncestors(const bitvector& mask, PellixOperations::TimelineBuildMap& builds)
{
    PellixOperations::rebuildGroupUsers(expandGroupMaskToAncestors(mask), builds);
}

} // namespace PellixOperations::group_operations_detail

namespace PellixOperations {

using namespace group_operations_detail;

void removeKeyFromGroups(const FixOrGroupKey& key, GroupMembershipUndo& undo, TimelineBuildMap& builds)
{
    removeKeysFromGroups({key}, undo, builds);
}

void removeKeysFromGroups(const std::vector<FixOrGroupKey>& keys, GroupMembershipUndo& undo,
                          TimelineBuildMap& builds, const GroupPredicate& predicate)
{
    bitvector mask = emptyMask();
    // Walks every group but opens one for editing only when it holds one of the keys, so untouched
    // groups get no new version.
    auto groups = Archive::iterateForEdit<Group>();
    while (groups.advance()) {
        if (predicate && !predicate(*groups))
            continue;
        Archive::ObjectPtr<Group> writable;
        for (const FixOrGroupKey& key : keys) {
            // Looked up where the group stands now, after this walk's earlier removals,
            // so that each recorded position is the one the key had when it went.
            const Group& group = writable ? *writable : *groups;
            // Also covers a key listed twice: the second time it is gone and no second undo entry
            // is made.
            if (group.indexOfKey(key) < 0)
                continue;
            if (!writable)
                writable = groups.edit();
            const int position = writable->removeKey(key);
            const auto groupId = groups.current().objectId();
            // Appended in order of removal. With X and Y taken from X, Y, Z, both are recorded at
            // position 0, because Y had moved up by then.
            undo[uint32_t(groupId)].push_back({key, position});
            noteNestedGroup(*writable, int32_t(groupId), key, false);
            setBit(mask, groupId);
        }
    }
    if (mask.any())
        rebuildWithAncestors(mask, builds);
}

void restoreGroupMembership(const GroupMembershipUndo& undo, TimelineBuildMap& builds)
{
    if (undo.empty())
        return;
    bitvector mask = emptyMask();
    for (const auto& [groupId, removed] : undo) {
        if (removed.empty())
            continue;
        auto group = editExisting<Group>(groupId);
        // Last removed goes in first. In the X, Y, Z case Y returns at 0 and then X at 0, which
        // gives the old order; forwards they would end up as Y, X, Z.
        for (auto entry = removed.rbegin(); entry != removed.rend(); ++entry) {
            group->insertKey(entry->key, entry->position);
            noteNestedGroup(*group, int32_t(groupId), entry->key, true);
        }
        setBit(mask, groupId);
    }
    rebuildWithAncestors(mask, builds);
}

void rebuildGroupUsers(const bitvector& mask, TimelineBuildMap& builds)
{
    for (size_t group = mask.find_first(); group != bitvector::npos; group = mask.find_next(group))
        addKeyTimelineBuilds(FixOrGroupKey::group(uint16_t(group)), builds, false);
}

void prepareGroupRemovals(const std::set<int32_t>& groupIds, GroupRemovals& removals)
{
    // Grows by at least half, so a slowly growing set does not reallocate each time. With capacity
    // 8 and 9 groups, the larger of 9 and 12 is reserved.
    if (removals.capacity() < groupIds.size())
        removals.reserve(std::max(groupIds.size(), removals.capacity() + removals.capacity() / 2));
    // The set is sorted, so record n belongs to the n-th smallest id, and a repeat with the same
    // set finds its own records in place.
    removals.resize(groupIds.size());
    size_t index = 0;
    for (const int32_t groupId : groupIds) {
        GroupRemoval& record = removals[index++];
        // A record left from another group would put that group's parents and actions
        // on this one.
        if (record.groupId != groupId) {
            record = GroupRemoval();
            record.groupId = groupId;
        }
        addParents(record, rootOf(groupId));
    }
}

void removeGroups(GroupRemovals& removals, TimelineUndoEntries& timelineUndo, TimelineBuildMap& builds)
{
    bitvector mask = emptyMask();
    // All groups leave their parents before any is deleted. A parent may be in the same set, and
    // once deleted it could no longer be opened for editing.
    for (GroupRemoval& record : removals)
        detachFromParents(record, mask);
    for (GroupRemoval& record : removals) {
        removeKeyFromTimelines(FixOrGroupKey::group(uint16_t(record.groupId)), timelineUndo, builds);
        deleteGroup(record);
    }
    rebuildWithAncestors(mask, builds);
}

void restoreGroups(GroupRemovals& removals, TimelineUndoEntries* timelineUndo, TimelineBuildMap& builds)
{
    bitvector mask = emptyMask();
    // Every object has to exist again before the reattaching below, as one restored group may be
    // the parent of another.
    for (auto record = removals.rbegin(); record != removals.rend(); ++record)
        undeleteGroup(*record);
    if (timelineUndo)
        restoreTimelines(*timelineUndo, builds);
    // Reversed against the removal, because groups taken from the same parent recorded their
    // positions one after another. If A and B both left from position 0, B has to go in before A.
    for (auto record = removals.rbegin(); record != removals.rend(); ++record)
        reattachToParents(*record, mask);
    rebuildWithAncestors(mask, builds);
}

// Its own inverse: one call stores the given groups and keeps the old ones, and the next call
// undoes that. An action without a group reference leaves its entry unchanged.
void swapTriggerActionGroups(std::map<uint32_t, int32_t>& actions)
{
    // The usage index follows trigger actions through their registered footprint when the
    // command commits, so the references are not entered here as well.
    for (auto& [actionId, group] : actions) {
        auto action = editExisting<TriggerAction>(actionId);
        if (int32_t* reference = action->groupReference())
            std::swap(*reference, group);
    }
}

GroupRemoval removeGroupFromParents(int32_t groupId, int32_t parentId)
{
    GroupRemoval record;
    record.groupId = groupId;
    // A given parent replaces the computed root only; parents known to the usage index are added
    // either way.
    addParents(record, parentId >= 0 ? parentId : rootOf(groupId));
    // Filled because detachFromParents needs a mask, then discarded: no timelines are changed or
    // rebuilt on this path.
    bitvector mask = emptyMask();
    detachFromParents(record, mask);
    deleteGroup(record);
    return record;
}

void restoreRemovedGroup(GroupRemoval& removal)
{
    // The group has to exist before its parents list it again, in the same order as restoreGroups.
    undeleteGroup(removal);
    bitvector mask = emptyMask();
    reattachToParents(removal, mask);
}

} // namespace PellixOperations

bitvector expandGroupMaskToAncestors(const bitvector& mask)
{
    using namespace PellixOperations::group_operations_detail;
    bitvector result = emptyMask();
    // Held in a std::function so that it can call itself. The test on the result ends circular
    // nesting and repeated visits, and groups beyond the mask are dropped.
    const std::function<void(size_t)> visit = [&](size_t group) {
        if (group >= result.size() || result.test(group))
            return;
        result.set(group);
        for (const uint32_t parent : UsageTracker::usersOf(GROUP_KIND, int32_t(group), GROUP_KIND))
            visit(parent);
    };
    // The starting groups stay in the result. If 70 is nested in 80 and 80 in 90, a mask with only
    // 70 gives 70, 80 and 90.
    for (size_t group = mask.find_first(); group != bitvector::npos; group = mask.find_next(group))
        visit(group);
    return result;
}
