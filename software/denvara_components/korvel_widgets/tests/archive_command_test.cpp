#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QUndoGroup>
#include <QUndoStack>

#include "korvel_widgets/commands/undo_manager.h"
#include "test_app.h"

namespace widgets_test {
namespace {

// Records what the three hooks receive; puts the application's hooks back afterwards.
class CommandRunnerTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(app().onNewProject());
        m_lamp = addLamp(10);
        app().setProjectModified(false);
        m_savedAfter = Korvel::afterCommandHook;
        m_savedArchive = Korvel::archiveErrorHook;
        m_savedUnknown = Korvel::unknownErrorHook;
        Korvel::afterCommandHook = [this] {
            events->push_back(QStringLiteral("afterCommandHook"));
            m_savedAfter();
        };
        Korvel::archiveErrorHook = [this](const QString& text, const Archive::archive_exception& error) {
            events->push_back(QStringLiteral("archiveError:") + text);
            lastCode = error.code();
        };
        Korvel::unknownErrorHook = [this](const QString& text) {
            events->push_back(QStringLiteral("unknownError:") + text);
        };
    }

    void TearDown() override
    {
        Korvel::afterCommandHook = m_savedAfter;
        Korvel::archiveErrorHook = m_savedArchive;
        Korvel::unknownErrorHook = m_savedUnknown;
        AppTest::TearDown();
    }

    int lampValue() { return lampValues().at(m_lamp); }

    Archive::ObjectId m_lamp = 0;
    std::shared_ptr<std::vector<QString>> events = std::make_shared<std::vector<QString>>();
    int lastCode = -1;
    std::function<void()> m_savedAfter;
    std::function<void(const QString&, const Archive::archive_exception&)> m_savedArchive;
    std::function<void(const QString&)> m_savedUnknown;
};

TEST_F(CommandRunnerTest, SuccessfulRedoRunsTheStepsInOrderAndMarksTheProjectModified)
{
    auto* lampArray = new Archive::ArrayTransponder(LampArray);
    lampArray->callback = [this](const Archive::ArrayChangeSignal&) {
        events->push_back(QStringLiteral("transponder"));
    };
    SetLampCommand command(m_lamp, 20);
    command.calls = events;
    const int editsBefore = app().archiveEdits;
    command.redo();
    delete lampArray;

    const std::vector<QString> expected{"beforeEdit", "apply",           "transponder",
                                        "afterEdit",  "afterCommandHook", "finished"};
    EXPECT_EQ(*events, expected);
    EXPECT_EQ(app().archiveEdits, editsBefore + 1) << "the post-commit callback reaches onArchiveEdit";
    EXPECT_EQ(lampValue(), 20);
    EXPECT_EQ(command.state(), ArchiveCommand::Redone);
    EXPECT_TRUE(app().project()->isModified());
    EXPECT_TRUE(KorvelApp::saveAction->isEnabled());

    events->clear();
    command.undo();
    EXPECT_EQ(lampValue(), 10);
    EXPECT_EQ(command.state(), ArchiveCommand::Undone);
}

TEST_F(CommandRunnerTest, FailingApplyAbortsTheEditAndReportsThroughTheArchiveHook)
{
    SetLampCommand command(m_lamp, 20, QStringLiteral("Set Lamp"));
    command.calls = events;
    command.applyThrows = 1;
    command.redo();

    const std::vector<QString> expected{"beforeEdit", "apply", "archiveError:Set Lamp command", "editFailed",
                                        "finished"};
    EXPECT_EQ(*events, expected);
    EXPECT_EQ(lastCode, Archive::ErrorCode::InternalError);
    EXPECT_EQ(lampValue(), 10) << "the aborted context stored nothing";
    EXPECT_EQ(command.state(), ArchiveCommand::Redone) << "a failed redo still counts as the last redo";
    EXPECT_FALSE(app().project()->isModified());
}

