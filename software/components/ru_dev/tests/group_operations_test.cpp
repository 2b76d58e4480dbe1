#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "appengine/usage_tracker.h"
#include "archive/archive_exception.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "groups/group.h"
#include "presets/parameter_records.h"
#include "programming/timeline.h"
#include "ru_dev/operations/group_operations.h"
#include "scratch_project_database.h"
#include "step_command.h"
#include "triggers/trigger_action.h"

namespace group_operations_test {

using namespace PellixOperations;
using command_test::StepCommand;
using Keys = std::vector<FixOrGroupKey>;

constexpr int32_t GROUP_KIND = 5;
constexpr int32_t ACTION_KIND = 18;

FixOrGroupKey fixture(uint16_t id)
{
    return FixOrGroupKey::fixture(id);
}

FixOrGroupKey group(uint16_t id)
{
    return FixOrGroupKey::group(id);
}

bitvector mask(std::initializer_list<size_t> groups)
{
    bitvector result(GROUP_MASK_BITS);
    for (const size_t id : groups)
        result.set(id);
    return result;
}

class GroupOperationsTest : public command_test::CommandTest
{
protected:
    // Stores a group under the id, numbered when it is not a fixture-type group, and
    // enters it in the usage index as activation would.
    static void storeGroup(Archive::ObjectId id, GroupKind kind, const Keys& keys, int32_t number = 0,
                           uint32_t modelKey = 0)
    {
        inContext([&] {
            auto* created = new Group();
            created->setKind(kind);
            created->keys = keys;
            created->userId = UserObjectId(number, QStringLiteral("G%1").arg(id));
            if (kind == GroupKind::FixtureType)
                created->setFixtureModelKey(FixtureModelKey(modelKey));
            else if (kind == GroupKind::Space)
                created->makeSpaceGroup(int32_t(id));
            addNewObject(id, created);
        });
    }

    // The usage index from the stored groups and actions, as opening the project builds it.
    static void activate()
    {
        inContext([] { UsageTracker::activateProject(); });
    }

    static Keys keysOf(Archive::ObjectId id) { return Archive::getCurrent<Group>(id)->keys; }

    // A timeline whose one element targets the key, entered in the usage index.
    static Archive::ObjectId timelineTargeting(Archive::ObjectId timelineId, const FixOrGroupKey& key)
    {
        inContext([&] {
            auto* timeline = new Timeline();
            timeline->setLength(100000);
            TimelineEl element;
            element.value.setKind(14);
            element.linkedRows = {key};
            TimelineChangeKeys keys;
            const uint32_t elementId = timeline->addElement(element, 1000, 2000, 0, 0, -1, -1, keys);
            addNewObject(timelineId, timeline);
            UsageTracker::recordTimelineElement(*Archive::getCurrent<Timeline>(timelineId), elementId);
        });
        return timelineId;
    }

