/*
 * Drives the simulation controller in a whole engine with an open project, and checks which
 * strategy is in force, which actions are offered and how the simulated clock moves. The fixture
 * fetches the scene editor and the controller from the engine; its helpers trigger an action or
 * open a scene and then flush the calls queued on the project's state machine, so the result can
 * be checked on the next line. Tests of the transport call activate() first, because before it
 * Play is disabled. The tests of the clock widget and its editor work on the simulated time alone
 * and do without activation.
 */
#include <gtest/gtest.h>

#include <climits>

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolBar>

#include "appengine/scene_editor.h"
#include "appengine/simulation/forceable_timer.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/simulation/timeline_simulator_strategy.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "playback/playback_api.h"
#include "ru_dev/timeline/time_cursor.h"
#include "scene_test_support.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "views/calendar/calendar_widget.h"
#include "views/calendar/days_layout.h"
#include "widgets/simulation/simulated_absolute_time_widget.h"
#include "widgets/simulation/simulated_date_time_edit.h"
#include "widgets/zelvo_plan_view.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QTimeEdit>

namespace simulation_controller_test {
namespace {

using State = SimulatorStateMachine::State;

// An opened project, its runtime started as far as the simulator is concerned. Scenes
// open in the scene editor as a double click opens them; leaving one discards its edits.
class SimulationControllerTest : public scene_test::SceneTest
{
protected:
    // Flushes on both sides of the project opening: calls left over from the base set-up run
    // before it, and the opening has been processed by the time the scene editor is fetched.
    void SetUp() override
    {
        SceneTest::SetUp();
        flush();
        machine()->postOpenProject();
        flush();
        scenes = engine->editingContext().sceneEditor();
        scenes->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
        simulation = engine->simulationServices().simulationController();
        ASSERT_NE(simulation, nullptr);
    }

    void TearDown() override
    {
        // The playback engine is the process's: leave it suspended and in project mode.
        simulation->stateMachine().clear();
        // The clear comes while the controller is still there; what it queued has to run before
        // the base class tears the fixture down.
        flush();
        SceneTest::TearDown();
    }

    ZelvoStateMachine* machine() const { return engine->editingContext().stateMachine(); }
    // Runs the queued calls of the project's state machine now instead of waiting for an event
    // loop, which these tests do not enter between two steps.
    void flush() const { ZelvoStateMachine::flushQueuedCalls(machine()); }
    // Everything posted, as the event loop delivers it between two user actions.
    void deliverAll() const
    {
        // Handling one event can post another, so both queues are worked through several times.
        // Four rounds is a fixed number, not a wait until nothing is left.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            flush();
        }
    }
    // The project's mode, which is not the same as the simulator's state: with a static scene open
    // the simulator is Playing while this is false, and a paused project simulation still gives
    // true.
    bool simulating() const { return machine()->projectSimulationActive()->active(); }
    SimulatorActions& actions() const { return simulation->actions(); }
    State state() const { return simulation->stateMachine().state(); }
    void trigger(int kind) const
    {
        actions().action(kind)->trigger();
        flush();
    }
    void open(int32_t sceneId)
    {
        scenes->editScene(sceneId);
        flush();
    }
    void leaveSceneEditor()
    {
        // Leaving goes through the project's state machine as an event. If the scene has edits,
        // the asker set in SetUp() answers Discard.
        machine()->postEvent(new DeactivateSceneEditorEvent());
        flush();
    }
    // "-" hidden, "d" disabled, "e" enabled, in kind order.
    std::string shown() const
    {
        std::string result;
        for (int kind = 0; kind < SimulatorActions::KindCount; ++kind) {
            QAction* action = actions().action(kind);
            // Visibility is looked at first, so a hidden action gives "-" whether it is enabled or
            // not. "e--dd" therefore reads: Play enabled, Pause and Backward hidden, the last two
            // disabled.
            result += !action->isVisible() ? '-' : action->isEnabled() ? 'e' : 'd';
        }
        return result;
    }
    const TimelineSimulatorStrategy* timelineStrategy() const
    {
        // Null when the strategy in force is of another kind, as with a static scene. Timeline and
        // dynamic scenes both give a strategy here and are told apart by fadeTime().
        return dynamic_cast<const TimelineSimulatorStrategy*>(simulation->activeStrategy());
    }

