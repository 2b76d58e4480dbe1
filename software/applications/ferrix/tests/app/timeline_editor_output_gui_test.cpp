// The timeline editor as the user opens it in the main window: what the plan shows is what the
// timeline plays. A new timeline showed nothing of its first preset until Play: it is shown,
// held at the start, until the user plays it. A timeline that holds presets plays from its
// start as it opens.

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QColor>
#include <QtTest/QTest>

#include "appengine/scene_editor.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/simulation/simulator_actions.h"
#include "appengine/simulation/simulator_state_machine.h"
#include "appengine/timeline_element_painter.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "ru_dev/plan/feedback_element.h"
#include "playback/playback_api.h"
#include "programming/lkel.h"
#include "programming/timeline.h"
#include "review_pictures.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/scene_editor_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/kit_test_support.h"
#include "widgets/scene/timeline/timeline_widget.h"

namespace timeline_editor_output_gui_test {
namespace {

using namespace walkthrough_gui_driver;

class TimelineEditorOutputGuiTest : public scene_editor_test::SceneEditorWindowTest
{
protected:
    void TearDown() override
    {
        QAction* stop = simulation().actions().action(SimulatorActions::Stop);
        if (stop->isEnabled())
            stop->trigger();
        SceneEditorWindowTest::TearDown();
    }

    static SimulationController& simulation() { return *engine().simulationServices().simulationController(); }
    static SimulatorStateMachine::State state() { return simulation().stateMachine().state(); }
    int32_t timelineId() const { return Archive::get<Scene>(m_scene)->contentId; }
    // Where the timeline stands after the engine has run two more frames.
    int64_t positionAfterFrames() const
    {
        PlaybackAPI::waitForEngine();
        return PlaybackAPI::timelinePosition(timelineId());
    }

