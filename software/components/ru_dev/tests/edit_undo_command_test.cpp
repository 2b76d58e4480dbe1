/*
 * Tests two kinds of undo step. An EditUndoCommand wraps an editing pass that has already been
 * committed, so its first redo must write nothing, while later undos and redos swap the recorded
 * sides. A GenericCommand runs a pair of callables and sets no modified mark.
 * Korvel::afterCommandHook is global, so the tests that replace it put the old one back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "command_test_support.h"
#include "ru_dev/commands/edit_undo_command.h"
#include "ru_dev/commands/generic_command.h"

namespace edit_undo_command_test {
namespace {

using command_test::CommandTest;

// Counts the runs of the after-command hook (which marks the project modified).
class EditUndoCommandTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        m_savedAfter = Korvel::afterCommandHook;
        // The hook holds this, so it would dangle after the test if TearDown did not put the saved
        // one back.
        Korvel::afterCommandHook = [this] { ++modifiedMarks; };
    }
    void TearDown() override { Korvel::afterCommandHook = m_savedAfter; }

    // An editing pass of its own, recorded as an editor records it: renames one group,
    // adds a group and removes another in two commits.
    Archive::EditUndoDataPtr recordPass(Archive::ObjectId renamed, Archive::ObjectId removed)
    {
        // Everything up to popUndoRecorder() goes into one record, across both commits. As a side
        // effect addedId is set, which the hooks in the test below look up.
        Archive::pushUndoRecorder();
        inContext([&] {
            Archive::edit<Group>(renamed)->userId.setName(QStringLiteral("Renamed"));
            auto added = Archive::create<Group>();
            added->userId = UserObjectId(9, QStringLiteral("Added"));
            addedId = added->objectId();
        });
        inContext([&] { Archive::remove(Group::ARRAY_ID, Archive::get(Group::ARRAY_ID, removed)); });
        return Archive::popUndoRecorder();
    }

    // Names come in iteration order, and the expected lists depend on that order.
    std::vector<QString> groups() const
    {
        std::vector<QString> names;
        auto it = Archive::iterate<Group>();
        while (it.advance())
            names.push_back(it->userId.name());
        return names;
    }

    int modifiedMarks = 0;
    Archive::ObjectId addedId = Archive::INVALID_OBJECT;
    std::function<void()> m_savedAfter;
};

TEST_F(EditUndoCommandTest, APassThatChangedNothingLeavesNoEntry)
{
    Archive::pushUndoRecorder();
    auto* command = new EditUndoCommand(Archive::popUndoRecorder());
    command->setText(QStringLiteral("Edit Scene"));
    EXPECT_FALSE(undo.push(command));
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(modifiedMarks, 0);
}

TEST_F(EditUndoCommandTest, UndoAndRedoPutBackEachSideOfThePassWithAddedAndRemovedObjects)
{
    const Archive::ObjectId lobby = addGroup(1, QStringLiteral("Lobby"));
    const Archive::ObjectId stage = addGroup(2, QStringLiteral("Stage"));
    // recordPass has committed its changes before the command exists, so the groups already read
    // Renamed and Added when it is pushed.
    auto* command = new EditUndoCommand(recordPass(lobby, stage));
    command->setText(QStringLiteral("Edit Scene"));
    std::vector<QString> calls;
    command->setBeforeHook([&](const Archive::EditUndoData& data) {
        calls.push_back(QStringLiteral("before:%1").arg(data.contains(Group::ARRAY_ID, addedId)));
    });
    command->setAfterHook([&](const Archive::EditUndoData& data) {
        calls.push_back(QStringLiteral("after:%1").arg(data.contains(Group::ARRAY_ID, addedId)));
    });
    const std::vector<QString> afterPass{"Renamed", "Added"};
    const std::vector<QString> beforePass{"Lobby", "Stage"};

    ASSERT_TRUE(undo.push(command));
    EXPECT_EQ(groups(), afterPass) << "the first redo writes nothing";
    EXPECT_EQ(modifiedMarks, 1) << "but marks the project modified";
    EXPECT_EQ(calls, std::vector<QString>{"after:1"}) << "the before-hook skips the first redo";

    stack().undo();
    EXPECT_EQ(groups(), beforePass);
    stack().redo();
    EXPECT_EQ(groups(), afterPass);
    // The group comes back under the id it had before the undo, so addedId still finds it.
    EXPECT_EQ(Archive::get<Group>(addedId)->userId.number(), 9);
    stack().undo();
    EXPECT_EQ(groups(), beforePass);
    // One call from the first redo and two from each of undo, redo and undo: 1 + 3 × 2 = 7. The
    // modified mark is set once per run, hence 1 + 3 = 4.
    EXPECT_EQ(calls.size(), 7u) << "before and after each of the three later runs";
    EXPECT_EQ(modifiedMarks, 4);
}

TEST(GenericCommand, PushRunsRedoAndTheStackUndoWithoutAnEditOrAModifiedMark)
{
    UndoManager manager;
    const auto saved = Korvel::afterCommandHook;
    int marks = 0;
    Korvel::afterCommandHook = [&] { ++marks; };

    int state = 0;
    // Both callables hold a copy of this pointer, so its use count tells whether they are still
    // alive.
    auto owner = std::make_shared<int>(0);
    // The undo callable comes before the redo callable; push runs the second one and takes state
    // from 0 to 1.
    auto* command = new GenericCommand(
        QStringLiteral("Move Handle"), [&state, owner] { state -= 1; }, [&state, owner] { state += 1; });
    ASSERT_TRUE(manager.push(command));
    EXPECT_EQ(state, 1);
    EXPECT_EQ(manager.baseStack()->text(0), QStringLiteral("Move Handle"));
    manager.baseStack()->undo();
    EXPECT_EQ(state, 0);
    manager.baseStack()->redo();
    EXPECT_EQ(state, 1);
    EXPECT_EQ(marks, 0);

    EXPECT_GT(owner.use_count(), 1);
    manager.baseStack()->clear();
    EXPECT_EQ(owner.use_count(), 1) << "the command deleted its step with the callables";
    Korvel::afterCommandHook = saved;
}

// A generic command that refuses itself.
class RefusingGenericCommand : public GenericCommand
{
public:
    // prepare() returning false makes push refuse, so neither callable may run and state stays 0.
    explicit RefusingGenericCommand(int& state)
        : GenericCommand(QString(), [&state] { --state; }, [&state] { ++state; })
    {
    }
    bool prepare() override { return false; }
};

TEST(GenericCommand, ARefusedCommandNeverRuns)
{
    UndoManager manager;
    int state = 0;
    EXPECT_FALSE(manager.push(new RefusingGenericCommand(state)));
    EXPECT_EQ(state, 0);
    EXPECT_EQ(manager.baseStack()->count(), 0);

    // QUndoStack::push runs redo at once, so state reaches 10 without an UndoManager taking part.
    QUndoStack tool;
    tool.push(new GenericCommandImpl([&state] { state -= 10; }, [&state] { state += 10; }));
    EXPECT_EQ(state, 10) << "a bare step serves a tool's private stack";
    tool.undo();
    EXPECT_EQ(state, 0);
}

} // namespace
} // namespace edit_undo_command_test
