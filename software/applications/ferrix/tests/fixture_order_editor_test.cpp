/*
 * Drives the fixture order editor through its mode and compares its working orders with those
 * stored in the project. Each test places fixtures before entering the mode, because entering is
 * what loads their orders. Edits then act on the current selection and land on the editor's own
 * undo stack, while the stored orders stay put. Commit writes the working orders to the project as
 * a single command on the base stack; cancel and escape drop them. A settable order runs from 1 to
 * 2000, and -1 stands for unset.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "appengine/zelvo_mode_states.h"
#include "archive/archive_access.h"
#include "fixture_order_test_support.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "naming/object_names.h"
#include "ru_dev/commands/fixture_order_commands.h"

namespace fixture_order_editor_test {
namespace {

using fixture_order_test::FixtureOrderTest;
using Orders = std::vector<int32_t>;

// The base fixture supplies the helpers that place and select fixtures, enter the mode and read
// orders back. This class adds the two ways of leaving through the editor's actions, so both need
// the mode to have been entered.
class FixtureOrderEditorTest : public FixtureOrderTest
{
protected:
    // Looked up through the engine on each call and dereferenced unchecked, so the engine and its
    // undo manager must exist first.
    UndoManager& undo() { return *engine->editingContext().undoManager(); }
    void commitMode()
    {
        // Triggering the action is not taken as the end of the mode change. The machine's queued
        // calls are flushed first and Qt's pending events run after, so that the caller's checks
        // see the editor after it has left the mode.
        editor->commitAction()->trigger();
        ZelvoStateMachine::flushQueuedCalls(machine);
        QCoreApplication::processEvents();
    }
    void cancelMode()
    {
        editor->cancelAction()->trigger();
        ZelvoStateMachine::flushQueuedCalls(machine);
        QCoreApplication::processEvents();
    }
};

TEST_F(FixtureOrderEditorTest, EnteringLoadsTheActiveSpaceAndMakesItsStackTheActiveOne)
{
    const uint32_t a = placeFixture(3, {{10, 10}});
    // Two positions give one fixture with two instances, which keeps the fixture count and the
    // instance count apart in the checks below.
    const uint32_t b = placeFixture(-1, {{20, 10}, {30, 10}});
    const uint32_t outside = placeFixture(4, {{10, 10}}, 0);
    const uint32_t gone = placeFixture(6, {{40, 10}});
    // Removed behind the usage index's back: it is still listed in the space.
    {
        Archive::EditContext context;
        Archive::remove(Fixture::ARRAY_ID, Archive::get<Fixture>(gone));
        context.commit();
    }
    EXPECT_EQ(editor->spaceId(), -1);
    EXPECT_EQ(editor->stateText().titleText(), QString());

    // The spy must be connected before the mode is entered, or the one signal sent by the load
    // would be missed.
    QSignalSpy changed(editor, &FixtureOrderEditor::orderChanged);
    enterMode();
    EXPECT_EQ(editor->spaceId(), 1);
    EXPECT_EQ(editor->fixtures(), fixtureSet({a, b})) << "a fixture that no longer exists is left out";
    EXPECT_EQ(editor->fixtures().size(), FixtureOrderEditor::FIXTURE_BITS);
    // One instance from the first fixture and two from the second; the removed fixture and the one
    // in space 0 add nothing.
    EXPECT_EQ(editor->instances().count(), 3u);
    // For these sets size() is the fixed capacity in bits, whereas count() is the number of bits
    // set.
    EXPECT_EQ(editor->instances().size(), FixtureOrderEditor::INSTANCE_BITS);
    EXPECT_EQ(ordersOf({a, b, outside}), (Orders{3, -1, -1})) << "fixtures of other spaces have no entry";
    // An assertion that stops the test, since at(0) on an empty spy would be out of range.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<bitvector>(), editor->fixtures());

    EXPECT_EQ(undo().activeStack(), editor->undoStack());
    EXPECT_EQ(editor->stateText().titleText(),
              QStringLiteral("Setting effect order for %1...").arg(ObjectNames::spaceName(1)));
    EXPECT_EQ(editor->stateText().tipText(), QStringLiteral("Press +/- to increment/decrement. Press Escape to cancel."));
    // Compares addresses: the mode has to hand out the editor's own object, and an equal copy
    // would not pass.
    EXPECT_EQ(&machine->editFixtureOrder()->stateText(), &editor->stateText()) << "the mode shows the editor's texts";
}

TEST_F(FixtureOrderEditorTest, ActionsStepTheSelectionWithinTheOrderRange)
{
    EXPECT_EQ(editor->incrementAction()->text(), QStringLiteral("Increment"));
    EXPECT_EQ(editor->decrementAction()->text(), QStringLiteral("Decrement"));
    EXPECT_TRUE(editor->incrementAction()->toolTip().contains("Manually move the selected fixtures up the order"));
    EXPECT_TRUE(editor->decrementAction()->toolTip().contains("Manually move the selected fixtures down the order"));
    EXPECT_EQ(editor->incrementAction()->shortcut(), QKeySequence(Qt::Key_Plus));
    EXPECT_EQ(editor->decrementAction()->shortcut(), QKeySequence(Qt::Key_Minus));

    const uint32_t last = placeFixture(2000, {{10, 10}});
    const uint32_t first = placeFixture(1, {{20, 10}});
    const uint32_t unset = placeFixture(-1, {{30, 10}});
    const uint32_t middle = placeFixture(7, {{40, 10}});
    enterMode();
    const std::vector<uint32_t> all{last, first, unset, middle};

    // The four fixtures cover the upper end, the lower end, unset and an ordinary value, so one
    // step exercises each case.
    select({last, first, unset, middle});
    editor->incrementAction()->trigger();
    EXPECT_EQ(ordersOf(all), (Orders{2000, 2, 1, 8})) << "the unset order stepped up is the first";
    // From 2000, 2, 1, 8 the first step gives 1999, 1, 1, 7 and the second 1998, 1, 1, 6. An order
    // of 1 stays at 1 and does not fall back to unset.
    editor->decrementAction()->trigger();
    editor->decrementAction()->trigger();
    EXPECT_EQ(ordersOf(all), (Orders{1998, 1, 1, 6}));
    ASSERT_EQ(editor->undoStack()->count(), 1) << "steps on one selection are one undo step";
    // The merged entry carries the text of the latest step, although it began as an increment.
    EXPECT_EQ(editor->undoStack()->text(0), QStringLiteral("Decrement Effect Order"));

    // One undo takes back all three steps and restores the values from before the first, including
    // the -1.
    editor->undoStack()->undo();
    EXPECT_EQ(ordersOf(all), (Orders{2000, 1, -1, 7}));
    select({first, unset});
    editor->decrementAction()->trigger();
    EXPECT_EQ(ordersOf(all), (Orders{2000, 1, 2000, 7})) << "the unset order stepped down is the last";
}

TEST_F(FixtureOrderEditorTest, UndoInsideTheModeRestoresOrdersAndAnnouncesTheSameFixtures)
{
    const uint32_t a = placeFixture(1, {{10, 10}});
    const uint32_t b = placeFixture(2, {{20, 10}});
    const uint32_t outside = placeFixture(9, {{10, 10}}, 0);
    enterMode();

    // Three steps on one selection take the order from 1 to 4 and merge into one entry. Changing
    // the selection below is what starts a second entry.
    select({a});
    editor->step(+1, QStringLiteral("Increment Effect Order"));
    editor->step(+1, QStringLiteral("Increment Effect Order"));
    editor->step(+1, QStringLiteral("Increment Effect Order"));
    ASSERT_EQ(editor->undoStack()->count(), 1);
    EXPECT_EQ(editor->undoStack()->text(0), QStringLiteral("Increment Effect Order"));
    EXPECT_EQ(ordersOf({a, b}), (Orders{4, 2}));

    // Another selection, with a fixture of another space: it is ignored but announced.
    select({b, outside});
    editor->setOrder(0);
    EXPECT_EQ(ordersOf({a, b, outside}), (Orders{4, 1, -1})) << "0 is taken as 1";
    editor->setOrder(2001);
    EXPECT_EQ(editor->orderOf(b), 2000);
    editor->setOrder(-5);
    EXPECT_EQ(editor->orderOf(b), 2000) << "compared unsigned, a negative order is above 2000";
    editor->setOrder(12);
    // The four setOrder calls share a selection and so make up a single entry; undoing it returns
    // the order to 2, not to the 2000 set just before 12.
    ASSERT_EQ(editor->undoStack()->count(), 2);
    EXPECT_EQ(editor->undoStack()->text(1), QStringLiteral("Set Effect Order"));
    EXPECT_EQ(editor->orderOf(b), 12);

    // Connected only now, so that the signals from the edits above are not counted and index 0 is
    // the first undo.
    QSignalSpy changed(editor, &FixtureOrderEditor::orderChanged);
    undo().undoAction()->trigger();
    EXPECT_EQ(ordersOf({a, b}), (Orders{4, 2}));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<bitvector>(), fixtureSet({b, outside}));
    undo().undoAction()->trigger();
    EXPECT_EQ(ordersOf({a, b}), (Orders{1, 2}));
    EXPECT_EQ(changed.at(1).at(0).value<bitvector>(), fixtureSet({a}));
    undo().redoAction()->trigger();
    undo().redoAction()->trigger();
    EXPECT_EQ(ordersOf({a, b}), (Orders{4, 12}));
    EXPECT_EQ(storedOrdersOf({a, b}), (Orders{1, 2})) << "nothing reaches the project inside the mode";
    // With the base stack empty, the undo and redo actions above can only have worked on the
    // editor's stack, which is the active one inside the mode.
    EXPECT_EQ(undo().baseStack()->count(), 0);
}

TEST_F(FixtureOrderEditorTest, CommitWritesEveryOrderInOneProjectCommand)
{
    const uint32_t a = placeFixture(1, {{10, 10}});
    const uint32_t b = placeFixture(2, {{20, 10}});
    const uint32_t c = placeFixture(-1, {{30, 10}});
    enterMode();
    // The step moves 1 to 2 and unset to 1. The second selection adds another entry, so the commit
    // has two entries to fold into one command.
    select({a, c});
    editor->step(+1, QStringLiteral("Increment Effect Order"));
    select({b});
    editor->setOrder(40);
    ASSERT_EQ(editor->undoStack()->count(), 2);

    commitMode();
    EXPECT_FALSE(editor->isActive());
    EXPECT_EQ(storedOrdersOf({a, b, c}), (Orders{2, 40, 1}));
    ASSERT_EQ(undo().baseStack()->count(), 1) << "one project command";
    EXPECT_NE(dynamic_cast<const SetFixtureOrderCommand*>(undo().baseStack()->command(0)), nullptr);
    EXPECT_EQ(undo().activeStack(), undo().baseStack());
    EXPECT_EQ(editor->undoStack()->count(), 0);
    EXPECT_EQ(editor->spaceId(), -1);
    EXPECT_TRUE(editor->orderTable().empty());
    EXPECT_TRUE(editor->fixtures().none());
    EXPECT_EQ(editor->fixtures().size(), FixtureOrderEditor::FIXTURE_BITS) << "the sets keep their sizes";

    // The project's Undo takes the whole mode back.
    undo().undoAction()->trigger();
    // The unset fixture goes back to -1 as well, not to the lowest order.
    EXPECT_EQ(storedOrdersOf({a, b, c}), (Orders{1, 2, -1}));

    // A commit that changes nothing is refused and leaves no entry; the editor resets.
    enterMode();
    commitMode();
    // The index is checked and not the count, because a command that was undone can stay on the
    // stack for redo. A newly pushed command would have moved the index to 1.
    EXPECT_EQ(undo().baseStack()->index(), 0);
    EXPECT_EQ(editor->spaceId(), -1);
}

TEST_F(FixtureOrderEditorTest, CancelAndEscapeLeaveTheProjectAsItWas)
{
    const uint32_t a = placeFixture(5, {{10, 10}});
    const uint32_t b = placeFixture(6, {{20, 10}});
    // Both passes share one project, so the second also relies on the first having left the stored
    // orders at 5 and 6.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "cancel");
        enterMode();
        select({a, b});
        editor->step(+1, QStringLiteral("Increment Effect Order"));
        select({a});
        editor->setOrder(100);
        // The loop variable hides the inherited helper of the same name, hence the explicit this->
        // in the call.
        if (escape)
            this->escape();
        else
            cancelMode();
        EXPECT_FALSE(editor->isActive());
        EXPECT_EQ(storedOrdersOf({a, b}), (Orders{5, 6}));
        EXPECT_EQ(undo().baseStack()->count(), 0);
        EXPECT_EQ(undo().activeStack(), undo().baseStack());
        EXPECT_EQ(editor->undoStack()->count(), 0);
        EXPECT_TRUE(editor->orderTable().empty());
    }
}

// Two fixtures share order 2, so a step onto that order has to select both of them.
TEST_F(FixtureOrderEditorTest, NextAndPreviousWalkTheOrdersRoundTheEnds)
{
    const uint32_t one = placeFixture(1, {{10, 10}});
    const uint32_t two = placeFixture(2, {{20, 10}});
    const uint32_t three = placeFixture(3, {{30, 10}});
    const uint32_t alsoTwo = placeFixture(2, {{40, 10}});
    enterMode();
    // A lambda, so that the selection is read afresh after each move.
    const auto selected = [this] { return engine->editingContext().selectionManager()->selection(Fixture::ARRAY_ID); };

    struct Row
    {
        const char* what;
        std::vector<uint32_t> from;
        bool next;
        bitvector expected;
    };
    const std::vector<Row> rows{
        {"next from 3 wraps to 1", {three}, true, fixtureSet({one})},
        {"previous from 1 wraps to 3", {one}, false, fixtureSet({three})},
        {"previous from 2 gives 1", {two}, false, fixtureSet({one})},
        {"next from 1 gives every fixture with 2", {one}, true, fixtureSet({two, alsoTwo})},
        {"next from 1 and 2 follows the greatest", {one, two}, true, fixtureSet({three})},
        {"previous from 2 and 3 follows the least", {two, three}, false, fixtureSet({one})},
        {"next from nothing gives the lowest", {}, true, fixtureSet({one})},
        {"previous from nothing gives the highest", {}, false, fixtureSet({three})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        bitvector from(FixtureOrderEditor::FIXTURE_BITS);
        for (const uint32_t id : row.from)
            from.set(id);
        // The exclusive selection replaces what the previous row left behind, which keeps the rows
        // independent of their sequence.
        engine->editingContext().selectionManager()->selectFixtures(from, SelectionManager::SelectExclusive);
        if (row.next)
            editor->selectNextOrder();
        else
            editor->selectPreviousOrder();
        EXPECT_EQ(selected(), row.expected);
    }

    // The range runs over the selected fixtures that have an entry.
    select({three});
    editor->setOrder(2000);
    select({one});
    // 0 is taken as 1, which this fixture already has, so the range below starts at 1.
    editor->setOrder(0);
    EXPECT_EQ(editor->orderRange(fixtureSet({one, three})), std::make_pair(1, 2000));
    // With nothing selected the pair is -1 and 0. Read as unsigned, that is the greatest possible
    // minimum and the least possible maximum, which fits the rows above where next from nothing
    // gives the lowest order and previous gives the highest.
    EXPECT_EQ(editor->orderRange(fixtureSet({})), std::make_pair(-1, 0));
}

TEST_F(FixtureOrderEditorTest, OrderSequenceMarksEveryGap)
{
    const uint32_t a = placeFixture(1, {{10, 10}});
    const uint32_t b = placeFixture(2, {{20, 10}});
    const uint32_t c = placeFixture(4, {{30, 10}});
    const uint32_t d = placeFixture(4, {{40, 10}});
    const uint32_t unset = placeFixture(-1, {{50, 10}});
    enterMode();
    // The missing 3 shows up as one -1 between 2 and 4, and the 4 shared by two fixtures is listed
    // once.
    EXPECT_EQ(editor->orderSequence(), (Orders{1, 2, -1, 4})) << "the unset order is no step";
    EXPECT_EQ(editor->fixturesWithOrder(4), fixtureSet({c, d}));
    EXPECT_EQ(editor->fixturesWithOrder(-1), fixtureSet({unset}));
    // The unset order counts as the maximum here, in line with -1 being the greatest value when
    // compared unsigned.
    EXPECT_EQ(editor->orderRange(fixtureSet({b, unset})), std::make_pair(2, -1));

    select({a, b, c, d});
    editor->setOrder(3);
    // Orders 1 and 2 are both missing before 3, yet there is a single -1: a gap gets one marker
    // whatever its width.
    EXPECT_EQ(editor->orderSequence(), (Orders{-1, 3}));
    // An id without an entry reads the same as an unset order, so -1 alone does not show that the
    // fixture is in the space.
    EXPECT_EQ(editor->orderOf(9999), -1);
}

} // namespace
} // namespace fixture_order_editor_test
