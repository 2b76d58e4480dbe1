// The roads from a stored trigger to what its actions do, in the running main window: the
// scenes and the timeline made by the program's own commands and coloured on the scene
// editor's cards, the triggers stored as a project file holds them (naming the objects by
// the ids the file stores), the project saved and opened again, and the simulation played
// from the tool bar. What each trigger did is read from the engine and from the plan's
// colour of the space's fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QtCore/QDeadlineTimer>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSpinBox>

#include "appengine/simulation/simulation_controller.h"
#include "appengine/simulation/simulator_actions.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "commands/group_commands.h"
#include "groups/space.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "korvel_widgets/colour/colour_picker.h"
#include "korvel_widgets/colour/colour_picker_parts.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "playback/playback_api.h"
#include "programming/timeline.h"
#include "ru_dev/plan/plan_feedback.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/scene_editor_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"
#include "widgets/item_context_menus.h"
#include "widgets/scene/cards/colour_cards.h"
#include "widgets/scene/cards/intensity_widgets.h"
#include "widgets/scene/timeline/static_scene_context_widget.h"

namespace trigger_roads_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using D = TriggerActionData;

// What the program made: the space's two fixtures, its static scenes "Red" and "Blue" and
// its timeline scene. A trigger names a static scene by its content (a StaticScene) and a
// timeline by the timeline the scene owns, as the stored form does.
struct Made
{
    Archive::ObjectId space = Archive::INVALID_OBJECT;
    std::vector<Archive::ObjectId> instances;
    std::vector<int32_t> fixtureNumbers;
    // A group of the second fixture.
    int32_t group = -1;
    Archive::ObjectId redScene = Archive::INVALID_OBJECT;
    Archive::ObjectId blueScene = Archive::INVALID_OBJECT;
    Archive::ObjectId timelineScene = Archive::INVALID_OBJECT;
    int32_t red = -1;
    int32_t blue = -1;
    int32_t timeline = -1;
};

// Writes triggers into the open project as its file stores them: each one numbered in
// turn and, unless it is left out, listed in the trigger list so that the events of its
// kind reach it.
class TriggerWriter
{
public:
    struct Match
    {
        int slot;
        int32_t value;
    };

    // The trigger's object id.
    int32_t add(int32_t kind, std::vector<Match> match, std::vector<TriggerActionData> actions,
                std::vector<TriggerConditionData> conditions = {}, bool listed = true)
    {
        auto trigger = Archive::create<Trigger>();
        ++m_number;
        trigger->id = UserObjectId(uint32_t(m_number), QString());
        trigger->setKind(kind);
        for (const Match& entry : match)
            trigger->match.parameters[size_t(entry.slot)] = entry.value;
        for (const TriggerActionData& data : actions) {
            auto action = Archive::create<TriggerAction>();
            action->setKind(data.kind);
            action->data.parameters = data.parameters;
            action->data.controllerSelector = data.controllerSelector;
            action->data.text = data.text;
            trigger->actionIds.push_back(uint32_t(action->objectId()));
        }
        for (const TriggerConditionData& data : conditions) {
            auto condition = Archive::create<TriggerCondition>();
            condition->setKind(data.kind);
            condition->data.parameters = data.parameters;
            trigger->conditionIds.push_back(uint32_t(condition->objectId()));
        }
        if (listed) {
            auto directory = Archive::ObjectPtr<TriggerDirectory>::castFrom(Archive::edit(0, TRIGGER_DIRECTORY_OBJECT_ID));
            EXPECT_TRUE(directory) << "every project has the trigger list";
            if (directory) {
                directory->objectMap[trigger->objectId()] = double(m_number);
                directory->numberMap.emplace(double(m_number), trigger->objectId());
            }
        }
        return int32_t(trigger->objectId());
    }

private:
    int m_number = 0;
};

// An action of the kind with its object and no captured variable.
TriggerActionData action(int32_t kind, int32_t object = -1)
{
    TriggerActionData data;
    data.kind = kind;
    data.parameters[D::TARGET_ID] = object;
    data.parameters[D::TARGET_VAR] = NO_TRIGGER_VARIABLE;
    return data;
}