    // Each fixture on the plan lit by the timeline: a colour, and not black.
    static ::testing::AssertionResult planShowsTheTimeline()
    {
        for (auto it = Archive::iterate<FixtureInstance>(); it.advance();) {
            const QColor shown = main_window_test::planColourOf(it.current().objectId());
            if (!shown.isValid() || shown == QColor(0, 0, 0))
                return ::testing::AssertionFailure()
                       << "fixture " << it.current().objectId() << " shows "
                       << main_window_test::describe(shown).toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    // The timeline scene opened, Add preset clicked, and the first row clicked at its start:
    // one preset there, placed as the user places one.
    void openAndPlaceAPresetAtTheStart()
    {
        editor()->editScene(int32_t(m_scene));
        settleEditor();
        ASSERT_EQ(editor()->currentSceneId(), m_scene);
        ASSERT_NO_FATAL_FAILURE(placeAPresetAtTheStart());
    }
    void placeAPresetAtTheStart()
    {
        EXPECT_EQ(state(), SimulatorStateMachine::Stopped) << "an empty timeline has nothing to show";
        ASSERT_NO_FATAL_FAILURE(addTheFirstPresetAt(0, 2));
    }

    // Held, not playing: shown on the plan, its time standing still frame after frame, and
    // Play offered.
    void expectHeldAndShown(const char* when)
    {
        SCOPED_TRACE(when);
        (void)QTest::qWaitFor([] { settleEditor(); return planShowsTheTimeline(); }, 10000);
        EXPECT_TRUE(planShowsTheTimeline());
        EXPECT_EQ(state(), SimulatorStateMachine::Paused);
        const int64_t held = positionAfterFrames();
        settleEditor();
        EXPECT_EQ(positionAfterFrames(), held) << "the timeline does not play on by itself";
        QAction* play = simulation().actions().action(SimulatorActions::Play);
        EXPECT_TRUE(play->isVisible() && play->isEnabled());
    }
};

TEST_F(TimelineEditorOutputGuiTest, ANewTimelineShowsItsFirstPresetHeldAndOneThatHoldsPresetsPlaysAsItOpens)
{
    ASSERT_NO_FATAL_FAILURE(placeFixturesAndATimeline());
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(QStringLiteral("Lobby")));

    ASSERT_NO_FATAL_FAILURE(openAndPlaceAPresetAtTheStart());
    ASSERT_NO_FATAL_FAILURE(expectHeldAndShown("the first preset placed"));
    korvel::test::saveReviewPicture(&window(), kit_test::pictureName(QStringLiteral("timeline_held"),
                                                                    QStringLiteral("editor")));

    // Play plays it on.
    const int64_t held = positionAfterFrames();
    ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
    settleEditor();
    EXPECT_EQ(state(), SimulatorStateMachine::Playing);
    EXPECT_TRUE(QTest::qWaitFor([&] { return positionAfterFrames() > held; }, 10000));

    // Opened again, it holds presets: it plays from its start, shown on the plan.
    ASSERT_NO_FATAL_FAILURE(commitSaveAndOpenAgain());
    editor()->editScene(int32_t(m_scene));
    settleEditor();
    EXPECT_EQ(state(), SimulatorStateMachine::Playing);
    EXPECT_TRUE(QTest::qWaitFor([] { settleEditor(); return planShowsTheTimeline(); }, 10000));
    const int64_t opened = positionAfterFrames();
    EXPECT_TRUE(QTest::qWaitFor([&] { return positionAfterFrames() > opened; }, 10000));
}

// A scene lit by the project's simulation, then an empty timeline opened: the plan went on
// showing that scene's look, which the timeline does not play.
TEST_F(TimelineEditorOutputGuiTest, AnEmptyTimelineOpenedShowsNothingOfWhatPlayedBefore)
{
    ASSERT_NO_FATAL_FAILURE(placeFixturesAndATimeline());
    const Archive::ObjectId empty = m_scene;
    // A look of red at full on every fixture.
    Archive::ObjectId lit = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context;
        auto scene = Archive::create<StaticScene>();
        scene->userId.setNumber(90);
        uint16_t order = 1;
        for (auto it = Archive::iterate<FixtureInstance>(); it.advance();) {
            const auto fixture = Archive::get<Fixture>(it->fixtureId);
            ASSERT_TRUE(fixture && !fixture->elementIds.empty());
            for (const auto& [function, value] : {std::pair{FixtureFunctionId::Intensity, 255},
                                                  std::pair{FixtureFunctionId::Cyan, 255}}) {
                Lkel level;
                level.setFixelId(uint16_t(fixture->elementIds.front()));
                level.setFuncId(uint8_t(function));
                level.setType(Lkel::LKEL_VALUE);
                level.setValueOrId(value);
                level.setOrderKey(order++);
                scene->look.elements.push_back(level);
            }
        }
        scene->look.setFadeTime(0);
        lit = scene->objectId();
        context.commit();
    }
    deliverPosted();

    // The project simulated, and the look started in it.
    ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
    settleEditor();
    ASSERT_TRUE(simulation().projectSimulationInForce());
    PlaybackAPI::syncArchiveChanges();
    PlaybackAPI::startScene(int32_t(lit), PlaybackAPI::engineTime());
    EXPECT_TRUE(QTest::qWaitFor([] { settleEditor(); return planShowsTheTimeline(); }, 10000))
        << "the scene lights the fixtures";

    m_scene = empty;
    editor()->editScene(int32_t(empty));
    settleEditor();
    ASSERT_EQ(editor()->currentSceneId(), empty);
    EXPECT_EQ(state(), SimulatorStateMachine::Stopped);
    for (auto it = Archive::iterate<FixtureInstance>(); it.advance();) {
        EXPECT_EQ(main_window_test::describe(main_window_test::planColourOf(it.current().objectId())).toStdString(),
                  "(0, 0, 0)")
            << "fixture " << it.current().objectId() << ": the empty timeline plays nothing";
    }

    // Its first preset shows what it plays, not the look from before.
    ASSERT_NO_FATAL_FAILURE(placeAPresetAtTheStart());
    ASSERT_NO_FATAL_FAILURE(expectHeldAndShown("its first preset placed"));
    for (auto it = Archive::iterate<FixtureInstance>(); it.advance();)
        EXPECT_NE(main_window_test::planColourOf(it.current().objectId()), QColor(255, 0, 0));
}

} // namespace
} // namespace timeline_editor_output_gui_test