    // Pushes a step and runs it, then undoes and redoes it with check after each run.
    void runUndoRedo(StepCommand* command, const std::function<void(int run)>& check)
    {
        ASSERT_TRUE(undo.push(command));
        check(0);
        stack().undo();
        check(1);
        stack().redo();
        check(2);
    }
};

TEST_F(GroupOperationsTest, AKeyLeavesEveryGroupThatHoldsItAndComesBackAtItsPlaces)
{
    storeGroup(10, GroupKind::User, {fixture(1), fixture(2), fixture(3)}, 1);
    storeGroup(11, GroupKind::User, {fixture(2), fixture(1)}, 2);
    storeGroup(12, GroupKind::User, {fixture(4)}, 3);
    activate();

    Archive::EditContext context;
    GroupMembershipUndo undo;
    TimelineBuildMap builds;
    removeKeyFromGroups(fixture(9), undo, builds);
    EXPECT_TRUE(undo.empty()) << "a key no group holds records nothing";
    EXPECT_TRUE(builds.empty());

    removeKeyFromGroups(fixture(1), undo, builds);
    EXPECT_EQ(keysOf(10), (Keys{fixture(2), fixture(3)}));
    EXPECT_EQ(keysOf(11), (Keys{fixture(2)}));
    EXPECT_EQ(keysOf(12), (Keys{fixture(4)}));
    EXPECT_EQ(undo, (GroupMembershipUndo{{10, {{fixture(1), 0}}}, {11, {{fixture(1), 1}}}}));

    // A second call appends behind the first for the same group.
    removeKeyFromGroups(fixture(3), undo, builds);
    EXPECT_EQ(undo.at(10), (std::vector<RemovedGroupMember>{{fixture(1), 0}, {fixture(3), 1}}));

    restoreGroupMembership(undo, builds);
    EXPECT_EQ(keysOf(10), (Keys{fixture(1), fixture(2), fixture(3)}));
    EXPECT_EQ(keysOf(11), (Keys{fixture(2), fixture(1)}));
    EXPECT_EQ(undo.size(), 2u) << "the owner empties the map";

    GroupMembershipUndo empty;
    TimelineBuildMap untouched;
    restoreGroupMembership(empty, untouched);
    EXPECT_TRUE(untouched.empty());
}

// Several keys out of one group in one walk: each position is the one the key had when
// it went, so undo puts every key back where it stood.
TEST_F(GroupOperationsTest, SeveralKeysOutOfOneGroupComeBackInTheirFormerOrder)
{
    const Keys members{fixture(1), fixture(2), fixture(3), fixture(4), fixture(5)};
    storeGroup(10, GroupKind::User, members, 1);
    storeGroup(11, GroupKind::User, {fixture(5), fixture(3)}, 2);
    activate();

    Archive::EditContext context;
    GroupMembershipUndo undo;
    TimelineBuildMap builds;
    removeKeysFromGroups({fixture(2), fixture(5), fixture(4), fixture(7)}, undo, builds);
    EXPECT_EQ(keysOf(10), (Keys{fixture(1), fixture(3)}));
    EXPECT_EQ(undo.at(10), (std::vector<RemovedGroupMember>{{fixture(2), 1}, {fixture(5), 3}, {fixture(4), 2}}));
    EXPECT_EQ(undo.at(11), (std::vector<RemovedGroupMember>{{fixture(5), 0}}));
    restoreGroupMembership(undo, builds);
    EXPECT_EQ(keysOf(10), members);
    EXPECT_EQ(keysOf(11), (Keys{fixture(5), fixture(3)}));

    // The same across calls whose group is already changed in the context.
    undo.clear();
    removeKeysFromGroups({fixture(3)}, undo, builds);
    removeKeysFromGroups({fixture(1), fixture(5)}, undo, builds);
    EXPECT_EQ(keysOf(10), (Keys{fixture(2), fixture(4)}));
    restoreGroupMembership(undo, builds);
    EXPECT_EQ(keysOf(10), members);
    EXPECT_EQ(keysOf(11), (Keys{fixture(5), fixture(3)}));
}

TEST_F(GroupOperationsTest, APredicateLimitsTheGroupsThatLoseTheKeys)
{
    storeGroup(10, GroupKind::User, {fixture(1)}, 1);
    storeGroup(11, GroupKind::FixtureType, {fixture(1)}, 0, 0x1234);
    storeGroup(12, GroupKind::Space, {fixture(2), fixture(1)});
    activate();

    Archive::EditContext context;
    GroupMembershipUndo undo;
    TimelineBuildMap builds;
    removeKeysFromGroups({fixture(1)}, undo, builds, [](const Group& g) { return g.isSpaceGroup(); });
    EXPECT_EQ(keysOf(10), (Keys{fixture(1)}));
    EXPECT_EQ(keysOf(11), (Keys{fixture(1)}));
    EXPECT_EQ(keysOf(12), (Keys{fixture(2)}));
    EXPECT_EQ(undo, (GroupMembershipUndo{{12, {{fixture(1), 1}}}}));
}

// 10 holds 11, 11 holds 12; 20 and 21 hold each other (a damaged file).
TEST_F(GroupOperationsTest, AChangedGroupQueuesItsUsersAndThoseOfEveryGroupAboveIt)
{
    storeGroup(10, GroupKind::User, {group(11)}, 1);
    storeGroup(11, GroupKind::User, {group(12)}, 2);
    storeGroup(12, GroupKind::User, {fixture(1)}, 3);
    storeGroup(13, GroupKind::User, {fixture(2)}, 4);
    storeGroup(20, GroupKind::User, {group(21)}, 5);
    storeGroup(21, GroupKind::User, {group(20), fixture(1)}, 6);
    timelineTargeting(3, group(10));
    timelineTargeting(4, group(13));
    timelineTargeting(5, group(20));
    activate();

    EXPECT_EQ(expandGroupMaskToAncestors(mask({12})), mask({10, 11, 12}));
    EXPECT_EQ(expandGroupMaskToAncestors(mask({21})), mask({20, 21})) << "a cycle ends";
    EXPECT_EQ(expandGroupMaskToAncestors(mask({})).size(), GROUP_MASK_BITS);

    Archive::EditContext context;
    GroupMembershipUndo undo;
    TimelineBuildMap builds;
    removeKeyFromGroups(fixture(1), undo, builds);
    EXPECT_TRUE(builds.count(3)) << "the grandparent's timeline";
    EXPECT_TRUE(builds.count(5)) << "through the cycle";
    EXPECT_FALSE(builds.count(4)) << "an unchanged group's timeline";

    TimelineBuildMap restored;
    restoreGroupMembership(undo, restored);
    EXPECT_TRUE(restored.count(3));
    EXPECT_TRUE(restored.count(5));

    // A nested group's key keeps the usage index in step.
    GroupMembershipUndo nested;
    removeKeyFromGroups(group(12), nested, builds);
    EXPECT_TRUE(UsageTracker::usersOf(GROUP_KIND, 12, GROUP_KIND).empty());
    restoreGroupMembership(nested, builds);
    EXPECT_EQ(UsageTracker::usersOf(GROUP_KIND, 12, GROUP_KIND), UsageIdSet({11}));
}

TEST_F(GroupOperationsTest, AFixtureTypeGroupLeavesItsRootAndComesBackAtItsPlace)
{
    storeGroup(1, GroupKind::BuiltIn, {group(40), group(41), group(42)});
    storeGroup(40, GroupKind::FixtureType, {}, 0, 0x100);
    storeGroup(41, GroupKind::FixtureType, {fixture(3)}, 0, 0x200);
    storeGroup(42, GroupKind::FixtureType, {}, 0, 0x300);
    activate();
    ASSERT_EQ(UsageTracker::groupForFixtureModel(0x200), 41);

    GroupRemovals removals;
    TimelineUndoEntries timelineUndo;
    TimelineBuildMap builds;
    inContext([&] { prepareGroupRemovals({41}, removals); });
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0].groupId, 41);
    EXPECT_EQ(removals[0].parents, (std::map<int32_t, int32_t>{{1, -1}}));

    runUndoRedo(new StepCommand([&] { removeGroups(removals, timelineUndo, builds); },
                                [&] { restoreGroups(removals, &timelineUndo, builds); }),
                [&](int run) {
                    const bool removed = run != 1;
                    EXPECT_EQ(bool(Archive::get<Group>(41)), !removed) << run;
                    EXPECT_EQ(Archive::get<Group>(1)->keys,
                              removed ? Keys({group(40), group(42)}) : Keys({group(40), group(41), group(42)}))
                        << run;
                    EXPECT_EQ(UsageTracker::groupForFixtureModel(0x200), removed ? -1 : 41) << run;
                    EXPECT_EQ(removals[0].parents.at(1), 1) << run;
                    EXPECT_EQ(bool(removals[0].group), removed) << "the handle is held while removed";
                });
}

