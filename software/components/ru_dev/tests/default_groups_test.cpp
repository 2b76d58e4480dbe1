/*
 * The tests create, fill, remove and restore groups, and check that the usage index follows the
 * stored project at each stage. The fixture sets up the root groups and two fixture types, and the
 * edits run in contexts that are committed before the results are read. After the main steps, the
 * facts read from the index are compared with those from an index rebuilt out of the project. This
 * catches an operation that changes a group but forgets its number, its type binding or its users.
 */
#include <gtest/gtest.h>

#include "archive/typed_access.h"
#include "command_test_support.h"
#include "operation_test_support.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "ru_dev/operations/default_groups.h"
#include "ru_dev/operations/fixture_operations.h"
#include "triggers/trigger_action.h"

namespace default_groups_test {
namespace {

using namespace PellixOperations;
using operation_test::OperationCommand;

// The keys share their first number and differ in the other two, so the types must be told apart
// by the whole key.
constexpr FixtureModelKey WASH_KEY(5, 7, 1);
constexpr FixtureModelKey OLD_KEY(5, 9, 2);

class DefaultGroupsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        // The base class creates the usage records, which must exist before groups and fixture
        // types are added.
        CommandTest::SetUp();
        inContext([this] {
            // The root groups come first because the groups made by the tests are put into All
            // Groups or All Fixtures.
            operation_test::addRootGroups();
            washId = operation_test::addFixtureType(WASH_KEY, QStringLiteral("Wash"), ModelClassLed, 1);
            oldId = operation_test::addFixtureType(OLD_KEY, QStringLiteral("Bar"), ModelClassLed, 1, true);
        });
    }

    // Opens no edit context of its own, so it has to be called inside one, as the tests do through
    // inContext.
    static Archive::ObjectId addFixture(Archive::ObjectId typeId)
    {
        PellixOperations::FixtureDescription description;
        description.fixtureModelId = typeId;
        return createFixtureFromDescription(description);
    }

    static std::vector<FixOrGroupKey> membersOf(Archive::ObjectId groupId)
    {
        return Archive::get<Group>(groupId)->keys;
    }

    // An action of the kind aimed at the group, committed with its usage.
    static Archive::ObjectId addAction(int32_t kind, int32_t targetKind, int32_t groupId)
    {
        // A context of its own is used instead of inContext because that helper commits without
        // updating the usage index, and the tests look the action up there as a user of the group.
        Archive::EditContext context;
        auto action = Archive::create<TriggerAction>();
        action->setKind(kind);
        action->data.parameters.fill(NO_TRIGGER_VARIABLE);
        // The kind decides which pair of parameters holds the target: kinds from ACTION_SET_RGB
        // upwards use the RGB pair, lower ones the intensity pair. targetOf has to apply the same
        // rule, or it would read the wrong parameter.
        const bool rgb = kind >= ACTION_SET_RGB;
        action->data.parameters[rgb ? TriggerActionData::RGB_TARGET_KIND : TriggerActionData::INTENSITY_TARGET_KIND] =
            targetKind;
        action->data.parameters[rgb ? TriggerActionData::RGB_TARGET_ID : TriggerActionData::INTENSITY_TARGET_ID] =
            groupId;
        const Archive::ObjectId id = action->objectId();
        UsageTracker::commitWithUsage(context);
        return id;
    }

    static int32_t targetOf(Archive::ObjectId actionId)
    {
        const auto action = Archive::get<TriggerAction>(actionId);
        const bool rgb = action->kind() >= ACTION_SET_RGB;
        return action->data.parameters[rgb ? TriggerActionData::RGB_TARGET_ID : TriggerActionData::INTENSITY_TARGET_ID];
    }

