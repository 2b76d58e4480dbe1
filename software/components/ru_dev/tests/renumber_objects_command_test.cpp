/*
 * Runs the shared renumbering command on three groups and checks the number in two places, the
 * object and the pool of used numbers, which have to move together through push, undo and redo.
 * Entries are collected first, then a push checks and runs them as one step, so two objects may
 * swap numbers while a clash refuses the whole command. A subclass with a hook records when and in
 * which order objects are renumbered.
 */
#include <gtest/gtest.h>

#include "command_test_support.h"
#include "ru_dev/commands/renumber_objects_command.h"

namespace renumber_objects_command_test {
namespace {

using command_test::CommandTest;
using UsageTracker::isNumberFree;

constexpr int32_t GROUPS = Group::ARRAY_ID;

class RenumberGroupsCommand : public RenumberObjectsCommand<Group>
{
public:
    RenumberGroupsCommand(Archive::ObjectId id, uint32_t number)
        : RenumberObjectsCommand<Group>(id, number, QStringLiteral("Set Group Number"))
    {
    }
};

class RenumberObjectsCommandTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Creation order matters: the refusal table writes a and b as ids 0 and 1, and the hook
        // test needs a to have a lower id than c.
        a = addGroup(1, QStringLiteral("A"));
        b = addGroup(2, QStringLiteral("B"));
        c = addGroup(3, QStringLiteral("C"));
    }

    Archive::ObjectId a = 0;
    Archive::ObjectId b = 0;
    Archive::ObjectId c = 0;
};

TEST_F(RenumberObjectsCommandTest, ANumberMovesInTheObjectAndInThePool)
{
    ASSERT_TRUE(undo.push(new RenumberGroupsCommand(a, 10)));
    EXPECT_EQ(groupNumber(a), 10);
    EXPECT_FALSE(isNumberFree(GROUPS, 10, -1));
    EXPECT_TRUE(isNumberFree(GROUPS, 1, -1));
    stack().undo();
    EXPECT_EQ(groupNumber(a), 1);
    EXPECT_TRUE(isNumberFree(GROUPS, 10, -1));
    EXPECT_FALSE(isNumberFree(GROUPS, 1, -1));
    stack().redo();
    EXPECT_EQ(groupNumber(a), 10);
    EXPECT_FALSE(isNumberFree(GROUPS, 10, -1));
    EXPECT_TRUE(isNumberFree(GROUPS, 1, -1));
}

TEST_F(RenumberObjectsCommandTest, ObjectsOfOneCommandMayExchangeTheirNumbers)
{
    auto* command = new RenumberGroupsCommand(a, 2);
    // Number 2 is still held by b when a asks for it; it is allowed because b gives it up in the
    // same command, so this entry must be in before the push.
    command->addEntry(b, 1);
    ASSERT_TRUE(undo.push(command));
    EXPECT_EQ(groupNumber(a), 2);
    EXPECT_EQ(groupNumber(b), 1);
    // Releasing an old number after the other object has taken it would leave 1 or 2 marked free
    // here.
    EXPECT_FALSE(isNumberFree(GROUPS, 1, -1));
    EXPECT_FALSE(isNumberFree(GROUPS, 2, -1));
    stack().undo();
    EXPECT_EQ(groupNumber(a), 1);
    EXPECT_EQ(groupNumber(b), 2);
    EXPECT_FALSE(isNumberFree(GROUPS, 1, -1));
    EXPECT_FALSE(isNumberFree(GROUPS, 2, -1));
}

TEST_F(RenumberObjectsCommandTest, NumbersThatCannotBeTakenAreRefused)
{
    struct Row
    {
        const char* what;
        std::vector<std::pair<Archive::ObjectId, uint32_t>> entries;
    };
    // Ids are written out: 0 is a with number 1, 1 is b, number 3 belongs to c, and no group has
    // id 40.
    const std::vector<Row> rows = {
        {"the number it has", {{0, 1}}},
        {"a number held by an object outside the command", {{0, 3}}},
        {"one number taken by two objects", {{0, 7}, {1, 7}}},
        {"a missing object", {{40, 7}}},
    };
    for (const Row& row : rows) {
        auto* command = new RenumberGroupsCommand(row.entries.front().first, row.entries.front().second);
        for (size_t i = 1; i < row.entries.size(); ++i)
            command->addEntry(row.entries[i].first, row.entries[i].second);
        EXPECT_FALSE(undo.push(command)) << row.what;
    }
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(groupNumber(a), 1);
    EXPECT_EQ(groupNumber(b), 2);
}

TEST_F(RenumberObjectsCommandTest, RenumberingOneObjectAgainMerges)
{
    ASSERT_TRUE(undo.push(new RenumberGroupsCommand(a, 10)));
    ASSERT_TRUE(undo.push(new RenumberGroupsCommand(a, 11)));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(groupNumber(a), 11);
    // The merge must give the intermediate number back; only 11 stays taken by a.
    EXPECT_TRUE(isNumberFree(GROUPS, 10, -1));
    stack().undo();
    EXPECT_EQ(groupNumber(a), 1);
    EXPECT_TRUE(isNumberFree(GROUPS, 11, -1));
    EXPECT_FALSE(isNumberFree(GROUPS, 1, -1));
    stack().redo();
    EXPECT_EQ(groupNumber(a), 11);
    EXPECT_TRUE(isNumberFree(GROUPS, 1, -1));

    ASSERT_TRUE(undo.push(new RenumberGroupsCommand(b, 12)));
    EXPECT_EQ(stack().count(), 2) << "another object starts a new entry";
}

// Records the objects it renumbered, in the order of the runs.
class HookedRenumberCommand : public RenumberObjectsCommand<Group>
{
public:
    using RenumberObjectsCommand<Group>::RenumberObjectsCommand;
    void afterRenumber(Archive::ObjectId objectId) override
    {
        // The number is read back from the database, so the record proves that the object already
        // had it when the hook ran.
        renumbered.push_back({objectId, Archive::getCurrent<Group>(objectId)->userId.number()});
    }
    std::vector<std::pair<Archive::ObjectId, int32_t>> renumbered;
};

TEST_F(RenumberObjectsCommandTest, TheHookRunsAfterEachObjectTookItsNumberInIdOrder)
{
    // The command is driven by hand, without the stack, so prepare must come before the first
    // redo. Entries go in as c, then a, the reverse of id order.
    HookedRenumberCommand command(c, 20, QString());
    command.addEntry(a, 21);
    ASSERT_TRUE(command.prepare());
    command.redo();
    command.undo();
    // The first two pairs come from redo, the last two from undo, which also goes from a to c and
    // restores 1 and 3.
    const std::vector<std::pair<Archive::ObjectId, int32_t>> expected{{a, 21}, {c, 20}, {a, 1}, {c, 3}};
    EXPECT_EQ(command.renumbered, expected);
}

} // namespace
} // namespace renumber_objects_command_test