TEST_F(CommandRunnerTest, StandardExceptionInRevertGoesToTheUnknownHook)
{
    SetLampCommand command(m_lamp, 20, QString());
    command.calls = events;
    command.redo();
    command.revertThrows = 2;
    events->clear();
    command.undo();

    const std::vector<QString> expected{"beforeEdit", "revert", "unknownError: command", "editFailed", "finished"};
    EXPECT_EQ(*events, expected) << "an empty title gives the text \" command\"";
    EXPECT_EQ(lampValue(), 20);
    EXPECT_EQ(command.state(), ArchiveCommand::Undone);
}

TEST_F(CommandRunnerTest, EmptyHooksStillEndTheRun)
{
    Korvel::afterCommandHook = nullptr;
    Korvel::archiveErrorHook = nullptr;
    Korvel::unknownErrorHook = nullptr;
    SetLampCommand command(m_lamp, 20);
    command.calls = events;
    command.applyThrows = 2;
    command.redo();
    const std::vector<QString> expected{"beforeEdit", "apply", "editFailed", "finished"};
    EXPECT_EQ(*events, expected);
}

TEST_F(CommandRunnerTest, NoCurrentDatabaseIsReportedAsArchiveErrorThree)
{
    const Archive::DatabaseId open = Archive::currentDatabase();
    Archive::setCurrentDatabase(Archive::NO_DATABASE);
    SetLampCommand command(m_lamp, 20);
    command.calls = events;
    command.redo();
    Archive::setCurrentDatabase(open);
    EXPECT_EQ(lastCode, Archive::ErrorCode::DatabaseNotPresent);
    EXPECT_EQ(std::count(events->begin(), events->end(), QStringLiteral("apply")), 0) << "the step never ran";
}

// A failure after the commit leaves the edit stored: the project must show it as modified
// and the command must stay undoable.
TEST_F(CommandRunnerTest, FailureAfterTheCommitStillMarksTheProjectModified)
{
    UndoManager manager;
    auto* command = new SetLampCommand(m_lamp, 20);
    command->calls = events;
    command->afterEditThrows = 2;
    EXPECT_TRUE(manager.push(command));
    EXPECT_EQ(lampValue(), 20);
    EXPECT_TRUE(app().project()->isModified());
    EXPECT_TRUE(KorvelApp::saveAction->isEnabled());
    ASSERT_EQ(manager.activeStack()->count(), 1) << "the stored edit stays undoable";
    manager.activeStack()->undo();
    EXPECT_EQ(lampValue(), 10);
}

TEST_F(CommandRunnerTest, CommandWhoseFirstRedoFailsIsNotLeftOnTheStack)
{
    UndoManager manager;
    auto* failing = new SetLampCommand(m_lamp, 20);
    failing->calls = events;
    failing->applyThrows = 1;
    EXPECT_FALSE(manager.push(failing));
    EXPECT_EQ(manager.activeStack()->count(), 0);
    EXPECT_EQ(events->back(), QStringLiteral("finished"));

    // A later failure of a command that once ran leaves it where the stack put it.
    auto* command = new SetLampCommand(m_lamp, 30);
    EXPECT_TRUE(manager.push(command));
    command->revertThrows = 1;
    manager.activeStack()->undo();
    EXPECT_EQ(manager.activeStack()->count(), 1);
    EXPECT_EQ(lampValue(), 30);
}

class RefusedCommand : public SetLampCommand
{
public:
    using SetLampCommand::SetLampCommand;
    bool prepare() override { return false; }
};

TEST_F(CommandRunnerTest, UndoManagerRefusesWithoutRunning)
{
    UndoManager manager;
    auto* refused = new RefusedCommand(m_lamp, 20);
    refused->calls = events;
    EXPECT_FALSE(manager.push(refused));
    EXPECT_TRUE(events->empty()) << "a refused command never reaches the runner";

    QUndoStack blocking;
    manager.pushStack(&blocking);
    manager.setBlockingStack(&blocking);
    auto* blocked = new SetLampCommand(m_lamp, 20);
    blocked->calls = events;
    EXPECT_FALSE(manager.push(blocked));
    EXPECT_TRUE(events->empty());
    EXPECT_EQ(lampValue(), 10);
    EXPECT_EQ(blocking.count(), 0);

    manager.popStack();
    EXPECT_TRUE(manager.push(new SetLampCommand(m_lamp, 20))) << "the base stack takes commands again";
    EXPECT_EQ(lampValue(), 20);
}

