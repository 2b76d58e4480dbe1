// The triggers a project holds, run as the program runs them: the project opened from its
// file and played from the tool bar's simulator buttons, with nothing of the engine or the
// trigger manager handed in by the test.
#include <gtest/gtest.h>

#include <algorithm>

#include <QtTest/QTest>

#include "appengine/simulation/simulation_controller.h"
#include "appengine/simulation/simulator_actions.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_scene.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "playback/playback_api.h"
#include "programming/lkel.h"
#include "ru_dev/plan/feedback_element.h"
#include "ru_dev/plan/plan_feedback.h"
#include "scenes/static_scene.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/scene_editor_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"

namespace stored_triggers_gui_test {
namespace {

using namespace walkthrough_gui_driver;

class StoredTriggersGuiTest : public scene_editor_test::SceneEditorWindowTest
{
protected:
    void TearDown() override
    {
        QAction* stop = engine().simulationServices().simulationController()->actions().action(SimulatorActions::Stop);
        if (stop->isEnabled())
            stop->trigger();
        deliverPosted();
        SceneEditorWindowTest::TearDown();
    }

    // The plan's colour of the fixture instance once the engine's frame and the feedback's
    // timer have brought it.
    static QColor planColour(Archive::ObjectId instance)
    {
        PlanFeedback* feedback = engine().canvasServices().planFeedback();
        feedback->forceFrameEvent();
        feedback->forceTimerTick();
        deliverPosted();
        return main_window_test::planColourOf(instance);
    }
    static bool lit(const QColor& colour)
    {
        return colour.isValid() && std::max({colour.red(), colour.green(), colour.blue()}) > 200;
    }
};

// A Startup trigger whose one action starts a scene that lights the fixture: saved, closed
// and opened again, the project starts the scene when Play is pressed, and again after Stop
// and Play, and the plan shows the fixture lit while it plays.
TEST_F(StoredTriggersGuiTest, AStartupTriggerStartsItsSceneWhenTheSimulationPlays)
{
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60)}));
    deliverPosted();
    Archive::ObjectId instance = Archive::INVALID_OBJECT;
    int32_t element = -1;
    for (auto it = Archive::iterate<FixtureInstance>(); it.advance() && element < 0;) {
        const auto fixture = Archive::get<Fixture>(it->fixtureId);
        if (fixture && !fixture->elementIds.empty()) {
            instance = it.current().objectId();
            element = int32_t(fixture->elementIds.front());
        }
    }
    ASSERT_GE(element, 0);

    Archive::ObjectId sceneId = Archive::INVALID_OBJECT;
    Archive::ObjectId triggerId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context;
        auto scene = Archive::create<StaticScene>();
        scene->userId.setNumber(80);
        // Full intensity and full colour shares: white.
        for (const int32_t function : {FixtureFunctionId::Intensity, FixtureFunctionId::Cyan, FixtureFunctionId::Magenta,
                                       FixtureFunctionId::Yellow}) {
            Lkel level;
            level.setFixelId(uint16_t(element));
            level.setFuncId(uint8_t(function));
            level.setType(Lkel::LKEL_VALUE);
            level.setValueOrId(0xFFFF);
            level.setOrderKey(1);
            scene->look.elements.push_back(level);
        }
        scene->look.setFadeTime(0);
        sceneId = scene->objectId();

        auto action = Archive::create<TriggerAction>();
        action->setKind(ACTION_START_SCENE);
        action->data.parameters[TriggerActionData::TARGET_ID] = int32_t(sceneId);
        action->data.parameters[TriggerActionData::TARGET_VAR] = NO_TRIGGER_VARIABLE;
        auto trigger = Archive::create<Trigger>();
        trigger->id = UserObjectId(1, QString());
        trigger->setKind(TRIGGER_STARTUP);
        trigger->actionIds = {uint32_t(action->objectId())};
        auto directory = Archive::ObjectPtr<TriggerDirectory>::castFrom(Archive::edit(0, TRIGGER_DIRECTORY_OBJECT_ID));
        ASSERT_TRUE(directory) << "every project has the trigger list";
        directory->objectMap[trigger->objectId()] = 1.0;
        directory->numberMap.emplace(1.0, trigger->objectId());
        triggerId = trigger->objectId();
        context.commit();
    }
    // Triggers are read when the project opens.
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(QStringLiteral("startup_trigger")));
    ASSERT_TRUE(Archive::get<Trigger>(triggerId)) << "the trigger is in the file";

    EXPECT_FALSE(PlaybackAPI::sceneIsStarted(int32_t(sceneId))) << "nothing plays before Play";
    EXPECT_FALSE(lit(planColour(instance)));
    for (const char* round : {"first Play", "Play after Stop"}) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
        ASSERT_TRUE(engine().simulationServices().simulationController()->projectSimulationInForce());
        EXPECT_TRUE(QTest::qWaitFor([&] { return PlaybackAPI::sceneIsStarted(int32_t(sceneId)); }, 10000))
            << "the Startup trigger starts its scene";
        PlaybackAPI::waitForEngine();
        PlaybackAPI::waitForEngine();
        EXPECT_TRUE(lit(planColour(instance))) << main_window_test::describe(planColour(instance)).toStdString();
        // Released while it plays, so that only the next Play's trigger can start it again.
        PlaybackAPI::releaseScene(int32_t(sceneId), 0, PlaybackAPI::engineTime());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !PlaybackAPI::sceneIsStarted(int32_t(sceneId)); }, 10000));
        ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Stop));
        deliverPosted();
    }
}

} // namespace
} // namespace stored_triggers_gui_test