    SceneEditor* scenes = nullptr;
    SimulationController* simulation = nullptr;
};

TEST_F(SimulationControllerTest, ActivationPutsTheProjectSimulationInForce)
{
    // Play comes first in kind order, so the one character taken is Play's.
    EXPECT_EQ(shown().substr(0, 1), "d") << "nothing active before activation";
    simulation->activate();
    EXPECT_TRUE(simulation->projectSimulationInForce());
    EXPECT_EQ(shown(), "e--dd");
    EXPECT_EQ(actions().action(SimulatorActions::Play)->toolTip().contains(QStringLiteral("Start simulation")), true);

    trigger(SimulatorActions::Play);
    EXPECT_EQ(state(), SimulatorStateMachine::Playing);
    EXPECT_TRUE(simulating());
    EXPECT_TRUE(simulation->simulatedTime().isRunning());
    // Against "e--dd", Play has given its place to Pause and the last two have become enabled.
    // Backward stays hidden, as the project simulation has no way back.
    EXPECT_EQ(shown(), "-e-ee");

    trigger(SimulatorActions::Stop);
    EXPECT_EQ(state(), SimulatorStateMachine::Stopped);
    EXPECT_FALSE(simulating());
    EXPECT_FALSE(simulation->simulatedTime().isRunning());
}

// Forward is a fixed step of ten seconds in engine time, and the rate turns it into simulated
// time: 10 s × 60 = 600 s, so 12:00:00 becomes 12:10:00. The same ten seconds are 60000 in the
// unit of engineTime(), 6000 to the second.
TEST_F(SimulationControllerTest, ForwardAtRateSixtyJumpsTenMinutes)
{
    // The clock moves only in a running engine; paused, it moves by the jump alone.
    ASSERT_TRUE(PlaybackAPI::startEngine());
    simulation->activate();
    trigger(SimulatorActions::Play);
    trigger(SimulatorActions::Pause);
    SimulatedAbsoluteTime& time = simulation->simulatedTime();
    time.setRate(60);
    time.setDateTime(QDate(2026, 6, 1), QTime(12, 0, 0));
    // The pause reaches the engine with its next frames.
    PlaybackAPI::waitForEngine();
    // Read only after the wait, so that frames played before the pause took hold do not count in
    // the difference below.
    const int64_t engineBefore = PlaybackAPI::engineTime();
    trigger(SimulatorActions::Forward);
    EXPECT_EQ(PlaybackAPI::engineTime() - engineBefore, 60000);
    EXPECT_EQ(time.currentDateTime(), QDateTime(QDate(2026, 6, 1), QTime(12, 10, 0), Qt::UTC));
    // Stopped while the engine still runs; the fixture's own clear() in TearDown() comes only
    // after stopEngine().
    simulation->stateMachine().stop(true);
    PlaybackAPI::stopEngine();
}

TEST_F(SimulationControllerTest, HelperLaunchesStopTheSimulation)
{
    simulation->activate();
    for (const int index : {HelperLaunchActions::ConfigureCanvas, HelperLaunchActions::ConfigureTags,
                            HelperLaunchActions::TagScenesOfScenes, HelperLaunchActions::TagScenesOfSpaces,
                            HelperLaunchActions::TagScenes}) {
        // Each round needs its own Play, since the launch in the round before has ended the
        // simulation.
        trigger(SimulatorActions::Play);
        ASSERT_EQ(state(), SimulatorStateMachine::Playing) << index;
        QAction* action = engine->helpServices().helperLaunchActions()->action(index);
        ASSERT_NE(action, nullptr) << index;
        // The action may be hidden or disabled in this project, and a disabled action ignores
        // trigger(). It is forced on for the one call, and the state kept here is put back at the
        // end of the round.
        const bool wasEnabled = action->isEnabled();
        const bool wasVisible = action->isVisible();
        action->setVisible(true);
        action->setEnabled(true);
        action->trigger();
        // The helper itself would open later, queued: it is dropped, only the stop counts.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        // Only events addressed to the application object were removed, so calls queued on the
        // state machine are still there for this flush to run.
        flush();
        EXPECT_EQ(state(), SimulatorStateMachine::Stopped) << index;
        EXPECT_FALSE(simulating()) << index;
        action->setVisible(wasVisible);
        action->setEnabled(wasEnabled);
    }
}

TEST_F(SimulationControllerTest, ScenesInstallTheirStrategies)
{
    simulation->activate();
    const int32_t empty = makeTimelineScene(root);
    // The filled scene has one frame array element and the empty one has none. That is what
    // decides between a timeline that plays on opening and one that stays stopped with Play
    // disabled.
    const int32_t filled = makeTimelineScene(childB);
    addFrameArrayElement(filled);
    const int32_t dynamic = makeDynamic(childC);
    const int32_t still = makeStatic(root);
    struct Row
    {
        const char* what;
        int32_t scene;
        State state;
        std::string shown;
        // Carries two expectations: 0 or more is the fadeTime() of a timeline strategy, -1 says
        // that no timeline strategy is installed. INT_MAX also marks the rows whose whole shown()
        // string is compared.
        int32_t fade;
    };
    const Row rows[] = {
        // Nothing to play: Play is off too, saying why.
        {"empty timeline", empty, SimulatorStateMachine::Stopped, "d-ddd", INT_MAX},
        {"filled timeline", filled, SimulatorStateMachine::Playing, "-eeee", INT_MAX},
        {"dynamic scene", dynamic, SimulatorStateMachine::Playing, "ddddd", 0},
        {"static scene", still, SimulatorStateMachine::Playing, "ddddd", -1},
    };
    // The scenes are opened one after another without leaving the scene editor, so the rows also
    // check that one scene's strategy gives way to the next, even while the earlier one is
    // playing.
    for (const Row& row : rows) {
        open(row.scene);
        ASSERT_EQ(scenes->currentSceneId(), Archive::ObjectId(row.scene)) << row.what;
        EXPECT_FALSE(simulation->projectSimulationInForce()) << row.what;
        ASSERT_NE(simulation->activeStrategy(), nullptr) << row.what;
        EXPECT_EQ(state(), row.state) << row.what;
        // The visibility of Play and Pause after a scene without controls is the last one
        // set; only the enabled states are looked at there.
        if (row.fade >= INT_MAX)
            EXPECT_EQ(shown(), row.shown) << row.what;
        else
            for (int kind = 0; kind < SimulatorActions::KindCount; ++kind)
                EXPECT_FALSE(actions().action(kind)->isEnabled()) << row.what << " kind " << kind;
        if (row.fade >= 0) {
            ASSERT_NE(timelineStrategy(), nullptr) << row.what;
            EXPECT_EQ(timelineStrategy()->fadeTime(), row.fade) << row.what;
        } else {
            EXPECT_EQ(timelineStrategy(), nullptr) << row.what;
        }
    }
    // The last scene was Playing, yet the project simulation comes back Stopped: it gets its own
    // state from before the scene editor, not that of the scene.
    leaveSceneEditor();
    EXPECT_TRUE(simulation->projectSimulationInForce());
    EXPECT_EQ(state(), SimulatorStateMachine::Stopped);
    EXPECT_EQ(shown(), "e--dd");
}

TEST_F(SimulationControllerTest, TheTimelineCursorFollowsThePlayback)
{
    simulation->activate();
    const int32_t filled = makeTimelineScene(childB);
    addFrameArrayElement(filled);
    open(filled);
    ASSERT_EQ(state(), SimulatorStateMachine::Playing);
    EXPECT_TRUE(simulation->timer().isActive());
    // Emits the timeout at once, so the cursor gets the playback time without the test waiting for
    // an interval to pass.
    simulation->timer().force();
    EXPECT_EQ(engine->simulationServices().timeCursor()->timeType(), TimeCursor::PlaybackTime);
    trigger(SimulatorActions::Stop);
    EXPECT_FALSE(simulation->timer().isActive());
    // timeType() is an optional that is empty when no time is set on the cursor. Stopping the
    // timer alone would leave the last playback time standing there.
    EXPECT_FALSE(engine->simulationServices().timeCursor()->timeType().has_value()) << "the playback time is cleared";
}

TEST_F(SimulationControllerTest, PausedProjectSimulationComesBackAfterTheSceneEditor)
{
    simulation->activate();
    trigger(SimulatorActions::Play);
    trigger(SimulatorActions::Pause);
    // Pausing does not leave the simulation mode, only a stop does.
    ASSERT_TRUE(simulating());
    const int32_t still = makeStatic(root);
    open(still);
    // open() flushes the state machine's calls only; events posted along the way are delivered
    // here before the mode is checked.
    deliverAll();
    EXPECT_FALSE(simulating());
    EXPECT_FALSE(simulation->projectSimulationInForce());
    leaveSceneEditor();
    deliverAll();
    EXPECT_TRUE(simulation->projectSimulationInForce());
    // Restored as Paused and not played on, so Play is offered again while the last two actions
    // stay enabled, "e--ee".
    EXPECT_EQ(state(), SimulatorStateMachine::Paused);
    EXPECT_EQ(shown(), "e--ee");
    EXPECT_TRUE(simulating());
}

// A simulation the user ended (Escape, Stop) stays ended: opening a dynamic scene and
// committing it does not start it again on the way out of the scene editor.
TEST_F(SimulationControllerTest, ASimulationEndedByTheUserStaysStoppedAfterTheSceneEditor)
{
    struct Row
    {
        const char* how;
        bool escape; // else the Stop action
    } rows[] = {
        {"Escape", true},
        {"Stop", false},
    };
    for (const Row& row : rows) {
        simulation->activate();
        trigger(SimulatorActions::Play);
        deliverAll();
        ASSERT_TRUE(simulating()) << row.how;
        // Escape ends the simulation from the side of the project's mode, Stop from the side of
        // the simulator. On either path no running state may be left over to be restored later.
        if (row.escape)
            machine()->postExitCurrentMode();
        else
            trigger(SimulatorActions::Stop);
        deliverAll();
        EXPECT_FALSE(simulating()) << row.how;
        const int32_t dynamic = makeDynamic(root);
        // A dynamic scene plays by itself once opened. That Playing belongs to the scene and must
        // not pass to the project simulation when the editor is left.
        open(dynamic);
        deliverAll();
        leaveSceneEditor();
        deliverAll();
        EXPECT_TRUE(simulation->projectSimulationInForce()) << row.how;
        EXPECT_EQ(state(), SimulatorStateMachine::Stopped) << row.how;
        EXPECT_FALSE(simulating()) << row.how;
    }
}

TEST_F(SimulationControllerTest, DeactivationForgetsTheSavedState)
{
    simulation->activate();
    trigger(SimulatorActions::Play);
    const int32_t still = makeStatic(root);
    open(still);
    // Deactivating while the scene is open drops the Playing state kept for the return. Leaving
    // the editor still puts the project simulation in force, but stopped.
    simulation->deactivate();
    leaveSceneEditor();
    EXPECT_TRUE(simulation->projectSimulationInForce());
    EXPECT_EQ(state(), SimulatorStateMachine::Stopped);
}

TEST_F(SimulationControllerTest, ShiftSpaceOnTheCanvasPlaysAndPauses)
{
    simulation->activate();
    ZelvoPlanView view(engine->editingContext(), engine->canvasServices().planScene(),
                       engine->simulationServices().simulationController());
    view.resize(300, 200);
    view.show();
    // Qt matches shortcuts against the active window and the focus widget, so the view has to be
    // shown, active and focused before the first key.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QTest::keyClick(view.viewport(), Qt::Key_Space, Qt::ShiftModifier);
    flush();
    EXPECT_EQ(state(), SimulatorStateMachine::Playing);
    // The same key now pauses: Play and Pause share Shift+Space, and the one that is visible at
    // the moment answers.
    QTest::keyClick(view.viewport(), Qt::Key_Space, Qt::ShiftModifier);
    flush();
    EXPECT_EQ(state(), SimulatorStateMachine::Paused);
    QTest::keyClick(view.viewport(), Qt::Key_Space, Qt::ShiftModifier);
    flush();
    EXPECT_EQ(state(), SimulatorStateMachine::Playing);
}

TEST_F(SimulationControllerTest, ClockStepsTheRateThroughItsSteps)
{
    SimulatedAbsoluteTime& time = simulation->simulatedTime();
    SimulatedAbsoluteTimeWidget clock(time);
    struct Row
    {
        uint from;
        const char* step;
        uint to;
    };
    // From a rate between two steps the clock goes to the neighbouring step, not by a fixed
    // amount: 45 goes up to 60 and down to 30. At the ends, 1 and 3600, a further step changes
    // nothing.
    const Row rows[] = {
        {1, "up", 10},      {45, "up", 60},     {45, "down", 30},  {3600, "up", 3600},
        {1, "down", 1},     {10, "down", 1},    {1800, "up", 3600}, {240, "reset", 1},
    };
    for (const Row& row : rows) {
        time.setRate(row.from);
        const std::string step = row.step;
        QAction* action = step == "up" ? clock.increaseRateAction()
                          : step == "down" ? clock.decreaseRateAction()
                                           : clock.resetRateAction();
        action->trigger();
        EXPECT_EQ(time.rate(), row.to) << row.from << " " << row.step;
        EXPECT_EQ(clock.rateLabel()->text(), QStringLiteral("Rate: %1×").arg(row.to)) << row.from << " " << row.step;
    }
    QSignalSpy rates(&time, &SimulatedAbsoluteTime::rateChanged);
    // The last row left the rate at 1, so this reset has nothing to change and must stay silent.
    clock.resetRateAction()->trigger();
    EXPECT_EQ(rates.count(), 0) << "reset at rate 1";
    // The label has room for four digits, enough for 3600, so it keeps its width while the rate
    // steps up from 1.
    EXPECT_GE(clock.rateLabel()->minimumWidth(),
              clock.rateLabel()->fontMetrics().horizontalAdvance(QStringLiteral("Rate: 0000×")));
}

TEST_F(SimulationControllerTest, ClockEditorOpensOnTheRunningTimeAndCommits)
{
    SimulatedAbsoluteTime& time = simulation->simulatedTime();
    time.setDateTime(QDate(2026, 7, 14), QTime(8, 30, 0));
    SimulatedAbsoluteTimeWidget clock(time);
    EXPECT_TRUE(clock.dateTimeAction()->text().contains(QStringLiteral("30")));
    SimulatedDateTimeEdit* editor = clock.editor();
    // Showing the editor is what loads it from the clock, so each opening starts with the time of
    // that moment.
    editor->show();
    EXPECT_EQ(editor->calendar()->dateSelection()->selectedDate(), QDate(2026, 7, 14));
    EXPECT_EQ(editor->timeEdit()->time(), QTime(8, 30, 0));
    // Edited, then abandoned: the next opening starts from the clock again.
    editor->timeEdit()->setTime(QTime(20, 0, 0));
    editor->calendar()->dateSelection()->setSelectedDate(QDate(2026, 8, 1));
    editor->hide();
    editor->show();
    EXPECT_EQ(editor->timeEdit()->time(), QTime(8, 30, 0));
    EXPECT_EQ(editor->calendar()->dateSelection()->selectedDate(), QDate(2026, 7, 14));

    editor->timeEdit()->setTime(QTime(21, 15, 0));
    editor->calendar()->dateSelection()->setSelectedDate(QDate(2026, 12, 24));
    // Until this trigger the clock still has 14 July, 8:30; the commit takes over date and time
    // together.
    editor->commitAction()->trigger();
    EXPECT_EQ(time.currentDateTime(), QDateTime(QDate(2026, 12, 24), QTime(21, 15, 0), Qt::UTC));
    // A local wall-clock time: shown without a zone, never as "UTC".
    const QString shownText = clock.dateTimeAction()->text();
    // The text follows the system locale, so the expected date is formatted with that locale too.
    // For the time, both the 24-hour form 21:15:00 and the 12-hour form 9:15:00 are accepted.
    EXPECT_TRUE(shownText.contains(QLocale::system().toString(QDate(2026, 12, 24), QLocale::ShortFormat))) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains(QStringLiteral("21:15:00")) || shownText.contains(QStringLiteral("9:15:00")))
        << shownText.toStdString();
    EXPECT_FALSE(shownText.contains(QStringLiteral("UTC"))) << shownText.toStdString();
    editor->hide();
}