    // Writes the group side of the index as texts that can be compared: free numbers, the groups
    // bound to the two types, and the users of each group among groups (array 5) and trigger
    // actions (array 18). Only ids 0 to 9 are read, so a test that reaches higher ids needs a
    // longer loop.
    static QStringList groupFacts()
    {
        using namespace operation_test;
        QStringList facts;
        facts << freeNumbers(5, 12) << QString::number(UsageTracker::groupForFixtureModel(WASH_KEY.value()))
              << QString::number(UsageTracker::groupForFixtureModel(OLD_KEY.value()));
        for (int32_t group = 0; group < 10; ++group)
            facts << idList(UsageTracker::usersOf(5, group, 5)) << idList(UsageTracker::usersOf(5, group, 18));
        return facts;
    }

    Archive::ObjectId washId = 0;
    Archive::ObjectId oldId = 0;
};

TEST_F(DefaultGroupsTest, NewGroupsTakeTheirNumberAndJoinTheirParent)
{
    int32_t numbered = -1, next = -1, typed = -1, nested = -1, plain = -1;
    inContext([&] {
        // The line break in the name is stored as a space, giving "Front row".
        numbered = createGroup(GroupDescription{Group::ALL_GROUPS, 7, QStringLiteral("Front\nrow")});
        // A number of 0 asks for one to be chosen. With 7 just taken, "Back" gets 8, so the order
        // of these calls matters.
        next = createGroup(0, QStringLiteral("Back"));
        // The 9 asked for here is dropped, because groups in All Fixtures carry number 0. It stays
        // free, and the nested group below receives it.
        typed = createGroup(GroupDescription{Group::ALL_FIXTURES, 9, QString()});
        // The parent of the nested group was made a moment ago in the same context, so creation
        // must also work with a parent that is not committed yet.
        plain = numbered;
        nested = createGroup(GroupDescription{plain, 0, QStringLiteral("Inner")});
    });
    const auto group = [](int32_t id) { return Archive::get<Group>(Archive::ObjectId(id)); };
    EXPECT_EQ(group(numbered)->userId.number(), 7);
    EXPECT_EQ(group(numbered)->userId.name(), QStringLiteral("Front row"));
    EXPECT_TRUE(group(numbered)->isPlainGroup());
    EXPECT_EQ(group(next)->userId.number(), 8) << "the next free number after the hint";
    EXPECT_EQ(group(typed)->userId.number(), 0) << "groups inside All Fixtures have no number";
    EXPECT_EQ(group(nested)->userId.number(), 9);
    EXPECT_EQ(membersOf(Group::ALL_GROUPS), (std::vector<FixOrGroupKey>{FixOrGroupKey::group(uint16_t(numbered)),
                                                                        FixOrGroupKey::group(uint16_t(next))}));
    EXPECT_EQ(membersOf(Group::ALL_FIXTURES), std::vector<FixOrGroupKey>{FixOrGroupKey::group(uint16_t(typed))});
    EXPECT_EQ(membersOf(Archive::ObjectId(plain)), std::vector<FixOrGroupKey>{FixOrGroupKey::group(uint16_t(nested))});
    // Containing a group counts as using it, so the index names the parent as the user of the
    // nested group.
    EXPECT_EQ(UsageTracker::usersOf(5, nested, 5), UsageIdSet{uint32_t(plain)});
    operation_test::expectIndexAsRebuilt(&groupFacts, "after creating groups");
}