TEST_F(GroupOperationsTest, AUserGroupLeavesBothParentsItsNumberAndItsNestedGroupsUsage)
{
    storeGroup(0, GroupKind::BuiltIn, {group(10), group(11), group(12)});
    storeGroup(10, GroupKind::User, {fixture(1), group(12)}, 1);
    storeGroup(11, GroupKind::User, {group(12), fixture(2)}, 2);
    storeGroup(12, GroupKind::User, {group(13), fixture(3)}, 3);
    storeGroup(13, GroupKind::User, {fixture(4)}, 4);
    storeGroup(14, GroupKind::User, {group(10)}, 5);
    timelineTargeting(7, group(14));
    activate();

    GroupRemovals removals;
    TimelineUndoEntries timelineUndo;
    TimelineBuildMap builds;
    inContext([&] { prepareGroupRemovals({12}, removals); });
    EXPECT_EQ(removals[0].parents, (std::map<int32_t, int32_t>{{0, -1}, {10, -1}, {11, -1}}));

    runUndoRedo(new StepCommand(
                    [&] {
                        builds.clear();
                        removeGroups(removals, timelineUndo, builds);
                    },
                    [&] {
                        builds.clear();
                        restoreGroups(removals, &timelineUndo, builds);
                    }),
                [&](int run) {
                    const bool removed = run != 1;
                    EXPECT_EQ(bool(Archive::get<Group>(12)), !removed) << run;
                    EXPECT_EQ(Archive::get<Group>(10)->keys,
                              removed ? Keys({fixture(1)}) : Keys({fixture(1), group(12)}));
                    EXPECT_EQ(Archive::get<Group>(11)->keys,
                              removed ? Keys({fixture(2)}) : Keys({group(12), fixture(2)}));
                    EXPECT_EQ(Archive::get<Group>(0)->keys,
                              removed ? Keys({group(10), group(11)}) : Keys({group(10), group(11), group(12)}));
                    EXPECT_EQ(UsageTracker::usersOf(GROUP_KIND, 12, GROUP_KIND),
                              removed ? UsageIdSet() : UsageIdSet({10, 11}))
                        << run;
                    EXPECT_EQ(UsageTracker::usersOf(GROUP_KIND, 13, GROUP_KIND),
                              removed ? UsageIdSet() : UsageIdSet({12}))
                        << run;
                    EXPECT_EQ(UsageTracker::isNumberFree(GROUP_KIND, 3, -1), removed) << run;
                    EXPECT_FALSE(UsageTracker::isNumberFree(GROUP_KIND, 2, -1)) << run;
                    EXPECT_TRUE(builds.count(7)) << "a parent's parent is queued, run " << run;
                });
}