// The transport as the scene editor's tool bar shows it while a timeline plays, with the
// clock beside it; written out for review when KORVEL_WIDGET_SHOTS names a folder.
TEST_F(SimulationControllerTest, TransportAndClockPicture)
{
    simulation->activate();
    const int32_t filled = makeTimelineScene(childB);
    addFrameArrayElement(filled);
    open(filled);
    ASSERT_EQ(state(), SimulatorStateMachine::Playing);
    SimulatedAbsoluteTime& time = simulation->simulatedTime();
    time.setDateTime(QDate(2026, 12, 19), QTime(17, 5, 42));
    time.setRate(60);

    QWidget window;
    // The layout, the bar and the clock become children of the window and are deleted with it. The
    // actions are only shown by the bar and still belong to the simulation.
    auto* layout = new QHBoxLayout(&window);
    auto* bar = new QToolBar();
    for (int kind = 0; kind < SimulatorActions::KindCount; ++kind)
        bar->addAction(actions().action(kind));
    bar->addSeparator();
    auto* clock = new SimulatedAbsoluteTimeWidget(time);
    bar->addWidget(clock);
    layout->addWidget(bar);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The bar makes a button for each action, and its visibility follows the action's: the
    // timeline is playing, so Pause shows and Play does not.
    EXPECT_EQ(actions().widgetForAction(SimulatorActions::Pause, bar)->isVisible(), true);
    EXPECT_EQ(actions().widgetForAction(SimulatorActions::Play, bar)->isVisible(), false);
    EXPECT_EQ(clock->rateLabel()->text(), QStringLiteral("Rate: 60×"));
    const QImage picture = window.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("KORVEL_WIDGET_SHOTS");
    // Without a folder the test ends with the checks above and writes no file.
    if (!folder.isEmpty()) {
        picture.save(QDir(folder).filePath(QStringLiteral("simulation_transport_and_clock.png")));
        // Brought to its preferred size first, so that the picture does not depend on a size left
        // from before.
        clock->editor()->resize(clock->editor()->sizeHint());
        clock->editor()->show();
        clock->editor()->grab().toImage().save(QDir(folder).filePath(QStringLiteral("simulated_date_time_edit.png")));
        clock->editor()->hide();
    }
}

} // namespace
} // namespace simulation_controller_test