// Tells when the stack or the manager deletes it.
class TracedCommand : public SetLampCommand
{
public:
    TracedCommand(Archive::ObjectId objectId, int value, bool accept, std::shared_ptr<bool> deleted)
        : SetLampCommand(objectId, value), m_accept(accept), m_deleted(std::move(deleted))
    {
    }
    ~TracedCommand() override { *m_deleted = true; }
    bool prepare() override { return m_accept; }

private:
    bool m_accept;
    std::shared_ptr<bool> m_deleted;
};

TEST_F(CommandRunnerTest, ARefusedCommandIsDeletedAndLeavesNoTrace)
{
    UndoManager manager;
    auto deleted = std::make_shared<bool>(false);
    EXPECT_FALSE(manager.push(new TracedCommand(m_lamp, 20, false, deleted)));
    EXPECT_TRUE(*deleted);
    EXPECT_EQ(manager.baseStack()->count(), 0);
    EXPECT_FALSE(manager.undoAction()->isEnabled());

    auto kept = std::make_shared<bool>(false);
    EXPECT_TRUE(manager.push(new TracedCommand(m_lamp, 20, true, kept)));
    EXPECT_FALSE(*kept);
    EXPECT_EQ(manager.baseStack()->count(), 1);
}

TEST_F(CommandRunnerTest, TheActionsStartOnTheEmptyBaseStack)
{
    UndoManager manager;
    EXPECT_EQ(manager.activeStack(), manager.baseStack());
    EXPECT_EQ(manager.undoGroup().activeStack(), manager.baseStack());
    ASSERT_EQ(manager.stacks().size(), 1);
    EXPECT_FALSE(manager.undoAction()->isEnabled());
    EXPECT_FALSE(manager.redoAction()->isEnabled());
    EXPECT_EQ(manager.undoAction()->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))});
    const QList<QKeySequence> redoKeys{QKeySequence(QStringLiteral("Ctrl+Y")),
                                       QKeySequence(QStringLiteral("Ctrl+Shift+Z"))};
    EXPECT_EQ(manager.redoAction()->shortcuts(), redoKeys);
    EXPECT_EQ(manager.undoAction()->parent(), nullptr);

    ASSERT_TRUE(manager.push(new SetLampCommand(m_lamp, 20)));
    EXPECT_TRUE(manager.undoAction()->isEnabled());
    manager.undoAction()->trigger();
    EXPECT_EQ(lampValue(), 10);
    EXPECT_TRUE(manager.redoAction()->isEnabled());
    manager.redoAction()->trigger();
    EXPECT_EQ(lampValue(), 20);
}

// While a mode edits on a stack of its own, Undo acts inside the mode; when the mode ends,
// on the project's edits again.
TEST_F(CommandRunnerTest, AModesStackTakesTheEditsAndTheUndoWhileItIsPushed)
{
    UndoManager manager;
    ASSERT_TRUE(manager.push(new SetLampCommand(m_lamp, 20)));

    QUndoStack mode;
    manager.pushStack(&mode);
    EXPECT_EQ(manager.activeStack(), &mode);
    EXPECT_FALSE(manager.undoAction()->isEnabled()) << "the mode has no edit yet";
    ASSERT_TRUE(manager.push(new SetLampCommand(m_lamp, 30)));
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(manager.baseStack()->count(), 1);

    manager.undoAction()->trigger();
    EXPECT_EQ(lampValue(), 20) << "the mode's edit is undone, not the project edit before it";

    QUndoStack nested;
    manager.pushStack(&nested);
    manager.popStack();
    EXPECT_EQ(manager.activeStack(), &mode) << "pushes and pops nest";
    EXPECT_FALSE(manager.undoGroup().stacks().contains(&nested));

    manager.popStack();
    EXPECT_EQ(manager.activeStack(), manager.baseStack());
    EXPECT_FALSE(manager.undoGroup().stacks().contains(&mode));
    manager.undoAction()->trigger();
    EXPECT_EQ(lampValue(), 10);

    manager.popStack();
    EXPECT_EQ(manager.activeStack(), manager.baseStack()) << "the base stack is never popped";
    EXPECT_EQ(manager.stacks().size(), 1);
}