TEST_F(GroupOperationsTest, TriggerActionsOnADeletedGroupLoseTheReferenceAndGetItBack)
{
    storeGroup(0, GroupKind::BuiltIn, {group(12)});
    storeGroup(12, GroupKind::User, {fixture(1)}, 3);
    const auto storeAction = [](Archive::ObjectId id, int32_t kind, int32_t targetKind, int32_t target) {
        inContext([&] {
            auto* action = new TriggerAction();
            action->setKind(kind);
            const bool rgb = kind == ACTION_SET_RGB || kind == ACTION_CLEAR_RGB;
            action->data.parameters[rgb ? TriggerActionData::RGB_TARGET_KIND : TriggerActionData::INTENSITY_TARGET_KIND] =
                targetKind;
            action->data.parameters[rgb ? TriggerActionData::RGB_TARGET_ID : TriggerActionData::INTENSITY_TARGET_ID] =
                target;
            addNewObject(id, action);
        });
    };
    storeAction(1, ACTION_MASTER_INTENSITY, TriggerActionData::GROUP_TARGET, 12);
    storeAction(2, ACTION_SET_RGB, TriggerActionData::GROUP_TARGET, 12);
    storeAction(3, ACTION_START_TIMELINE, 0, 0);
    storeAction(4, ACTION_MASTER_INTENSITY, TriggerActionData::GROUP_TARGET, 13);
    activate();
    // An action of another kind that the index lists as a user of the group.
    inContext([] { UsageTracker::addUsage(GROUP_KIND, 12, ACTION_KIND, 3); });
    ASSERT_EQ(UsageTracker::usersOf(GROUP_KIND, 12, ACTION_KIND), UsageIdSet({1, 2, 3}));

    const auto reference = [](Archive::ObjectId id) { return *Archive::get<TriggerAction>(id)->groupReference(); };
    const TriggerActionData unchanged = Archive::get<TriggerAction>(3)->data;
    GroupRemovals removals;
    TimelineUndoEntries timelineUndo;
    TimelineBuildMap builds;
    inContext([&] { prepareGroupRemovals({12}, removals); });
    runUndoRedo(new StepCommand([&] { removeGroups(removals, timelineUndo, builds); },
                                [&] { restoreGroups(removals, &timelineUndo, builds); }),
                [&](int run) {
                    const bool removed = run != 1;
                    EXPECT_EQ(reference(1), removed ? -1 : 12) << run;
                    EXPECT_EQ(reference(2), removed ? -1 : 12) << run;
                    EXPECT_EQ(reference(4), 13) << run;
                    EXPECT_EQ(Archive::get<TriggerAction>(3)->data, unchanged) << run;
                    EXPECT_EQ(UsageTracker::usersOf(GROUP_KIND, 12, ACTION_KIND),
                              removed ? UsageIdSet({3}) : UsageIdSet({1, 2, 3}))
                        << run;
                    EXPECT_EQ(UsageTracker::usersOf(GROUP_KIND, 13, ACTION_KIND), UsageIdSet({4})) << run;
                });
}

