/*
 * Checks which scene states the engine's monitor announces, and in which order, as the engine
 * enters and leaves the simulation and the scene editor. Scenes are started through the playback
 * API or opened in the scene editor, and state events are handed straight to the engine. The
 * monitor's signal is recorded by a spy, which the tests read as "scene:state" rows. Reading
 * empties the spy, so each expectation covers just the steps since the previous read. Mode changes
 * requested through the state machine take effect once the test flushes.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "appengine/scene_editor.h"
#include "appengine/scene_state_monitor.h"
#include "appengine/zelvo_state_change_event.h"
#include "playback/engine_events.h"
#include "playback/playback_api.h"
#include "station_simulation_test_support.h"
#include "widgets/stations/simulated_station_comms_interface.h"

namespace scene_state_monitor_test {
namespace {

using station_simulation_test::inContext;

// The engine's monitor over the opened project: a scene in each of the three spaces,
// loaded into the playback engine (not running, so scene starts act at once).
class SceneStateMonitorTest : public station_simulation_test::StationSimulationTest
{
protected:
    void SetUp() override
    {
        StationSimulationTest::SetUp();
        sceneRoot = makeStatic(root);
        sceneB = makeStatic(childB);
        sceneC = makeStatic(childC);
        // The project is loaded again after the scenes are made, so that the playback engine knows
        // them when a test starts one.
        PlaybackAPI::unloadProject();
        PlaybackAPI::loadProject(projectFolder.path(), false);
        // Leaving the scene editor is answered with Discard at once, so no test waits for a user.
        engine->editingContext().sceneEditor()->setAsker([](bool) { return SceneEditor::LeaveAnswer::Discard; });
        // Made last, so that announcements during the setup are not recorded.
        spy = std::make_unique<QSignalSpy>(monitor(), &SceneStateMonitor::sceneStateChanged);
    }
    void TearDown() override
    {
        // The spy goes before the base class takes down the engine whose monitor it listens to.
        spy.reset();
        StationSimulationTest::TearDown();
    }

    SceneStateMonitor* monitor() const { return engine->simulationServices().sceneStateMonitor(); }
    void start(int32_t scene) { PlaybackAPI::startSpaceScene(scene, 0, PlaybackAPI::engineTime()); }
    // "scene:state" per announcement since the last call.
    std::vector<std::string> heard()
    {
        std::vector<std::string> rows;
        for (const QList<QVariant>& call : *spy)
            rows.push_back(std::to_string(call[0].toUInt()) + ":" + std::to_string(int(call[1].value<PlaybackAPI::SceneState>())));
        spy->clear();
        return rows;
    }
    static std::string row(int32_t scene, int state) { return std::to_string(scene) + ":" + std::to_string(state); }

    int32_t sceneRoot = -1;
    int32_t sceneB = -1;
    int32_t sceneC = -1;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(SceneStateMonitorTest, EnteringTheSimulationReportsWhatEachSpaceShows)
{
    start(sceneRoot);
    start(sceneB);
    // An override makes a playing scene modified.
    PlaybackAPI::setSpaceOverride(
        SimulatedStationCommsInterface::overrideTarget(false, SimulatedStationCommsInterface::IntensityOverride,
                                                       uint32_t(childB)),
        OverrideValues{32768, -1, -1, -1, -1, 0, 0});
    EXPECT_TRUE(heard().empty()) << "not simulating: every scene is off";
    play();
    ASSERT_EQ(monitor()->mode(), SceneStateMonitor::ProjectSimulationMode);
    // In space order: the root's scene plays as it is, B's is modified; C shows nothing.
    EXPECT_EQ(heard(), (std::vector<std::string>{row(sceneRoot, 1), row(sceneB, 2)}));

    // Leaving turns every scene that was on off, in id order.
    stop();
    EXPECT_EQ(monitor()->mode(), SceneStateMonitor::NoMode);
    EXPECT_EQ(heard(), (std::vector<std::string>{row(sceneRoot, 0), row(sceneB, 0)}));
}

TEST_F(SceneStateMonitorTest, SpaceStateEventsCountOnlyInTheSimulation)
{
    // An event about space 1 alone, with one entry for the given scene. The id is narrowed to
    // eight bits, so it must stay below 256.
    const auto event = [](uint8_t scene, uint8_t state) {
        std::set<uint32_t> spaces{1};
        std::vector<PlaybackAPI::SceneStateEntry> entries{{1, scene, state}};
        return PlaybackAPI::SpaceStatesChangeEvent(std::move(spaces), std::move(entries));
    };
    engine->onSpaceStatesChanged(event(uint8_t(sceneB), 1));
    EXPECT_TRUE(heard().empty()) << "no mode";
    engine->editingContext().sceneEditor()->editScene(sceneC);
    flush();
    ASSERT_EQ(monitor()->mode(), SceneStateMonitor::SceneEditorMode);
    // Drops the editor's own announcement of sceneC, which would otherwise mix with the event's
    // result.
    heard();
    engine->onSpaceStatesChanged(event(uint8_t(sceneB), 1));
    EXPECT_TRUE(heard().empty()) << "scene editor";
    machine()->postEvent(new DeactivateSceneEditorEvent());
    flush();
    heard();

    play();
    heard();
    // Three events give two rows: the repeated state 3 of sceneB changes nothing and stays silent.
    engine->onSpaceStatesChanged(event(uint8_t(sceneB), 3));
    engine->onSpaceStatesChanged(event(uint8_t(sceneB), 3));
    engine->onSpaceStatesChanged(event(uint8_t(sceneC), 1));
    EXPECT_EQ(heard(), (std::vector<std::string>{row(sceneB, 3), row(sceneC, 1)})) << "changes only";
    EXPECT_EQ(monitor()->sceneState(Archive::ObjectId(sceneB)), PlaybackAPI::Overridden);

    // A deleted scene that was on goes off.
    commit([&] { Archive::remove(Scene::ARRAY_ID, Archive::get<Scene>(Archive::ObjectId(sceneB))); });
    EXPECT_EQ(heard(), (std::vector<std::string>{row(sceneB, 0)}));
}

TEST_F(SceneStateMonitorTest, TheSceneEditorsSceneIsTheOneOnAndGoesOffBeforeTheSimulationReports)
{
    engine->editingContext().sceneEditor()->editScene(sceneC);
    flush();
    EXPECT_EQ(heard(), (std::vector<std::string>{row(sceneC, 1)}));
    engine->editingContext().sceneEditor()->editScene(sceneB);
    flush();
    // B's row comes first although C was on before: the order follows the ids, not off before on.
    EXPECT_EQ(heard(), (std::vector<std::string>{row(sceneB, 1), row(sceneC, 0)})) << "in id order";

    // Started while the scene editor is still open, yet it is reported only once the simulation
    // begins.
    start(sceneRoot);
    machine()->postEvent(new DeactivateSceneEditorEvent());
    flush();
    play();
    EXPECT_EQ(heard(), (std::vector<std::string>{row(sceneB, 0), row(sceneRoot, 1)}));
}

TEST_F(SceneStateMonitorTest, IdsBeyondTheTableAreNeverReported)
{
    // SCENE_COUNT is the first id past the end and SCENE_COUNT - 1 the last valid one, so just the
    // second call is announced. Reading the state past the end gives Inactive.
    monitor()->setSceneState(SceneStateMonitor::SCENE_COUNT, PlaybackAPI::Active);
    monitor()->setSceneState(SceneStateMonitor::SCENE_COUNT - 1, PlaybackAPI::Modified);
    EXPECT_EQ(heard(), (std::vector<std::string>{row(int32_t(SceneStateMonitor::SCENE_COUNT - 1), 2)}));
    EXPECT_EQ(monitor()->sceneState(SceneStateMonitor::SCENE_COUNT), PlaybackAPI::Inactive);
    monitor()->reset();
}

} // namespace
} // namespace scene_state_monitor_test
