/*
 * Checks the undo behaviour of SetPropertyCommand with group names and colours, then with the
 * project profile, and checks the ids by which commands merge. The fixture stores three groups,
 * and most tests push a command from renameGroups and compare names() after push, undo and redo. A
 * command holds one value per target, and a run exchanges it with the value in the object, so the
 * same list serves undo and redo. Two pushes become one entry when command class, objects and
 * merge key agree and merging is allowed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "command_test_support.h"
#include "project/project_properties.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/commands/project_profile_command.h"
#include "ru_dev/commands/renumber_objects_command.h"
#include "ru_dev/commands/set_property_command.h"

namespace set_property_command_test {
namespace {

using command_test::CommandTest;

// This getter and the setter below are handed to the command by address. The command reads through
// the getter to find which objects differ from the new value, and writes through the setter.
QString nameOf(const Group* group)
{
    return group->userId.name();
}

void setNameOf(Group* group, const QString& name)
{
    group->userId.setName(name);
}

uint32_t colourOf(const Group* group)
{
    return group->colour;
}

void setColourOf(Group* group, uint32_t colour)
{
    group->colour = colour;
}

using SetGroupNameCommand = SetPropertyCommand<Group, QString>;
using SetGroupColourCommand = SetPropertyCommand<Group, uint32_t, uint32_t>;

bitvector idSet(std::initializer_list<Archive::ObjectId> ids)
{
    // The ids must lie below this size. Id 40, which no test stores, fits too, so a missing object
    // can be asked for without leaving the set.
    bitvector set(1867);
    for (const Archive::ObjectId id : ids)
        set.set(id);
    return set;
}

SetGroupNameCommand* renameGroups(const bitvector& ids, const QString& name, bool mergeable = false,
                                  int32_t mergeKey = -1)
{
    // INVALID_OBJECT gives the constructor no object of its own, so the targets come from
    // addTargets alone. The defaults, not mergeable and key -1, keep a plain rename as an entry of
    // its own.
    auto* command = new SetGroupNameCommand(Archive::INVALID_OBJECT, name, &nameOf, &setNameOf,
                                            QStringLiteral("Set Group Name"),
                                            &SetGroupNameCommand::classArray, mergeable, mergeKey);
    command->addTargets(ids, name);
    return command;
}

// Holds three groups with different names, so that a rename to one of them leaves exactly one
// group unchanged.
class SetPropertyCommandTest : public CommandTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since addGroup stores into what it prepares.
        CommandTest::SetUp();
        a = addGroup(1, QStringLiteral("Lobby"));
        b = addGroup(2, QStringLiteral("Stage"));
        c = addGroup(3, QStringLiteral("Bar"));
    }

    std::vector<QString> names() const { return {groupName(a), groupName(b), groupName(c)}; }

    Archive::ObjectId a = 0;
    Archive::ObjectId b = 0;
    Archive::ObjectId c = 0;
};

TEST_F(SetPropertyCommandTest, OnlyObjectsWhoseValueDiffersAreChangedAndEachGetsItsOwnValueBack)
{
    auto* command = renameGroups(idSet({a, b, c}), QStringLiteral("Stage"));
    // The targets are settled before the command runs: "Stage" differs from "Lobby" and "Bar" but
    // not from the name of b, which leaves two.
    ASSERT_EQ(command->targets().size(), 2u) << "the group that has the name already is left out";
    EXPECT_FALSE(command->targets().contains(b));

    ASSERT_TRUE(undo.push(command));
    EXPECT_EQ(names(), (std::vector<QString>{"Stage", "Stage", "Stage"}));
    stack().undo();
    EXPECT_EQ(names(), (std::vector<QString>{"Lobby", "Stage", "Bar"}));
    stack().redo();
    EXPECT_EQ(names(), (std::vector<QString>{"Stage", "Stage", "Stage"}));
    stack().undo();
    EXPECT_EQ(names(), (std::vector<QString>{"Lobby", "Stage", "Bar"}));
}

TEST_F(SetPropertyCommandTest, AValueEveryObjectHasAlreadyIsRefused)
{
    // Each of these commands ends up without a target: the value is equal, the set is empty, or
    // the object does not exist. The push is refused and the stack stays empty.
    EXPECT_FALSE(undo.push(renameGroups(idSet({b}), QStringLiteral("Stage"))));
    EXPECT_FALSE(undo.push(renameGroups(idSet({}), QStringLiteral("Stage"))));
    EXPECT_FALSE(undo.push(renameGroups(idSet({40}), QStringLiteral("Stage")))) << "a missing object is no target";
    EXPECT_EQ(stack().count(), 0);

    auto* single = new SetGroupNameCommand(a, QStringLiteral("Lobby"), &nameOf, &setNameOf, QString());
    EXPECT_FALSE(undo.push(single)) << "the id given to the constructor is compared the same way";
}

TEST_F(SetPropertyCommandTest, MergingCommandsBecomeOneEntryFromTheOldestToTheNewestValue)
{
    // Three renames with the same groups and key 7 make one entry. Its undo goes from "Three"
    // straight to "Lobby" and "Bar", without stopping at "Two" or "One", and its redo goes
    // straight back to "Three".
    ASSERT_TRUE(undo.push(renameGroups(idSet({a, c}), QStringLiteral("One"), true, 7)));
    ASSERT_TRUE(undo.push(renameGroups(idSet({a, c}), QStringLiteral("Two"), true, 7)));
    ASSERT_TRUE(undo.push(renameGroups(idSet({a, c}), QStringLiteral("Three"), true, 7)));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(names(), (std::vector<QString>{"Three", "Stage", "Three"}));
    stack().undo();
    EXPECT_EQ(names(), (std::vector<QString>{"Lobby", "Stage", "Bar"}));
    stack().redo();
    EXPECT_EQ(names(), (std::vector<QString>{"Three", "Stage", "Three"}));
}

TEST_F(SetPropertyCommandTest, CommandsThatMayNotMergeStartNewEntries)
{
    struct Row
    {
        const char* what;
        bitvector ids;
        bool mergeable;
        int32_t key;
    };
    // Each row departs in one point from the first command, which renames a and c, may merge and
    // has key 7.
    const std::vector<Row> rows = {
        {"other objects", idSet({a}), true, 7},
        {"another merge key", idSet({a, c}), true, 8},
        {"not mergeable", idSet({a, c}), false, 7},
    };
    for (const Row& row : rows) {
        // Emptied for each row, so that a count of 2 can only mean that the second command did not
        // merge into the first.
        stack().clear();
        ASSERT_TRUE(undo.push(renameGroups(idSet({a, c}), QStringLiteral("First"), true, 7))) << row.what;
        ASSERT_TRUE(undo.push(renameGroups(row.ids, QStringLiteral("Second"), row.mergeable, row.key))) << row.what;
        EXPECT_EQ(stack().count(), 2) << row.what;
    }

    stack().clear();
    ASSERT_TRUE(undo.push(renameGroups(idSet({a, c}), QStringLiteral("First"), true, 7)));
    auto* colour = new SetGroupColourCommand(a, 9, &colourOf, &setColourOf, QString(),
                                             &SetGroupColourCommand::classArray, true, 7);
    ASSERT_TRUE(undo.push(colour));
    EXPECT_EQ(stack().count(), 2) << "another instantiation has another id";
}

// A run whose commit fails stores nothing, so the command must keep the values it held:
// the undo tried again then still puts the right names back.
TEST_F(SetPropertyCommandTest, ARunWhoseCommitFailsLeavesTheHeldValuesAsTheyWere)
{
    // This command is run directly and not through the stack, so the test owns it and frees it.
    std::unique_ptr<SetGroupNameCommand> command(renameGroups(idSet({a, c}), QStringLiteral("New")));
    command->redo();
    ASSERT_EQ(names(), (std::vector<QString>{"New", "Stage", "New"}));

    // The hook is global: it is saved here and put back right after the failing run, before any
    // expectation, so that later commits work again. This needs undo() to return normally although
    // the commit throws.
    const auto hook = Korvel::beforeCommitHook;
    Korvel::beforeCommitHook = [] { throw Archive::archive_exception(Archive::ErrorCode::InternalError); };
    command->undo();
    Korvel::beforeCommitHook = hook;
    EXPECT_EQ(names(), (std::vector<QString>{"New", "Stage", "New"})) << "the failed undo stored nothing";
    // After the first run the list holds the old names. Had the failed undo exchanged them
    // already, "New" would stand here and the next undo would write "New" once more.
    EXPECT_EQ(command->targets().at(a), QStringLiteral("Lobby"));

    command->undo();
    EXPECT_EQ(names(), (std::vector<QString>{"Lobby", "Stage", "Bar"}));
    command->redo();
    EXPECT_EQ(names(), (std::vector<QString>{"New", "Stage", "New"}));
}

TEST_F(SetPropertyCommandTest, AFirstRunThatFailsLeavesNoEntry)
{
    auto* command = renameGroups(idSet({a}), QStringLiteral("New"));
    // The target list was built while the group still existed, so the refusal comes from the run
    // itself and not from an empty list.
    inContext([&] { Archive::remove(Group::ARRAY_ID, Archive::get(Group::ARRAY_ID, a)); });
    EXPECT_FALSE(undo.push(command)) << "the object went between construction and the run";
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(SetPropertyCommandTest, TheProjectProfileIsSetAsOneValue)
{
    inContext([] {
        auto properties = Archive::ObjectPtr<ProjectProperties>::fromNewObject(new ProjectProperties());
        properties->setProfile({QStringLiteral("Museum"), QStringLiteral("Ana"), QStringLiteral("first\nsecond")});
        Archive::ObjectId id = ProjectProperties::OBJECT_ID;
        Archive::add(ProjectProperties::ARRAY_ID, id, properties);
    });
    // Reads the stored object again at each call, so every comparison sees the state after the
    // latest push, undo or redo.
    const auto profile = [] { return Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->profile(); };
    const ProjectProfile before = profile();

    EXPECT_FALSE(undo.push(makeSetProjectProfileCommand(before)));
    auto* command = makeSetProjectProfileCommand({QStringLiteral("Museum\nEast"), QStringLiteral("Ben"), QStringLiteral("a\nb")});
    EXPECT_EQ(command->text(), QStringLiteral("Set Project Profile"));
    ASSERT_TRUE(undo.push(command));
    // The line break in the first text has become a space, "Museum\nEast" to "Museum East", while
    // the one in the last text is kept.
    EXPECT_EQ(profile(), (ProjectProfile{QStringLiteral("Museum East"), QStringLiteral("Ben"), QStringLiteral("a\nb")}));
    stack().undo();
    EXPECT_EQ(profile(), before);
    stack().redo();
    EXPECT_EQ(profile().author, QStringLiteral("Ben"));
}

TEST(CommandMergeIds, EachCommandClassDrawsOneIdOfItsOwnForGood)
{
    // These commands have no target and are not run; they exist only to be asked for their id.
    const int name = SetGroupNameCommand(Archive::INVALID_OBJECT, QString(), &nameOf, &setNameOf, QString()).id();
    const int colour = SetGroupColourCommand(Archive::INVALID_OBJECT, 0, &colourOf, &setColourOf, QString()).id();
    const int renumber = CommandIds::mergeIdOf<RenumberObjectsCommand<Group>>();
    EXPECT_NE(name, colour);
    EXPECT_NE(name, renumber);
    EXPECT_NE(colour, renumber);
    // Qt's undo framework takes an id of -1 to mean that a command does not merge, so a drawn id
    // must not be negative.
    EXPECT_GE(std::min({name, colour, renumber}), 0);

    const int next = CommandIds::drawMergeId();
    EXPECT_GT(next, std::max({name, colour, renumber})) << "one counter, counting up";
    // Asking again after another draw gives the same id as before; otherwise two renames made at
    // different times could not merge.
    EXPECT_EQ(SetGroupNameCommand(Archive::INVALID_OBJECT, QString(), &nameOf, &setNameOf, QString()).id(), name);
    EXPECT_EQ(CommandIds::mergeIdOf<RenumberObjectsCommand<Group>>(), renumber);
}

} // namespace
} // namespace set_property_command_test