TriggerActionData releaseScene(int32_t scene)
{
    TriggerActionData data = action(ACTION_RELEASE_SCENE, scene);
    data.parameters[D::RELEASE_FADE] = 0;
    return data;
}

// Start Scene that first releases every scene playing.
TriggerActionData startSceneReleasingScenes(int32_t scene)
{
    TriggerActionData data = action(ACTION_START_SCENE, scene);
    data.parameters[D::START_RELEASE_FADE] = 0;
    data.parameters[D::START_RELEASE_FLAGS] = D::RELEASE_SCENES;
    data.parameters[D::START_RELEASE_GROUP] = -1;
    data.parameters[D::START_RELEASE_FIRST] = 1;
    return data;
}

// Set RGB of the fixture with the user number: full intensity and the colour, no fade.
TriggerActionData setFixtureRgb(int32_t fixtureNumber, int red, int green, int blue)
{
    TriggerActionData data;
    data.kind = ACTION_SET_RGB;
    auto& p = data.parameters;
    p[D::RGB_TARGET_KIND] = 0;
    p[D::RGB_TARGET_ID] = fixtureNumber;
    for (const int variable : {4, 6, 11, 12, 13, 15, 17})
        p[size_t(variable)] = NO_TRIGGER_VARIABLE;
    // No fade; the levels are stored as bytes.
    p[5] = 0;
    p[8] = red;
    p[9] = green;
    p[10] = blue;
    p[14] = 255;
    // Intensity, red, green and blue from the action.
    p[18] = 8 | 1 | 2 | 4;
    return data;
}

// Master Intensity of the group (by its object id) to the level, no fade and no delay.
TriggerActionData groupMaster(int32_t group, int level)
{
    TriggerActionData data;
    data.kind = ACTION_MASTER_INTENSITY;
    auto& p = data.parameters;
    p[D::INTENSITY_TARGET_KIND] = D::GROUP_TARGET;
    p[D::INTENSITY_TARGET_ID] = group;
    p[D::INTENSITY_LEVEL] = level;
    for (const int variable : {D::INTENSITY_TARGET_VAR, D::INTENSITY_LEVEL_VAR, D::INTENSITY_FADE_VAR, D::INTENSITY_DELAY_VAR})
        p[size_t(variable)] = NO_TRIGGER_VARIABLE;
    return data;
}

// Run Script with a quick script that starts the static scene by its user number.
TriggerActionData scriptStartingScene(int32_t scene)
{
    TriggerActionData data = action(ACTION_RUN_SCRIPT, -1);
    const auto stored = Archive::get<StaticScene>(Archive::ObjectId(scene));
    data.text = QStringLiteral("get_scene(%1):start()").arg(stored ? stored->userId.number() : -1);
    return data;
}

TriggerConditionData sceneOnstage(int32_t scene)
{
    TriggerConditionData data;
    data.kind = CONDITION_SCENE_ONSTAGE;
    data.parameters[TriggerConditionData::SCENE_ID] = scene;
    data.parameters[TriggerConditionData::PLAYBACK_GROUP_ID] = -1;
    return data;
}

// A scene or timeline trigger's match: the object and any playback group.
std::vector<TriggerWriter::Match> on(int32_t object)
{
    return {{TriggerMatchData::TIMELINE_ID, object}, {TriggerMatchData::PLAYBACK_GROUP_ID, -1},
            {TriggerMatchData::FLAG_ID, -1}, {TriggerMatchData::SKIP_OWN_EVENTS, 0}};
}

struct Colour
{
    int red;
    int green;
    int blue;
};

struct RoadCase
{
    const char* name;
    std::function<void(const Made&, TriggerWriter&)> store;
    // The static scenes started when the triggers have run, and those not.
    std::function<std::vector<int32_t>(const Made&)> started;
    std::function<std::vector<int32_t>(const Made&)> notStarted;
    // The plan's colour of each of the space's fixtures, in placing order.
    std::vector<Colour> shown;
    // A scene of the space (array 48) activated from its context menu once the started
    // scenes are onstage; none when the triggers do everything themselves.
    std::function<Archive::ObjectId(const Made&)> activated = {};
};

void PrintTo(const RoadCase& road, std::ostream* out)
{
    *out << road.name;
}