TEST_F(DefaultGroupsTest, EachFixtureTypeGetsOneGroupInAllFixtures)
{
    std::vector<Archive::ObjectId> fixtures;
    std::vector<FixOrGroupKey> keys;
    TimelineBuildMap builds;
    // Every fixture is added in a context of its own, so the second and third must find the group
    // committed by the first instead of making another.
    for (int i = 0; i < 3; ++i) {
        inContext([&] {
            const Archive::ObjectId id = addFixture(washId);
            fixtures.push_back(id);
            // The middle round takes the other function, which also hands the key back through a
            // parameter. Mixing the two shows that they fill the same group.
            if (i == 1) {
                FixOrGroupKey out;
                keys.push_back(addToDefaultGroup(*Archive::getCurrent<Fixture>(id), out, builds));
                EXPECT_EQ(out, keys.back());
            } else {
                keys.push_back(addFixtureToDefaultGroup(*Archive::getCurrent<Fixture>(id), builds));
            }
        });
    }
    const int32_t groupId = UsageTracker::groupForFixtureModel(WASH_KEY.value());
    // -1 means that no group is bound to the type, and it must not be used as an object id below.
    ASSERT_NE(groupId, -1);
    const auto group = Archive::get<Group>(Archive::ObjectId(groupId));
    EXPECT_EQ(group->kind(), GroupKind::FixtureType);
    EXPECT_EQ(group->fixtureModelKey(), WASH_KEY);
    EXPECT_EQ(group->userId.name(), QStringLiteral("All Wash"));
    EXPECT_EQ(group->userId.number(), 0);
    EXPECT_EQ(group->keys, keys);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(keys[i], FixOrGroupKey::fixture(uint16_t(fixtures[i])));
    // All Fixtures holds the type's group, not the fixtures themselves.
    EXPECT_EQ(membersOf(Group::ALL_FIXTURES), std::vector<FixOrGroupKey>{FixOrGroupKey::group(uint16_t(groupId))});
    // The count includes the three root groups.
    EXPECT_EQ(Archive::objectCount(Group::ARRAY_ID), 4) << "one group for the type";

    inContext([&] {
        const auto legacy = createDefaultGroup(OLD_KEY);
        EXPECT_EQ(legacy->userId.name(), QStringLiteral("All Bar (Legacy)"));
        // The group is found within the context that created it, before any commit.
        EXPECT_EQ(defaultGroupFor(OLD_KEY)->objectId(), legacy->objectId()) << "found again, not made twice";
    });
    operation_test::expectIndexAsRebuilt(&groupFacts, "after filling default groups");
}

// A removal keeps what the restore needs: the place in the parent, the number or the type
// binding, and the trigger actions that targeted the group; the index follows both ways.
TEST_F(DefaultGroupsTest, RemovingAndRestoringAGroupPutsEverythingBack)
{
    int32_t first = -1, removed = -1, last = -1, inner = -1;
    // The group to be removed stands between two others, so putting it back at the end would be
    // noticed. It also holds a group itself, which gives the index a link to drop and restore.
    inContext([&] {
        first = createGroup(1, QStringLiteral("A"));
        removed = createGroup(5, QStringLiteral("B"));
        last = createGroup(6, QStringLiteral("C"));
        inner = createGroup(GroupDescription{removed, 8, QStringLiteral("Inner")});
    });
    const Archive::ObjectId master = addAction(ACTION_MASTER_INTENSITY, 3, removed);
    const Archive::ObjectId rgb = addAction(ACTION_SET_RGB, 3, removed);
    // This action carries the same number as the other two but target kind 4 instead of 3, so it
    // does not aim at a group. Matching by number alone would wrongly change it.
    const Archive::ObjectId other = addAction(ACTION_MASTER_INTENSITY, 4, removed);
    ASSERT_EQ(UsageTracker::usersOf(5, removed, 18), (UsageIdSet{master, rgb}));

    // The entry joins the two halves of the command: the removal fills it, and the restore reads
    // it on undo. Both lambdas refer to this one variable.
    GroupRemovalEntry entry;
    auto* command =
        new OperationCommand([&] { entry = removeGroup(removed, Group::ALL_GROUPS); }, [&] { restoreGroup(entry); });
    ASSERT_TRUE(undo.push(command));
    EXPECT_FALSE(Archive::get<Group>(Archive::ObjectId(removed)));
    EXPECT_EQ(membersOf(Group::ALL_GROUPS), (std::vector<FixOrGroupKey>{FixOrGroupKey::group(uint16_t(first)),
                                                                        FixOrGroupKey::group(uint16_t(last))}));
    // Maps the parent to the index the group had there: in A, B, C the removed B stood at 1.
    EXPECT_EQ(entry.parentPositions, (std::map<uint32_t, int32_t>{{Group::ALL_GROUPS, 1}}));
    EXPECT_EQ(entry.actionTargets, (TriggerActionGroups{{master, removed}, {rgb, removed}}));
    // The actions stay in the project with their target set to -1, and the entry remembers which
    // group they had.
    EXPECT_EQ(targetOf(master), -1);
    EXPECT_EQ(targetOf(rgb), -1);
    EXPECT_EQ(targetOf(other), removed) << "an action aimed at no group keeps its value";
    EXPECT_TRUE(UsageTracker::isNumberFree(5, 5, -1));
    EXPECT_TRUE(UsageTracker::usersOf(5, removed, 18).empty());
    EXPECT_TRUE(UsageTracker::usersOf(5, inner, 5).empty());
    operation_test::expectIndexAsRebuilt(&groupFacts, "after removal");

    stack().undo();
    ASSERT_TRUE(Archive::get<Group>(Archive::ObjectId(removed)));
    // The restore takes the group out of the entry, so the entry serves for one restore until a
    // removal fills it again.
    EXPECT_FALSE(entry.removedGroup);
    EXPECT_EQ(membersOf(Group::ALL_GROUPS), (std::vector<FixOrGroupKey>{FixOrGroupKey::group(uint16_t(first)),
                                                                        FixOrGroupKey::group(uint16_t(removed)),
                                                                        FixOrGroupKey::group(uint16_t(last))}));
    EXPECT_EQ(targetOf(master), removed);
    EXPECT_EQ(targetOf(rgb), removed);
    EXPECT_FALSE(UsageTracker::isNumberFree(5, 5, -1));
    EXPECT_EQ(UsageTracker::usersOf(5, removed, 18), (UsageIdSet{master, rgb}));
    EXPECT_EQ(UsageTracker::usersOf(5, inner, 5), UsageIdSet{uint32_t(removed)});
    operation_test::expectIndexAsRebuilt(&groupFacts, "after restore");

    // Redo runs the removal again and so refills the entry that the undo had emptied.
    stack().redo();
    EXPECT_FALSE(Archive::get<Group>(Archive::ObjectId(removed)));
    operation_test::expectIndexAsRebuilt(&groupFacts, "after removing again");
}

