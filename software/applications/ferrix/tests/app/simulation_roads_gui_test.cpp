// The project simulation as a user runs it in the main window: played from the tool bar,
// then the project closed and another made while it plays, or an edit undone while it plays.
#include <gtest/gtest.h>

#include <string>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

#include "appengine/scene_editor.h"
#include "appengine/simulation/simulated_absolute_time.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/simulation/simulator_actions.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/zelvo_timeline_row_model.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "scenes/scene.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/scene_editor_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"

namespace simulation_roads_gui_test {
namespace {

using namespace walkthrough_gui_driver;

SimulationController& controller()
{
    return *engine().simulationServices().simulationController();
}

QAction* transport(int kind)
{
    return controller().actions().action(kind);
}

// The simulation as the window shows it: stopped, with Play in front and on, Pause hidden,
// Forward and Stop off saying why, the clock standing and the editor out of the project
// simulation; or, with playing, the other way round.
::testing::AssertionResult showsSimulation(bool playing)
{
    std::string wrong;
    const auto expect = [&](bool is, bool should, const char* what) {
        if (is != should)
            wrong += std::string(" ") + what + (is ? " is" : " is not");
    };
    expect(transport(SimulatorActions::Play)->isVisible(), !playing, "Play shown");
    expect(transport(SimulatorActions::Pause)->isVisible(), playing, "Pause shown");
    expect(transport(playing ? SimulatorActions::Pause : SimulatorActions::Play)->isEnabled(), true, "in front on");
    expect(transport(SimulatorActions::Forward)->isEnabled(), playing, "Forward on");
    expect(transport(SimulatorActions::Stop)->isEnabled(), playing, "Stop on");
    expect(controller().stateMachine().state() == SimulatorStateMachine::Playing, playing, "the simulator playing");
    expect(controller().simulatedTime().isRunning(), playing, "the clock running");
    expect(engine().editingContext().stateMachine()->projectSimulationActive()->active(), playing,
           "the project simulated");
    if (!playing && !plainTip(transport(SimulatorActions::Stop)->toolTip()).contains(QStringLiteral("first")))
        wrong += " Stop off without a why";
    if (wrong.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (playing ? "playing:" : "stopped:") << wrong;
}

class SimulationRoadsGuiTest : public scene_editor_test::SceneEditorWindowTest
{
protected:
    void SetUp() override
    {
        SceneEditorWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // A clock that stands still: the simulated time moves only as the test moves it.
        controller().simulatedTime().setSteadyClock([] { return int64_t{0}; });
    }
    void TearDown() override
    {
        if (transport(SimulatorActions::Stop)->isEnabled())
            transport(SimulatorActions::Stop)->trigger();
        settle();
        controller().simulatedTime().setRate(1);
        controller().simulatedTime().setSteadyClock({});
        SceneEditorWindowTest::TearDown();
    }
};

// Played, then File > Close and File > New: the simulation ends with the project and the
// new project comes stopped, from the plan and from the scene editor, where the project
// simulation waits to come back.
TEST_F(SimulationRoadsGuiTest, ThePlayingSimulationEndsWithTheProject)
{
    for (const bool inTheSceneEditor : {false, true}) {
        SCOPED_TRACE(inTheSceneEditor ? "from the scene editor" : "from the plan");
        ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60)}));
        m_static = makeScene(Scene::Static, QPointF(220, 300));
        ASSERT_NE(m_static, Archive::INVALID_OBJECT);
        settleEditor();
        ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
        settleEditor();
        ASSERT_TRUE(showsSimulation(true));
        if (inTheSceneEditor) {
            editor()->editScene(int32_t(m_static));
            settleEditor();
            ASSERT_EQ(editor()->currentSceneId(), m_static);
        }
        app().setProjectModified(false);
        KorvelApp::closeAction->trigger();
        settleEditor();
        ASSERT_EQ(app().project(), nullptr);
        EXPECT_FALSE(controller().simulatedTime().isRunning());
        EXPECT_NE(controller().stateMachine().state(), SimulatorStateMachine::Playing);
        EXPECT_FALSE(engine().editingContext().stateMachine()->projectSimulationActive()->active());
        KorvelApp::newAction->trigger();
        settleEditor();
        ASSERT_NE(app().project(), nullptr);
        EXPECT_TRUE(showsSimulation(false));
    }
}