constexpr Colour RED{255, 0, 0};
constexpr Colour BLUE{0, 0, 255};
constexpr Colour GREEN{0, 255, 0};
constexpr Colour DARK{0, 0, 0};

const RoadCase ROADS[] = {
    {"StartupStartsAScene",
     [](const Made& m, TriggerWriter& w) { w.add(TRIGGER_STARTUP, {}, {action(ACTION_START_SCENE, m.red)}); },
     [](const Made& m) { return std::vector<int32_t>{m.red}; }, [](const Made& m) { return std::vector<int32_t>{m.blue}; },
     {RED, RED}},
    {"StartupTogglesASceneOn",
     [](const Made& m, TriggerWriter& w) { w.add(TRIGGER_STARTUP, {}, {action(ACTION_TOGGLE_SCENE, m.blue)}); },
     [](const Made& m) { return std::vector<int32_t>{m.blue}; }, [](const Made& m) { return std::vector<int32_t>{m.red}; },
     {BLUE, BLUE}},
    {"SceneStartedStartsAnotherReleasingTheFirst",
     [](const Made& m, TriggerWriter& w) {
         w.add(TRIGGER_STARTUP, {}, {action(ACTION_START_SCENE, m.red)});
         w.add(TRIGGER_SCENE_STARTED, on(m.red), {startSceneReleasingScenes(m.blue)});
     },
     [](const Made& m) { return std::vector<int32_t>{m.blue}; }, [](const Made& m) { return std::vector<int32_t>{m.red}; },
     {BLUE, BLUE}},
    {"SceneReleaseStartsAnother",
     [](const Made& m, TriggerWriter& w) {
         w.add(TRIGGER_STARTUP, {}, {action(ACTION_START_SCENE, m.red)});
         w.add(TRIGGER_SCENE_STARTED, on(m.red), {releaseScene(m.red)});
         w.add(TRIGGER_SCENE_RELEASE, on(m.red), {action(ACTION_START_SCENE, m.blue)});
     },
     [](const Made& m) { return std::vector<int32_t>{m.blue}; }, [](const Made& m) { return std::vector<int32_t>{m.red}; },
     {BLUE, BLUE}},
    {"SceneOnstageConditionHoldsForTheOnstageScene",
     [](const Made& m, TriggerWriter& w) {
         w.add(TRIGGER_STARTUP, {}, {action(ACTION_START_SCENE, m.red)});
         // Offered the timeline's start first; Blue is not onstage, so it does nothing.
         w.add(TRIGGER_TIMELINE_START, on(m.timeline), {setFixtureRgb(m.fixtureNumbers[0], 0, 255, 0)},
               {sceneOnstage(m.blue)});
         w.add(TRIGGER_TIMELINE_START, on(m.timeline), {setFixtureRgb(m.fixtureNumbers[1], 0, 255, 0)},
               {sceneOnstage(m.red)});
     },
     [](const Made& m) { return std::vector<int32_t>{m.red}; }, [](const Made& m) { return std::vector<int32_t>{m.blue}; },
     {RED, GREEN}, [](const Made& m) { return m.timelineScene; }},
    {"TimelineStartStartsAScene",
     [](const Made& m, TriggerWriter& w) {
         w.add(TRIGGER_STARTUP, {}, {action(ACTION_START_TIMELINE, m.timeline)});
         w.add(TRIGGER_TIMELINE_START, on(m.timeline), {action(ACTION_START_SCENE, m.blue)});
     },
     [](const Made& m) { return std::vector<int32_t>{m.blue}; }, [](const Made& m) { return std::vector<int32_t>{m.red}; },
     {BLUE, BLUE}},
    {"ASceneActivatedInItsSpaceStartsItsContentsTrigger",
     [](const Made& m, TriggerWriter& w) {
         w.add(TRIGGER_SCENE_STARTED, on(m.blue), {setFixtureRgb(m.fixtureNumbers[1], 0, 255, 0)});
         w.add(TRIGGER_SCENE_STARTED, on(m.red), {setFixtureRgb(m.fixtureNumbers[0], 0, 255, 0)});
     },
     // The space plays its own copy of the scene, not the playback that Start Scene starts.
     [](const Made&) { return std::vector<int32_t>{}; },
     [](const Made& m) { return std::vector<int32_t>{m.red, m.blue}; }, {BLUE, GREEN},
     [](const Made& m) { return m.blueScene; }},
    {"EnqueuedTriggerStartsAScene",
     [](const Made& m, TriggerWriter& w) {
         // Left out of the list: only the Enqueue Trigger action reaches it.
         const int32_t target = w.add(TRIGGER_STARTUP, {}, {action(ACTION_START_SCENE, m.blue)}, {}, false);
         w.add(TRIGGER_STARTUP, {}, {action(ACTION_ENQUEUE_TRIGGER, target)});
     },
     [](const Made& m) { return std::vector<int32_t>{m.blue}; }, [](const Made& m) { return std::vector<int32_t>{m.red}; },
     {BLUE, BLUE}},
    {"SetRgbColoursTheNumberedFixture",
     [](const Made& m, TriggerWriter& w) {
         w.add(TRIGGER_STARTUP, {}, {action(ACTION_START_SCENE, m.red), setFixtureRgb(m.fixtureNumbers[1], 0, 255, 0)});
     },
     [](const Made& m) { return std::vector<int32_t>{m.red}; }, [](const Made& m) { return std::vector<int32_t>{m.blue}; },
     {RED, GREEN}},
    {"AQuickScriptStartsASceneByItsNumber",
     [](const Made& m, TriggerWriter& w) { w.add(TRIGGER_STARTUP, {}, {scriptStartingScene(m.blue)}); },
     [](const Made& m) { return std::vector<int32_t>{m.blue}; }, [](const Made& m) { return std::vector<int32_t>{m.red}; },
     {BLUE, BLUE}},
    {"MasterIntensityDimsTheGroup",
     [](const Made& m, TriggerWriter& w) {
         w.add(TRIGGER_STARTUP, {}, {action(ACTION_START_SCENE, m.red), groupMaster(m.group, 0)});
     },
     [](const Made& m) { return std::vector<int32_t>{m.red}; }, [](const Made& m) { return std::vector<int32_t>{m.blue}; },
     {RED, DARK}},
};

