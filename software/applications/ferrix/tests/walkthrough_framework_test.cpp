/*
 * Drives a walkthrough executor, a lone sequence, the walkthrough library with its sorted view,
 * and the stored "seen" flags. In the executor tests a fixture starts a run of fake steps on one
 * widget; the run moves on through the steps' own signals, through next() and back(), or through
 * events handed straight to filterEvent(). What happened is read back from the executor's queries
 * and from two signal spies. The library tests append fake walkthroughs behind the built-in
 * guidance ones and flip an availability object to see flags, tool tips and order follow. The flag
 * test works on versioned settings that other tests share, so it has to clear them before it
 * starts.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QWidget>

#include "app/walkthrough/library_walkthroughs.h"
#include "appengine/walkthrough/walkthrough_executor.h"
#include "appengine/walkthrough/walkthrough_host.h"
#include "appengine/walkthrough/walkthrough_library.h"
#include "interface/interface_constants.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "tests/walkthrough_test_support.h"

namespace walkthrough_framework_test {
namespace {

using walkthrough_test::FakeSequence;
using walkthrough_test::FakeStep;
using walkthrough_test::FakeWalkthrough;
using walkthrough_test::SwitchableAvailability;

// Calls the filter directly, without focus or an event loop. True means that the executor consumed
// the key, false that the receiver would still get it.
bool sendKey(WalkthroughExecutor& executor, QObject* receiver, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    return executor.filterEvent(receiver, &press);
}

// Deferred deletions of steps happen here.
void flushDeletes()
{
    // deleteLater() only posts an event, and no event loop runs in these tests to deliver it.
    // Naming the event type makes Qt carry the deletions out here; the null receiver means those
    // of every object in this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class WalkthroughExecutorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Stopping comes first because it lets go of the current step, whose deletion is deferred;
        // the flush then destroys it while the target and the executor still exist.
        executor.stop();
        flushDeletes();
    }

    // Starts a run of count steps on the shared target. Mode 1 lets the user move between steps,
    // mode 0 does not. The executor owns the run from here on, so the returned pointer is valid
    // only until the run ends or is replaced.
    FakeSequence* start(uint64_t count, int32_t mode)
    {
        auto* sequence = new FakeSequence(QStringLiteral("Tour"), count, mode, &target);
        executor.start(sequence);
        return sequence;
    }

    // Members are destroyed in reverse order: the spies go first, then the executor, then the
    // widget that its steps point at. The spies also need a finished executor to connect to.
    QWidget target;
    WalkthroughExecutor executor;
    QSignalSpy finished{&executor, &WalkthroughExecutor::finished};
    QSignalSpy stepChanged{&executor, &WalkthroughExecutor::stepChanged};
};

TEST_F(WalkthroughExecutorTest, StartPreparesShowsTheFirstStepAndAnswersTheOverlaysQueries)
{
    // An executor that never ran must answer all queries with empty values, since an overlay may
    // ask at any time.
    EXPECT_FALSE(executor.isRunning());
    EXPECT_EQ(executor.stepText(), QString());
    EXPECT_EQ(executor.targetRect(), QRect());
    EXPECT_EQ(executor.bubbleAnchor(), 0);

    target.resize(80, 30);
    FakeSequence* sequence = start(3, 0);
    EXPECT_EQ(sequence->prepared, 1);
    EXPECT_TRUE(executor.isRunning());
    EXPECT_EQ(sequence->currentIndex(), 0u);
    EXPECT_EQ(executor.stepText(), QStringLiteral("Step 1"));
    EXPECT_EQ(executor.title(), QStringLiteral("Tour"));
    EXPECT_EQ(executor.targetWidget(), &target);
    // Both anchors are the fake step's defaults, so they show that the executor passes the step's
    // values through.
    EXPECT_EQ(executor.bubbleAnchor(), 0x0001);
    EXPECT_EQ(executor.targetAnchor(), 0x0201);
    EXPECT_EQ(executor.targetRect(), QRect(0, 0, 80, 30)) << "an empty step rectangle means the whole widget";
    // Only a lower bound: showing the first step may announce itself more than once.
    EXPECT_GE(stepChanged.count(), 1);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(WalkthroughExecutorTest, StepsCompleteOneAfterTheOtherAndTheLastOneEndsTheRun)
{
    FakeSequence* sequence = start(3, 0);
    // The run is deleted by the executor in the course of the test, so only a guarded pointer can
    // be looked at afterwards.
    QPointer<FakeSequence> guard(sequence);
    emit sequence->step()->completed();
    EXPECT_EQ(executor.stepText(), QStringLiteral("Step 2"));
    QPointer<FakeStep> first = sequence->made[0];
    // The first step was itself emitting when it was replaced. Deleting it on the spot would
    // destroy the sender in the middle of its signal, hence the deferred deletion that has to be
    // flushed before the check.
    flushDeletes();
    EXPECT_TRUE(first.isNull()) << "a replaced step goes to deferred deletion";
    emit sequence->step()->completed();
    EXPECT_EQ(executor.stepText(), QStringLiteral("Step 3"));
    // Held apart from the sequence, because the sequence is gone once this signal returns, while
    // the step itself lives on until the flush below.
    QPointer<FakeStep> last = sequence->step();
    emit last->completed();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(executor.isRunning());
    EXPECT_TRUE(guard.isNull()) << "the finished run is deleted";
    EXPECT_EQ(executor.targetWidget(), nullptr);
    flushDeletes();
    EXPECT_TRUE(last.isNull());
}

TEST_F(WalkthroughExecutorTest, ACancelledStepEndsTheRun)
{
    FakeSequence* sequence = start(3, 0);
    // Cancelling the first of three steps ends the whole run; it does not skip to the second.
    emit sequence->step()->cancelled();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(executor.isRunning());
}

TEST_F(WalkthroughExecutorTest, TheTourMovesWithTabAndBackTabWhichAreAlwaysConsumed)
{
    FakeSequence* sequence = start(3, 1);
    EXPECT_TRUE(sendKey(executor, &target, Qt::Key_Backtab)) << "consumed on the first step";
    EXPECT_EQ(sequence->currentIndex(), 0u);
    EXPECT_TRUE(sendKey(executor, &target, Qt::Key_Tab));
    EXPECT_EQ(executor.stepText(), QStringLiteral("Step 2"));
    EXPECT_TRUE(sendKey(executor, &target, Qt::Key_Backtab));
    EXPECT_EQ(executor.stepText(), QStringLiteral("Step 1"));
    // The calls and the keys move the same index: two next() go from 0 to 2, back() returns to 1,
    // the next Tab reaches 2 without ending anything, and only a further Tab there finishes the
    // run.
    executor.next();
    executor.next();
    EXPECT_EQ(executor.stepText(), QStringLiteral("Step 3"));
    executor.back();
    EXPECT_EQ(executor.stepText(), QStringLiteral("Step 2"));
    EXPECT_TRUE(sendKey(executor, &target, Qt::Key_Tab));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(sendKey(executor, &target, Qt::Key_Tab)) << "Tab on the last step";
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(executor.isRunning());
    EXPECT_FALSE(sendKey(executor, &target, Qt::Key_Tab)) << "nothing runs";
}

TEST_F(WalkthroughExecutorTest, ATaskWalkthroughSwallowsTabsButIgnoresNavigation)
{
    FakeSequence* sequence = start(3, 0);
    // Both keys are consumed although they move nothing; if they were delivered, Qt would use them
    // to shift the keyboard focus.
    EXPECT_TRUE(sendKey(executor, &target, Qt::Key_Tab));
    EXPECT_TRUE(sendKey(executor, &target, Qt::Key_Backtab));
    executor.next();
    executor.back();
    EXPECT_EQ(sequence->currentIndex(), 0u);
    EXPECT_EQ(executor.stepText(), QStringLiteral("Step 1"));
    EXPECT_FALSE(sendKey(executor, &target, Qt::Key_A)) << "other keys are delivered";
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(WalkthroughExecutorTest, EscapeEndsTheRunAndIsStillDelivered)
{
    start(3, 1);
    // The return value and the effect are separate: the run is over, yet false lets the receiver
    // handle Escape as well.
    EXPECT_FALSE(sendKey(executor, &target, Qt::Key_Escape));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(executor.isRunning());
}

TEST_F(WalkthroughExecutorTest, TheStepSeesEveryEventFirstAndMayConsumeIt)
{
    FakeSequence* sequence = start(2, 1);
    // The hook takes key presses only, so the Show event sent later passes through the step.
    sequence->step()->consume = [](QObject*, QEvent* event) { return event->type() == QEvent::KeyPress; };
    EXPECT_TRUE(sendKey(executor, &target, Qt::Key_Escape));
    EXPECT_TRUE(executor.isRunning()) << "the step took the key before the executor";
    QEvent show(QEvent::Show);
    EXPECT_FALSE(executor.filterEvent(&target, &show));
    // One key press and one Show event. The step counts an event before it decides on it, so
    // consumed and passed events both count.
    EXPECT_EQ(sequence->step()->seen, 2);
}

TEST_F(WalkthroughExecutorTest, AStepThatCompletesFromItsFilterMovesOnInsideTheEvent)
{
    FakeSequence* sequence = start(2, 0);
    // The step is replaced while its own filter, and this very function object inside it, is still
    // running. That works only because replaced steps are deleted later and not at once.
    sequence->step()->consume = [sequence](QObject*, QEvent* event) {
        if (event->type() == QEvent::Show)
            emit sequence->step()->completed();
        return false;
    };
    QEvent show(QEvent::Show);
    // Moving on does not by itself consume the event; the step's false is what comes back.
    EXPECT_FALSE(executor.filterEvent(&target, &show));
    EXPECT_EQ(executor.stepText(), QStringLiteral("Step 2"));
}

TEST_F(WalkthroughExecutorTest, StartingAnotherRunReplacesTheFirstWithoutFinished)
{
    // Guarded, since the second start() deletes this run.
    QPointer<FakeSequence> first = start(3, 0);
    FakeSequence* second = start(2, 1);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(executor.sequence(), second);
    executor.start(nullptr);
    EXPECT_FALSE(executor.isRunning()) << "starting nothing ends the run silently";
    EXPECT_EQ(finished.count(), 0);
    // Nothing runs any more at this point, and the signal still comes, unlike with start(), which
    // replaces or ends a run without it.
    executor.stop();
    EXPECT_EQ(finished.count(), 1) << "stop always announces the end";
}

TEST_F(WalkthroughExecutorTest, AStepWhoseTargetIsDestroyedGivesItsOwnRectangle)
{
    auto* widget = new QWidget();
    widget->resize(50, 20);
    // Uses a widget of its own instead of the fixture's target, as it has to die while the run
    // goes on.
    auto* sequence = new FakeSequence(QStringLiteral("Gone"), 1, 0, widget);
    executor.start(sequence);
    EXPECT_EQ(executor.targetRect(), QRect(0, 0, 50, 20));
    // The step's guarded pointer turns null with the widget. Without a widget the executor no
    // longer widens an empty step rectangle to the widget's size and returns it as it is.
    delete widget;
    EXPECT_EQ(executor.targetWidget(), nullptr);
    EXPECT_EQ(executor.targetRect(), QRect());
}

TEST(WalkthroughSequence, AnIndexAtOrBeyondTheCountIsFatal)
{
    FakeSequence sequence(QStringLiteral("Short"), 2, 0);
    // Two steps have the indices 0 and 1. Setting 2 is accepted here in the test process; the
    // check sits in showStep(), which the death test runs in a child process and whose message
    // must contain the quoted condition.
    sequence.setCurrentIndex(2);
    EXPECT_DEATH(sequence.showStep(), "stepIndex < stepCount");
}

// --- Library and sorting -------------------------------------------------------------------

const QUuid FIRST = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
const QUuid SECOND = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000002}"));
const QUuid THIRD = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000003}"));
const QUuid FOURTH = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000004}"));

TEST(WalkthroughLibrary, RowsGiveTitleIdAndAvailabilityAndMakeRunsOnlyWhenAvailable)
{
    WalkthroughLibrary library(libraryWalkthroughs(WalkthroughHost()));
    // The guidance walkthroughs come first, unable to run without an engine.
    const int guidance = library.rowCount();
    // The number of built-in guidance walkthroughs is pinned here; the test's own rows are
    // addressed relative to it, as 8 and 9.
    EXPECT_EQ(guidance, 8);
    for (int row = 0; row < guidance; ++row)
        EXPECT_EQ(library.flags(library.index(row)), Qt::ItemNeverHasChildren) << row;
    auto* switchable = new SwitchableAvailability();
    library.add(new FakeWalkthrough(FIRST, QStringLiteral("Add a scene"), 2, 0));
    library.add(new FakeWalkthrough(SECOND, QStringLiteral("Patch a fixture"), 2, 0, switchable));
    ASSERT_EQ(library.rowCount(), guidance + 2);
    const QModelIndex row = library.index(guidance + 1);
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), QStringLiteral("Patch a fixture"));
    EXPECT_EQ(row.data(WalkthroughLibrary::IdRole).value<QUuid>(), SECOND);
    EXPECT_FALSE(row.data(Qt::DecorationRole).isValid());
    // Enabled is the only flag that depends on availability; rows are not selectable in either
    // state.
    EXPECT_EQ(library.flags(row), Qt::ItemNeverHasChildren | Qt::ItemIsEnabled);
    EXPECT_FALSE(row.data(Qt::ToolTipRole).isValid()) << "an available row needs no reason";

    // Created after the rows are added, so that it counts nothing but the switch below.
    QSignalSpy changed(&library, &QAbstractItemModel::dataChanged);
    switchable->set(false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), row);
    EXPECT_EQ(changed[0][1].toModelIndex(), row);
    // In Qt an empty role list means that any role may have changed, which makes views read the
    // tool tip and the flags again. The two equal indexes before it limit the change to one row.
    EXPECT_TRUE(changed[0][2].value<QList<int>>().isEmpty());
    EXPECT_EQ(library.flags(row), Qt::ItemNeverHasChildren);
    EXPECT_FALSE(row.data(Qt::ToolTipRole).toString().isEmpty()) << "a disabled row says why";
    EXPECT_FALSE(library.index(0).data(Qt::ToolTipRole).toString().isEmpty());
    EXPECT_FALSE(library.isAvailable(SECOND));
    // No run is made for an unavailable walkthrough, nor for an unknown id further down; callers
    // have to expect null in both cases.
    EXPECT_EQ(library.createSequence(SECOND), nullptr);
    EXPECT_TRUE(library.isAvailable(FIRST));
    EXPECT_FALSE(library.isAvailable(THIRD)) << "unknown";
    EXPECT_EQ(library.createSequence(THIRD), nullptr);
    // The caller owns the run that the library makes.
    std::unique_ptr<WalkthroughSequence> run(library.createSequence(FIRST));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->title(), QStringLiteral("Add a scene"));
}

TEST(WalkthroughLibrary, TheSortedViewPutsAvailableFirstThenNaturalOrder)
{
    WalkthroughLibrary library(libraryWalkthroughs(WalkthroughHost()));
    // Available at first, in spite of its name; it goes off only halfway through the test.
    auto* offline = new SwitchableAvailability();
    library.add(new FakeWalkthrough(FIRST, QStringLiteral("Add a scene"), 2, 0, offline));
    library.add(new FakeWalkthrough(SECOND, QStringLiteral("Step 10"), 2, 0));
    library.add(new FakeWalkthrough(THIRD, QStringLiteral("Step 2"), 2, 0));
    library.add(new FakeWalkthrough(FOURTH, QStringLiteral("Add a fixture"), 2, 0));
    WalkthroughSortFilterModel sorted;
    sorted.setSourceModel(&library);
    // The test's own rows; the guidance walkthroughs cannot run without an engine and
    // sort among the unavailable ones.
    const auto titles = [&] {
        QStringList list;
        for (int row = 0; row < sorted.rowCount(); ++row) {
            const QUuid id = sorted.index(row, 0).data(WalkthroughLibrary::IdRole).value<QUuid>();
            if (id == FIRST || id == SECOND || id == THIRD || id == FOURTH)
                list << sorted.index(row, 0).data().toString();
        }
        return list;
    };
    // Numbers compare by value: "Step 2" stands before "Step 10", though plain text order would
    // put the character 1 before 2.
    EXPECT_EQ(titles(), (QStringList{"Add a fixture", "Add a scene", "Step 2", "Step 10"}));
    // Nothing asks for a new sort here; the view has to react to the library's change signal
    // alone.
    offline->set(false);
    EXPECT_EQ(titles(), (QStringList{"Add a fixture", "Step 2", "Step 10", "Add a scene"}))
        << "re-sorted when a walkthrough becomes unavailable";
}

// --- "Seen" flags ------------------------------------------------------------------------------

TEST(WalkthroughSeenFlags, AreKeptPerVersionInheritedByNewerVersionsAndResetEverywhere)
{
    const QUuid tour = InterfaceConstants::guiTourWalkthroughId;
    const SoftwareVersion older(2, 7, 0);
    const SoftwareVersion newer(2, 9, 1);
    // Other tests open projects, which starts the tour and marks it seen in the running
    // version: start from no flags at all up to the newer version.
    {
        VersionedSettings upToNewer(newer);
        resetWalkthroughsSeen(upToNewer);
    }
    VersionedSettings olderSettings(older);
    EXPECT_FALSE(isWalkthroughSeen(olderSettings, tour));
    markWalkthroughSeen(olderSettings, tour);
    EXPECT_TRUE(isWalkthroughSeen(olderSettings, tour));
    // The key is spelled out instead of being built from the id, so a change in the way flags are
    // stored, which would lose the users' existing ones, fails here.
    const QString key = QStringLiteral("/Walkthrough/{9d1f2a2d-f578-429b-8c94-90e72396dbf6}/Seen");
    EXPECT_TRUE(olderSettings.settings().value(olderSettings.currentGroup() + key).toBool())
        << "lower-case braced id under the version's group";

    VersionedSettings newerSettings(newer);
    // Nothing was marked for 2.9.1; the answer comes from the flag written for 2.7.0.
    EXPECT_TRUE(isWalkthroughSeen(newerSettings, tour)) << "inherited from the older version";

    resetWalkthroughsSeen(newerSettings);
    // Read through fresh objects. The reset for 2.9.1 has to remove the flag of 2.7.0 too, as the
    // newer version would otherwise inherit it again.
    VersionedSettings olderAgain(older);
    VersionedSettings newerAgain(newer);
    EXPECT_FALSE(isWalkthroughSeen(newerAgain, tour));
    EXPECT_FALSE(isWalkthroughSeen(olderAgain, tour));
    newerAgain.removeGroup(QStringLiteral("Walkthrough"), true);
}

} // namespace
} // namespace walkthrough_framework_test