// Stages a step at the commit and one after it; replays when asked.
class StagingCommand : public SetLampCommand
{
public:
    using SetLampCommand::SetLampCommand;
    void apply() override
    {
        SetLampCommand::apply();
        stage();
    }
    void revert() override
    {
        SetLampCommand::revert();
        stage();
    }

    bool replay = false;
    bool failAtCommit = false;

private:
    void stage()
    {
        if (replay)
            markReplay();
        atCommit([this] {
            calls->push_back(QStringLiteral("atCommit"));
            if (failAtCommit)
                throw Archive::archive_exception(Archive::ErrorCode::InternalError);
        });
        whenCommitted([this] { calls->push_back(QStringLiteral("whenCommitted")); });
    }
};

TEST_F(CommandRunnerTest, StagedStepsRunAroundTheCommitAndOnlyAfterASuccessfulOne)
{
    const auto savedHook = Korvel::beforeCommitHook;
    Korvel::beforeCommitHook = [this] { events->push_back(QStringLiteral("beforeCommitHook")); };
    auto* lampArray = new Archive::ArrayTransponder(LampArray);
    lampArray->callback = [this](const Archive::ArrayChangeSignal&) {
        events->push_back(QStringLiteral("transponder"));
    };

    StagingCommand command(m_lamp, 20);
    command.calls = events;
    command.redo();
    const std::vector<QString> run{"beforeEdit",    "apply",     "beforeCommitHook", "atCommit",
                                   "transponder",   "whenCommitted", "afterEdit",    "afterCommandHook",
                                   "finished"};
    EXPECT_EQ(*events, run);

    events->clear();
    command.replay = true;
    command.undo();
    const std::vector<QString> replay{"beforeEdit",    "revert",    "atCommit",         "transponder",
                                      "whenCommitted", "afterEdit", "afterCommandHook", "finished"};
    EXPECT_EQ(*events, replay) << "a replay skips the before-commit hook";
    EXPECT_EQ(lampValue(), 10);

    events->clear();
    command.replay = false;
    command.failAtCommit = true;
    command.redo();
    const std::vector<QString> failed{"beforeEdit", "apply", "beforeCommitHook", "atCommit",
                                      "archiveError:Set Lamp command", "editFailed", "finished"};
    EXPECT_EQ(*events, failed) << "a failed commit drops the steps staged for after it";
    EXPECT_EQ(lampValue(), 10);

    events->clear();
    command.failAtCommit = false;
    command.redo();
    EXPECT_EQ(std::count(events->begin(), events->end(), QStringLiteral("whenCommitted")), 1)
        << "nothing of the failed run is left over";
    EXPECT_EQ(lampValue(), 20);

    delete lampArray;
    Korvel::beforeCommitHook = savedHook;
}

// A step that is no database edit: pushed like any command, never marks the project.
class ToolStep : public StackableCommand
{
public:
    ToolStep(int& state, bool accept) : StackableCommand(QStringLiteral("Tool")), m_state(state), m_accept(accept) {}
    bool prepare() override { return m_accept; }
    void redo() override { ++m_state; }
    void undo() override { --m_state; }

private:
    int& m_state;
    bool m_accept;
};

TEST_F(CommandRunnerTest, TheUndoManagerTakesStepsThatAreNoDatabaseEdit)
{
    UndoManager manager;
    int state = 0;
    EXPECT_FALSE(manager.push(new ToolStep(state, false)));
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(manager.push(new ToolStep(state, true)));
    EXPECT_EQ(state, 1);
    manager.activeStack()->undo();
    EXPECT_EQ(state, 0);
    EXPECT_FALSE(app().project()->isModified());
    EXPECT_TRUE(events->empty());
}

} // namespace
} // namespace widgets_test