class TriggerRoadsGuiTest : public scene_editor_test::SceneEditorWindowTest,
                            public ::testing::WithParamInterface<RoadCase>
{
protected:
    void SetUp() override
    {
        SceneEditorWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        const main_window_test::PlacedFixtures placed = main_window_test::placeTwoRgbFixtures();
        m_made.space = placed.space;
        m_made.instances = placed.instances;
        for (const Archive::ObjectId instance : m_made.instances) {
            const auto fixture = Archive::get<Fixture>(Archive::get<FixtureInstance>(instance)->fixtureId);
            ASSERT_TRUE(fixture);
            m_made.fixtureNumbers.push_back(fixture->userId.number());
        }
        ASSERT_EQ(m_made.instances.size(), 2u);
        ASSERT_NE(m_made.fixtureNumbers[0], m_made.fixtureNumbers[1]);
        {
            const Archive::ObjectId fixture = Archive::get<FixtureInstance>(m_made.instances[1])->fixtureId;
            bitvector second(fixture + 1);
            second.set(fixture);
            auto* command = new CreateGroupCommand(second, engine().editingContext(), engine().nextSpaceColour());
            ASSERT_TRUE(engine().editingContext().undoManager()->push(command));
            m_made.group = command->groupId();
            ASSERT_GE(m_made.group, 0);
        }
        m_made.redScene = sceneInTheSpace(Scene::Static, QPointF(250, 420));
        m_made.blueScene = sceneInTheSpace(Scene::Static, QPointF(450, 420));
        m_made.timelineScene = sceneInTheSpace(Scene::Timeline, QPointF(650, 420));
        for (Archive::ObjectId scene : {m_made.redScene, m_made.blueScene, m_made.timelineScene})
            ASSERT_NE(scene, Archive::INVALID_OBJECT);
        m_made.red = contentOf(m_made.redScene);
        m_made.blue = contentOf(m_made.blueScene);
        m_made.timeline = contentOf(m_made.timelineScene);
        ASSERT_TRUE(Archive::get<StaticScene>(Archive::ObjectId(m_made.red)));
        ASSERT_TRUE(Archive::get<StaticScene>(Archive::ObjectId(m_made.blue)));
        ASSERT_TRUE(Archive::get<Timeline>(Archive::ObjectId(m_made.timeline)));
        ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain(QStringLiteral("trigger_roads")));
        ASSERT_NO_FATAL_FAILURE(colour(m_made.redScene, RED));
        ASSERT_NO_FATAL_FAILURE(colour(m_made.blueScene, BLUE));
    }
    void TearDown() override
    {
        if (m_simulating)
            main_window_test::clickSimulatorButton(SimulatorActions::Stop);
        deliverPosted();
        SceneEditorWindowTest::TearDown();
    }

    Archive::ObjectId sceneInTheSpace(int32_t kind, const QPointF& at)
    {
        auto* create = new CreateSceneCommand(kind, SpaceLocation(m_made.space, at), false, engine().editingContext(),
                                              scene_command_test::sceneCommandMembersOf(engine()));
        if (!engine().editingContext().undoManager()->push(create))
            return Archive::INVALID_OBJECT;
        return Archive::ObjectId(create->sceneId());
    }
    static int32_t contentOf(Archive::ObjectId scene)
    {
        const auto stored = Archive::get<Scene>(scene);
        return stored ? stored->contentId : -1;
    }

    void colour(Archive::ObjectId scene, Colour wanted)
    {
        colourOnTheCards(scene, m_made.instances, qColour(wanted));
    }
    ::testing::AssertionResult settlesOn(const std::vector<Colour>& wanted) const
    {
        std::vector<QColor> colours;
        for (const Colour& c : wanted)
            colours.push_back(qColour(c));
        return SceneEditorWindowTest::settlesOn(m_made.instances, colours);
    }
    static QColor qColour(Colour c) { return QColor(c.red, c.green, c.blue); }

    // The scene's context menu, as the plan and the browser show it while the project is
    // simulated, and its "Activate" chosen.
    static void activateFromItsMenu(Archive::ObjectId scene)
    {
        bool chosen = false;
        engine().itemContextMenus().setMenuRunner([&chosen](QMenu& menu, const QPoint&) {
            for (QAction* entry : menu.actions()) {
                if (entry->text() == QStringLiteral("Activate") && entry->isEnabled()) {
                    entry->trigger();
                    chosen = true;
                }
            }
        });
        engine().itemContextMenus().showSceneContextMenu(QPoint(0, 0), int32_t(scene));
        engine().itemContextMenus().setMenuRunner({});
        ASSERT_TRUE(chosen) << "the menu offers Activate while the project is simulated";
    }

    Made m_made;
    bool m_simulating = false;
};