TEST_F(DefaultGroupsTest, ADefaultGroupGivesUpItsTypeBindingInsteadOfANumber)
{
    int32_t groupId = -1;
    TimelineBuildMap builds;
    inContext([&] {
        groupId = int32_t(createDefaultGroup(WASH_KEY)->objectId());
        // This group is a bystander: the default group has number 0, and its removal must not free
        // the number of another group.
        createGroup(1, QStringLiteral("A"));
    });
    GroupRemovalEntry entry;
    inContext([&] { entry = removeGroup(groupId, Group::ALL_FIXTURES); });
    EXPECT_EQ(UsageTracker::groupForFixtureModel(WASH_KEY.value()), -1);
    EXPECT_FALSE(UsageTracker::isNumberFree(5, 1, -1)) << "group 1's number is not touched";
    EXPECT_TRUE(membersOf(Group::ALL_FIXTURES).empty());
    operation_test::expectIndexAsRebuilt(&groupFacts, "after removing a default group");
    // The restore brings back the binding to the fixture type and the place in All Fixtures, where
    // an ordinary group would get its number back.
    inContext([&] { restoreGroup(entry); });
    EXPECT_EQ(UsageTracker::groupForFixtureModel(WASH_KEY.value()), groupId);
    EXPECT_EQ(membersOf(Group::ALL_FIXTURES), std::vector<FixOrGroupKey>{FixOrGroupKey::group(uint16_t(groupId))});
    operation_test::expectIndexAsRebuilt(&groupFacts, "after restoring a default group");

    // An entry that no removal has filled holds no group, and restoring it adds nothing: the count
    // stays at three root groups, the default group and A.
    GroupRemovalEntry empty;
    inContext([&] { restoreGroup(empty); });
    EXPECT_EQ(Archive::objectCount(Group::ARRAY_ID), 5);
}

} // namespace
} // namespace default_groups_test