TEST_F(GroupOperationsTest, SeveralGroupsOfOneRemovalIncludingAParentAndItsChild)
{
    storeGroup(0, GroupKind::BuiltIn, {group(10), group(11), group(12)});
    storeGroup(10, GroupKind::User, {group(11), fixture(1)}, 1);
    storeGroup(11, GroupKind::User, {fixture(2)}, 2);
    storeGroup(12, GroupKind::User, {group(11)}, 3);
    activate();

    GroupRemovals removals;
    TimelineUndoEntries timelineUndo;
    TimelineBuildMap builds;
    inContext([&] { prepareGroupRemovals({10, 11}, removals); });
    runUndoRedo(new StepCommand([&] { removeGroups(removals, timelineUndo, builds); },
                                [&] { restoreGroups(removals, &timelineUndo, builds); }),
                [&](int run) {
                    const bool removed = run != 1;
                    EXPECT_EQ(bool(Archive::get<Group>(10)), !removed) << run;
                    EXPECT_EQ(bool(Archive::get<Group>(11)), !removed) << run;
                    EXPECT_EQ(Archive::get<Group>(0)->keys, removed ? Keys({group(12)}) : Keys({group(10), group(11), group(12)}))
                        << run;
                    EXPECT_EQ(Archive::get<Group>(12)->keys, removed ? Keys() : Keys({group(11)})) << run;
                    if (!removed) {
                        EXPECT_EQ(Archive::get<Group>(10)->keys, Keys({group(11), fixture(1)}));
                    }
                    EXPECT_EQ(UsageTracker::usersOf(GROUP_KIND, 11, GROUP_KIND),
                              removed ? UsageIdSet() : UsageIdSet({10, 12}))
                        << run;
                    for (const uint32_t number : {1u, 2u})
                        EXPECT_EQ(UsageTracker::isNumberFree(GROUP_KIND, number, -1), removed) << run;
                });

    // A vector sized for fewer groups keeps its first records' ids.
    inContext([&] { prepareGroupRemovals({12}, removals); });
    EXPECT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0].groupId, 12);
    EXPECT_EQ(removals[0].parents, (std::map<int32_t, int32_t>{{0, -1}})) << "nothing of group 10's record stays";
    EXPECT_TRUE(removals[0].triggerActions.empty());
}

TEST_F(GroupOperationsTest, AnEmptiedDefaultGroupIsDeletedAndPutBack)
{
    storeGroup(1, GroupKind::BuiltIn, {group(40), group(41)});
    storeGroup(40, GroupKind::FixtureType, {}, 0, 0x100);
    storeGroup(41, GroupKind::FixtureType, {fixture(5)}, 0, 0x200);
    activate();

    GroupRemoval removal;
    runUndoRedo(new StepCommand([&] { removal = removeGroupFromParents(40, 1); },
                                [&] { restoreRemovedGroup(removal); }),
                [&](int run) {
                    const bool removed = run != 1;
                    EXPECT_EQ(bool(Archive::get<Group>(40)), !removed) << run;
                    EXPECT_EQ(Archive::get<Group>(1)->keys, removed ? Keys({group(41)}) : Keys({group(40), group(41)}))
                        << run;
                    EXPECT_EQ(UsageTracker::groupForFixtureModel(0x100), removed ? -1 : 40) << run;
                });
    EXPECT_EQ(removal.parents, (std::map<int32_t, int32_t>{{1, 0}}));

    // -1 finds the root by itself.
    inContext([&] { removal = removeGroupFromParents(41, -1); });
    EXPECT_EQ(removal.parents, (std::map<int32_t, int32_t>{{1, 0}}));
    EXPECT_TRUE(Archive::get<Group>(1)->keys.empty());
}

TEST_F(GroupOperationsTest, AMissingGroupAbortsTheEdit)
{
    Archive::EditContext context;
    GroupMembershipUndo undo{{77, {{fixture(1), 0}}}};
    TimelineBuildMap builds;
    EXPECT_THROW(restoreGroupMembership(undo, builds), Archive::archive_exception);
}

} // namespace group_operations_test