// An edit undone and done again while the project simulation plays or is paused, at rate 60
// and a date and time set: the simulation stays as it was, its date, time and rate too.
TEST_F(SimulationRoadsGuiTest, UndoAndRedoLeaveTheSimulationAsItIs)
{
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60)}));
    settleEditor();
    SimulatedAbsoluteTime& time = controller().simulatedTime();
    ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
    time.setRate(60);
    time.setDateTime(QDate(2026, 12, 24), QTime(17, 45, 0));
    settle();
    UndoManager* undo = engine().editingContext().undoManager();
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        if (paused) {
            ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Pause));
            settle();
        }
        const SimulatorStateMachine::State state = controller().stateMachine().state();
        ASSERT_EQ(state, paused ? SimulatorStateMachine::Paused : SimulatorStateMachine::Playing);
        const QDateTime before = time.currentDateTime();
        for (QAction* step : {undo->undoAction(), undo->redoAction()}) {
            SCOPED_TRACE(step->text().toStdString());
            ASSERT_TRUE(step->isEnabled());
            step->trigger();
            settleEditor();
            EXPECT_EQ(controller().stateMachine().state(), state);
            EXPECT_TRUE(controller().projectSimulationInForce());
            EXPECT_TRUE(engine().editingContext().stateMachine()->projectSimulationActive()->active());
            EXPECT_EQ(time.rate(), 60u);
            EXPECT_EQ(time.currentDateTime(), before);
            EXPECT_EQ(time.isRunning(), !paused);
        }
    }
}

// A timeline scene with nothing on it, opened in the scene editor: Play was on, and its click
// switched the transport to playing (Pause, Forward, Stop on) while nothing moved. It is off
// and says why until a preset is placed, and off again once the placing is undone.
TEST_F(SimulationRoadsGuiTest, PlayOnAnEmptyTimelineIsOffAndSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(placeFixturesAndATimeline());
    settleEditor();
    editor()->editScene(int32_t(m_scene));
    settleEditor();
    ASSERT_EQ(editor()->currentSceneId(), m_scene);
    QAction* play = transport(SimulatorActions::Play);
    const auto playOffSaysWhy = [&](bool off) {
        const QString tip = plainTip(play->toolTip());
        QToolButton* button = visibleButtonOf(play);
        if (!button)
            return ::testing::AssertionFailure() << "no Play button shows";
        if (button->isEnabled() == off || play->isEnabled() == off)
            return ::testing::AssertionFailure() << "Play is " << (off ? "on" : "off") << ": " << tip.toStdString();
        if (tip.contains(QStringLiteral("The timeline is empty: place a preset on it first.")) != off)
            return ::testing::AssertionFailure() << "its tip: " << tip.toStdString();
        return ::testing::AssertionSuccess();
    };
    EXPECT_EQ(controller().stateMachine().state(), SimulatorStateMachine::Stopped);
    EXPECT_TRUE(playOffSaysWhy(true)) << "the empty timeline";
    saveForReview(QStringLiteral("simulation_empty_timeline"));
    QTest::mouseClick(visibleButtonOf(play), Qt::LeftButton);
    settleEditor();
    EXPECT_EQ(controller().stateMachine().state(), SimulatorStateMachine::Stopped) << "the click does nothing";

    ASSERT_NO_FATAL_FAILURE(placeAPreset());
    EXPECT_TRUE(playOffSaysWhy(false)) << "a preset placed";
    UndoManager* undo = engine().editingContext().undoManager();
    undo->undoAction()->trigger();
    settleEditor();
    ASSERT_EQ(editor()->rowModel()->elementCount(), 0u);
    EXPECT_TRUE(playOffSaysWhy(true)) << "the placing undone";
    undo->redoAction()->trigger();
    settleEditor();
    ASSERT_EQ(editor()->rowModel()->elementCount(), 1u);
    EXPECT_TRUE(playOffSaysWhy(false)) << "the placing done again";
    ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
    settleEditor();
    EXPECT_EQ(controller().stateMachine().state(), SimulatorStateMachine::Playing);
    ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Stop));
    settleEditor();
    EXPECT_TRUE(playOffSaysWhy(false)) << "stopped with the preset on it";
}

} // namespace
} // namespace simulation_roads_gui_test