// Each road: the triggers stored and read again with the project, Play on the tool bar, and
// what the actions did is on the engine and on the plan.
TEST_P(TriggerRoadsGuiTest, AStoredTriggerDoesWhatItsActionsSay)
{
    const RoadCase& road = GetParam();
    {
        Archive::EditContext context;
        TriggerWriter writer;
        road.store(m_made, writer);
        context.commit();
    }
    ASSERT_NO_FATAL_FAILURE(saveAndOpenAgain());
    for (const int32_t scene : road.started(m_made)) {
        EXPECT_FALSE(PlaybackAPI::sceneIsStarted(scene)) << "nothing plays before Play";
    }

    ASSERT_NO_FATAL_FAILURE(main_window_test::clickSimulatorButton(SimulatorActions::Play));
    ASSERT_TRUE(engine().simulationServices().simulationController()->projectSimulationInForce());
    m_simulating = true;
    for (const int32_t scene : road.started(m_made)) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return PlaybackAPI::sceneIsStarted(scene); }, 10000))
            << "static scene " << scene << " is started";
    }
    if (road.activated) {
        for (const int32_t scene : road.started(m_made)) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return PlaybackAPI::sceneIsOnstage(scene); }, 10000));
        }
        ASSERT_NO_FATAL_FAILURE(activateFromItsMenu(road.activated(m_made)));
    }
    EXPECT_TRUE(settlesOn(road.shown));
    for (const int32_t scene : road.notStarted(m_made)) {
        EXPECT_FALSE(PlaybackAPI::sceneIsStarted(scene)) << "static scene " << scene << " is not started";
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, TriggerRoadsGuiTest, ::testing::ValuesIn(ROADS),
                         [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace trigger_roads_gui_test
