/*
 * Checks how a HelperUndoManager gathers edits on an undo stack of its own and settles them when
 * it finishes. The tests activate one or more managers over a project whose groups start out named
 * a, b and c, then edit through rename(), addGroup() or a pushed command. The reason given to
 * finish() decides whether those edits fold into one step on the stack below or are rolled back.
 * Managers nest, so an inner one has to be settled before the one beneath it. Group names, stack
 * counts and the active stack show the outcome.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtWidgets/QWidget>

#include "appengine/usage_tracker.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "helper_test_support.h"
#include "ru_dev/commands/edit_undo_command.h"
#include "widgets/util/helper/helper_undo_manager.h"

namespace helper_undo_manager_test {

using Reason = HelperLeaveReason;

// Takes a group number in the usage index, or gives it back; undo does the other. It
// changes the index alone, which streams nothing to the project file.
class GroupNumberCommand : public ArchiveCommand
{
public:
    GroupNumberCommand(uint32_t number, bool claim)
        : ArchiveCommand(QStringLiteral("Group number")), m_number(number), m_claim(claim)
    {
    }

    void apply() override { set(m_claim); }
    void revert() override { set(!m_claim); }

private:
    // One function serves both directions, which keeps revert() the exact mirror of apply(). With
    // number 7 and claim true, apply() takes 7 and revert() releases it; with claim false the two
    // swap.
    void set(bool taken)
    {
        if (taken)
            UsageTracker::claimNumber(Group::ARRAY_ID, m_number, false, -1);
        else
            UsageTracker::releaseNumber(Group::ARRAY_ID, m_number, -1);
    }

    uint32_t m_number;
    bool m_claim;
};

bool groupNumberFree(uint32_t number)
{
    return UsageTracker::isNumberFree(Group::ARRAY_ID, number, -1);
}

class HelperUndoManagerTest : public helper_test::HelperProjectTest
{
protected:
    // Commits seen on the group array.
    int groupCommits = 0;
    // Declared after the counter its callback raises. Members are built in this order and
    // destroyed in reverse, so groupCommits exists for as long as a signal can arrive.
    Archive::ArrayTransponder groupWatch{Group::ARRAY_ID, [this](const Archive::ArrayChangeSignal&) { ++groupCommits; }};
};

TEST_F(HelperUndoManagerTest, FinishingFoldsTheHelperIntoOneStepThatUndoesAndRedoes)
{
    HelperUndoManager manager(undo);
    manager.text = QStringLiteral("Configure Groups");
    int before = 0;
    int after = 0;
    // The two counters tell the first run of the folded step from later ones. Finishing leaves
    // before at 0 and after at 1; the four undo and redo calls further down then raise both by
    // four, to 4 and 5.
    manager.beforeEditHook = [&](const Archive::EditUndoData&) { ++before; };
    manager.afterEditHook = [&](const Archive::EditUndoData&) { ++after; };
    EXPECT_FALSE(manager.canUndo());
    manager.activate();
    EXPECT_TRUE(manager.isActive());
    EXPECT_EQ(undo.activeStack(), manager.stack());
    EXPECT_FALSE(manager.canUndo()) << "nothing done yet";
    rename(a, QStringLiteral("x"));
    rename(b, QStringLiteral("y"));
    EXPECT_TRUE(manager.canUndo());
    EXPECT_EQ(manager.stack()->count(), 2);
    EXPECT_EQ(baseCount(), 0) << "the helper's commands stay on its own stack";

    manager.finish(Reason::Finish);
    EXPECT_FALSE(manager.isActive());
    EXPECT_EQ(manager.stack()->count(), 0);
    EXPECT_EQ(undo.activeStack(), undo.baseStack());
    ASSERT_EQ(baseCount(), 1);
    EXPECT_EQ(undo.baseStack()->text(0), QStringLiteral("Configure Groups"));
    EXPECT_EQ(names(), "x,y,c");
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 1);

    // The second round catches a step that restores correctly once but spoils its stored state
    // while doing so.
    for (int round = 0; round < 2; ++round) {
        undo.baseStack()->undo();
        EXPECT_EQ(names(), "a,b,c") << round;
        undo.baseStack()->redo();
        EXPECT_EQ(names(), "x,y,c") << round;
    }
    EXPECT_EQ(before, 4) << "before every run but the first";
    EXPECT_EQ(after, 5) << "after every run";
}

TEST_F(HelperUndoManagerTest, AHelperFinishedOrCancelledWithoutChangesLeavesNoStep)
{
    // Two reasons that fold and two that roll back, each with a fresh manager. The one stack
    // expected afterwards is the base stack, so a helper stack left behind would show as 2.
    for (Reason reason : {Reason::Finish, Reason::Forward, Reason::Cancel, Reason::Back}) {
        HelperUndoManager manager(undo);
        manager.activate();
        manager.finish(reason);
        EXPECT_FALSE(manager.isActive());
        EXPECT_EQ(baseCount(), 0) << int(reason);
        EXPECT_EQ(undo.stacks().size(), 1) << int(reason);
    }
    // popUndoRecorder() throws when no recorder is left. A recorder forgotten by one of the
    // managers would be popped here without an exception, and the check would fail.
    EXPECT_THROW(Archive::popUndoRecorder(), Archive::archive_exception) << "every record was taken";
}

TEST_F(HelperUndoManagerTest, CancellingPutsEveryObjectBackInOneCommitAndKeepsTheProjectStack)
{
    // Done before the manager is activated, so this rename belongs to the project stack and has to
    // outlive the cancel: c ends as "before", not as "c".
    rename(c, QStringLiteral("before"));
    ASSERT_EQ(baseCount(), 1);
    HelperUndoManager manager(undo);
    manager.activate();
    rename(a, QStringLiteral("x"));
    // Renaming the same group twice makes the rollback return to the value from activation, "a",
    // and not to the intermediate "x".
    rename(a, QStringLiteral("xx"));
    const Archive::ObjectId added = addGroup(9, QStringLiteral("added"));
    inContext([this] { Archive::remove(Group::ARRAY_ID, Archive::get<Group>(b)); });
    ASSERT_FALSE(Archive::get<Group>(b));
    // The edits above went through the group array as well. Starting again from zero leaves only
    // the commits of the rollback in the count.
    groupCommits = 0;

    manager.finish(Reason::Cancel);
    EXPECT_EQ(groupCommits, 1) << "one commit puts everything back";
    ASSERT_TRUE(Archive::get<Group>(b));
    EXPECT_EQ(names(), "a,b,before");
    EXPECT_FALSE(Archive::get<Group>(added));
    EXPECT_EQ(baseCount(), 1);
    EXPECT_EQ(manager.stack()->count(), 0);
    EXPECT_EQ(undo.activeStack(), undo.baseStack());
}

TEST_F(HelperUndoManagerTest, APageManagerFoldsIntoItsHelpersStepOrRollsBackOnlyItsOwnEdits)
{
    HelperUndoManager helper(undo);
    helper.text = QStringLiteral("Helper");
    helper.activate();
    rename(a, QStringLiteral("x"));

    HelperUndoManager page(undo);
    page.text = QStringLiteral("Page");
    page.activate();
    rename(b, QStringLiteral("y"));
    page.finish(Reason::Back);
    EXPECT_EQ(names(), "x,b,c") << "only the page's edit went";
    EXPECT_EQ(undo.activeStack(), helper.stack());

    // A finished manager can be activated again and starts a new record, so the rename of b that
    // Back rolled away plays no part in this second visit.
    page.activate();
    rename(c, QStringLiteral("z"));
    page.finish(Reason::Forward);
    ASSERT_EQ(helper.stack()->count(), 2) << "the page's visit is one step of the helper";
    EXPECT_EQ(helper.stack()->text(1), QStringLiteral("Page"));
    helper.stack()->undo();
    EXPECT_EQ(names(), "x,b,c");
    helper.stack()->redo();
    EXPECT_EQ(names(), "x,b,z");

    // The helper's stack now holds the rename of a and the page's step for c. Folding it puts both
    // into one base step, so a single undo takes back x and z together.
    helper.finish(Reason::Finish);
    ASSERT_EQ(baseCount(), 1);
    undo.baseStack()->undo();
    EXPECT_EQ(names(), "a,b,c") << "the helper's step holds the page's too";
}

TEST_F(HelperUndoManagerTest, AHelperWhoseEditsAreAllTakenBackLeavesNoStep)
{
    // Each leaves the project as it was although the helper's record holds objects.
    const struct
    {
        const char* name;
        // Receives the outer helper so that a case can undo on its stack. Page managers live and
        // die inside the call, which leaves the helper's stack on top, as the finish() that
        // follows requires.
        std::function<void(HelperUndoManager& helper)> takeBack;
    } cases[] = {
        {"a page cancelled",
         [this](HelperUndoManager&) {
             HelperUndoManager page(undo);
             page.activate();
             rename(b, QStringLiteral("y"));
             addGroup(9, QStringLiteral("added"));
             page.finish(Reason::Cancel);
         }},
        {"a page left with Back",
         [this](HelperUndoManager&) {
             HelperUndoManager page(undo);
             page.activate();
             rename(a, QStringLiteral("x"));
             page.finish(Reason::Back);
         }},
        {"a folded page undone",
         [this](HelperUndoManager& helper) {
             HelperUndoManager page(undo);
             page.activate();
             rename(a, QStringLiteral("x"));
             page.finish(Reason::Forward);
             // After Forward the page's visit is a single step on the helper's stack, so one undo
             // takes all of it back.
             helper.stack()->undo();
         }},
        {"the helper's own commands undone",
         [this](HelperUndoManager& helper) {
             rename(a, QStringLiteral("x"));
             rename(c, QStringLiteral("z"));
             helper.stack()->undo();
             helper.stack()->undo();
         }},
        // The usage index is no file content: its entries, not its bytes, say whether it
        // changed.
        {"a number taken and given back",
         [this](HelperUndoManager&) {
             ASSERT_TRUE(undo.push(new GroupNumberCommand(7, true)));
             ASSERT_TRUE(undo.push(new GroupNumberCommand(7, false)));
         }},
        {"a number taken, then undone",
         [this](HelperUndoManager& helper) {
             ASSERT_TRUE(undo.push(new GroupNumberCommand(7, true)));
             helper.stack()->undo();
         }},
    };
    // Puts one known step on the base stack. A helper that left an empty step behind would raise
    // the count from 1 to 2.
    rename(c, QStringLiteral("before"));
    // Six cases with two folding reasons make twelve runs over the same project, so a run also
    // depends on the one before it having left names, index and stacks as they were.
    for (const auto& scenario : cases) {
        for (Reason reason : {Reason::Finish, Reason::Forward}) {
            HelperUndoManager helper(undo);
            helper.text = QStringLiteral("Helper");
            helper.activate();
            scenario.takeBack(helper);
            ASSERT_EQ(undo.activeStack(), helper.stack()) << scenario.name;
            helper.finish(reason);
            EXPECT_EQ(names(), "a,b,before") << scenario.name;
            EXPECT_EQ(baseCount(), 1) << scenario.name << " " << int(reason) << ": no step that changes nothing";
            EXPECT_EQ(undo.baseStack()->text(0), QStringLiteral("Rename group")) << scenario.name;
        }
    }
    EXPECT_THROW(Archive::popUndoRecorder(), Archive::archive_exception) << "every record was taken";
}

TEST_F(HelperUndoManagerTest, AStepKeepsOnlyWhatTheHelperStillChanges)
{
    HelperUndoManager helper(undo);
    helper.text = QStringLiteral("Helper");
    helper.activate();
    rename(b, QStringLiteral("y"));
    rename(a, QStringLiteral("x"));
    // Undo takes the latest command, the rename of a, so only the rename of b is left for the step
    // to hold.
    helper.stack()->undo();
    helper.finish(Reason::Finish);
    ASSERT_EQ(baseCount(), 1);
    EXPECT_EQ(names(), "a,y,c");
    undo.baseStack()->undo();
    EXPECT_EQ(names(), "a,b,c");
    undo.baseStack()->redo();
    EXPECT_EQ(names(), "a,y,c");
}

TEST_F(HelperUndoManagerTest, AChangeOfTheUsageIndexAloneIsOneStep)
{
    HelperUndoManager helper(undo);
    helper.text = QStringLiteral("Helper");
    helper.activate();
    // No group changes here, so names() could not show the difference. The claimed number alone
    // must be enough to earn a step, unlike the earlier cases where it was given back.
    ASSERT_TRUE(undo.push(new GroupNumberCommand(7, true)));
    helper.finish(Reason::Finish);
    ASSERT_EQ(baseCount(), 1);
    EXPECT_EQ(undo.baseStack()->text(0), QStringLiteral("Helper"));
    EXPECT_FALSE(groupNumberFree(7));
    undo.baseStack()->undo();
    EXPECT_TRUE(groupNumberFree(7));
    undo.baseStack()->redo();
    EXPECT_FALSE(groupNumberFree(7));
}

TEST_F(HelperUndoManagerTest, APausedManagerIsNeitherFoldedNorRolledBackUntilItResumes)
{
    HelperUndoManager helper(undo);
    helper.activate();
    HelperUndoManager page(undo);
    page.activate();
    rename(a, QStringLiteral("x"));

    // While paused, finish() and activate() both leave the manager as it is. Without the pause,
    // Back would roll "x" away, and activating a manager that is already active would trip its
    // '!isActive()' assertion.
    page.setPaused(true);
    page.finish(Reason::Back);
    page.activate();
    EXPECT_TRUE(page.isPaused());
    EXPECT_EQ(names(), "x,b,c") << "paused: the edit stays";
    EXPECT_EQ(undo.activeStack(), page.stack());

    page.resume();
    rename(b, QStringLiteral("y"));
    // The rename made before the pause and the one made after resuming fold together, so the
    // helper's stack counts 1 and one undo restores both a and b.
    page.finish(Reason::Forward);
    ASSERT_EQ(helper.stack()->count(), 1);
    helper.stack()->undo();
    EXPECT_EQ(names(), "a,b,c") << "everything since the page was activated is one step";
    helper.finish(Reason::Cancel);
}

TEST_F(HelperUndoManagerTest, HomeStartsOverWithTheManagerStillActive)
{
    HelperUndoManager manager(undo);
    manager.activate();
    rename(a, QStringLiteral("x"));
    // Home rolls back like Cancel but keeps the manager's stack in place with a new record. The
    // later step therefore covers only the rename of b, and redo gives "a,y,c" without the earlier
    // "x".
    manager.finish(Reason::Home);
    EXPECT_EQ(names(), "a,b,c");
    EXPECT_TRUE(manager.isActive());
    EXPECT_TRUE(manager.isCurrentStack());
    EXPECT_EQ(manager.stack()->count(), 0);

    rename(b, QStringLiteral("y"));
    manager.finish(Reason::Finish);
    ASSERT_EQ(baseCount(), 1);
    undo.baseStack()->undo();
    EXPECT_EQ(names(), "a,b,c");
    undo.baseStack()->redo();
    EXPECT_EQ(names(), "a,y,c") << "the step holds what was done after Home";
}

TEST_F(HelperUndoManagerTest, DestroyingAnActiveManagerRollsBack)
{
    {
        // A helper whose initialise refused: nothing was edited, nothing changes.
        HelperUndoManager untouched(undo);
        untouched.activate();
    }
    EXPECT_EQ(undo.stacks().size(), 1);
    {
        HelperUndoManager manager(undo);
        manager.activate();
        rename(a, QStringLiteral("x"));
    }
    EXPECT_EQ(names(), "a,b,c");
    EXPECT_EQ(baseCount(), 0);
    EXPECT_EQ(undo.activeStack(), undo.baseStack());
}

TEST_F(HelperUndoManagerTest, FoldedStepsOfTwoHelpersStaySeparate)
{
    // Both helpers rename the same group, first from a to x, then from x to xx. Undoing the second
    // must stop at "x", the value at its own start.
    for (const char* name : {"x", "xx"}) {
        HelperUndoManager manager(undo);
        manager.text = QString::fromLatin1(name);
        manager.activate();
        rename(a, QString::fromLatin1(name));
        manager.finish(Reason::Finish);
    }
    ASSERT_EQ(baseCount(), 2);
    undo.baseStack()->undo();
    EXPECT_EQ(names(), "x,b,c");
}

TEST_F(HelperUndoManagerTest, ARollbackThatCannotRestoreKeepsTheEditsAsAnUndoableStep)
{
    QStringList reported;
    const auto previous = Korvel::archiveErrorHook;
    // Collects the text that comes with a reported error; the manager is expected to pass its
    // errorContext there.
    Korvel::archiveErrorHook = [&](const QString& text, const Archive::archive_exception&) { reported << text; };
    HelperUndoManager manager(undo);
    manager.errorContext = QStringLiteral("the groups helper");
    manager.text = QStringLiteral("Configure Groups");
    manager.activate();
    rename(a, QStringLiteral("x"));
    {
        // The thread is inside an edit context of its own: the restoration cannot open one.
        Archive::EditContext busy;
        // The failed rollback still ends the manager and reports once, but the edits stay in the
        // project and no step exists yet. The step is only pushed later, from the event loop.
        manager.finish(Reason::Cancel);
        EXPECT_EQ(reported, QStringList{QStringLiteral("the groups helper")});
        EXPECT_FALSE(manager.isActive());
        EXPECT_EQ(baseCount(), 0) << "no command can run inside the context";
    }
    EXPECT_THROW(Archive::popUndoRecorder(), Archive::archive_exception) << "the record was taken all the same";
    EXPECT_EQ(names(), "x,b,c");
    // Runs the deferred push. It has to come after the block above, where the edit context has
    // ended and commands can run again.
    QCoreApplication::processEvents();
    ASSERT_EQ(baseCount(), 1) << "the edits are an undo step once the context is gone";
    EXPECT_EQ(undo.baseStack()->text(0), QStringLiteral("Configure Groups"));
    undo.baseStack()->undo();
    EXPECT_EQ(names(), "a,b,c");
    undo.baseStack()->redo();
    EXPECT_EQ(names(), "x,b,c");
    Korvel::archiveErrorHook = previous;
}

TEST_F(HelperUndoManagerTest, TheEnginesUndoActionsWorkInTheHelper)
{
    HelperUndoManager manager(undo);
    QWidget widget;
    manager.addUndoActions(&widget);
    EXPECT_TRUE(widget.actions().contains(undo.undoAction()));
    EXPECT_TRUE(widget.actions().contains(undo.redoAction()));
}

TEST_F(HelperUndoManagerTest, FinishingAManagerThatIsNotOnTopIsFatal)
{
    HelperUndoManager inactive(undo);
    // A death test runs its statement in a child process, so the managers of this process keep
    // their state and can be used afterwards. The expected text is a regular expression, hence the
    // escaped parentheses.
    EXPECT_DEATH(inactive.finish(Reason::Finish), "Assert: 'isActive\\(\\)' is FALSE");
    HelperUndoManager helper(undo);
    helper.activate();
    HelperUndoManager page(undo);
    page.activate();
    EXPECT_DEATH(helper.finish(Reason::Finish), "Assert: 'isCurrentStack\\(\\)' is FALSE");
    EXPECT_DEATH(page.activate(), "Assert: '!isActive\\(\\)' is FALSE");
    // The page goes first because finish() insists that the manager's own stack is the current
    // one; the other order would be the very failure tested above.
    page.finish(Reason::Cancel);
    helper.finish(Reason::Cancel);
}

} // namespace helper_undo_manager_test
