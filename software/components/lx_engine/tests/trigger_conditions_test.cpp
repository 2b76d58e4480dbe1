/*
 * Checks how the trigger manager decides whether a trigger's conditions hold, and what it logs
 * when they do not. The fixture puts playbacks into the process-wide engine, tests set their state
 * flags by hand, and check() builds a trigger from the given conditions and returns the verdict. A
 * failing playback condition logs its explanation followed by the rejection line, while a passing
 * check logs nothing. Script conditions run through the Lua controller, and IO-module conditions
 * are answered by a bridge that a test installs. As the engine outlives each test, it is reset
 * both before and after.
 */
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "io/lua_controller.h"
#include "io/trigger_io_bridge.h"
#include "lua_controller_test_support.h"
#include "playback/playback_engine.h"
#include "programming/playback_group.h"
#include "scenes/static_scene.h"

namespace trigger_conditions_test {

// Conditions tested against the process-wide engine, whose playbacks the test sets by
// hand; the engine is left empty and stopped.
struct ConditionFixture : lua_controller_test_support::ControllerFixture
{
    ConditionFixture()
    {
        // Comes first, so that playbacks or a reader left by an earlier user of the engine cannot
        // affect the conditions.
        resetEngine();
        auto reader = std::make_unique<engine_test::TableReader>();
        // The engine takes ownership of the reader, so a plain pointer is kept to fill in group
        // membership later. It is good until resetEngine() takes the reader away.
        groups = reader.get();
        engine().setProjectReader(std::move(reader));
        // The group has a number but no name, which is why the messages below speak of "Group 2".
        group = addPlaybackGroup(2, QString());
        timeline = project.addTimeline(3);
        scene = addScene(4, "Porch");
        event.type = TRIGGER_STARTUP;
    }
    ~ConditionFixture() override { resetEngine(); }

    static PlaybackEngine& engine() { return PlaybackEngine::instance(); }
    static void resetEngine()
    {
        // Playbacks are stopped and unloaded while the reader is still set; the reader goes last.
        engine().stop();
        engine().unloadProject();
        engine().setProjectReader(nullptr);
    }

    Archive::ObjectId addPlaybackGroup(int32_t number, const QString& name)
    {
        auto* playbackGroup = new PlaybackGroup;
        playbackGroup->id = UserObjectId(number, name);
        return project.addObject(playbackGroup);
    }

    Archive::ObjectId addScene(int32_t number, const QString& name)
    {
        auto* staticScene = new StaticScene;
        staticScene->userId = UserObjectId(number, name);
        return project.addObject(staticScene);
    }

    // Puts a playback for the timeline into the engine and returns it so that a test can set its
    // state. The engine owns it, so the reference ends with resetEngine(). A group id of -1 adds
    // no membership.
    TimelinePlayback& timelinePlayback(Archive::ObjectId id, int32_t playbackGroupId = -1)
    {
        // Membership is looked up by a pair of object type and id: 14 is used for timelines here
        // and 6 for scenes below.
        if (playbackGroupId != -1)
            groups->playbackGroups[{14, int32_t(id)}] = playbackGroupId;
        auto* playback = engine().timelines().insert(id, std::make_unique<engine_test::RecordingTimeline>());
        return static_cast<TimelinePlayback&>(*playback);
    }

    // Does for scenes what timelinePlayback() does for timelines, with the same rules on ownership
    // and on -1.
    StaticScenePlayback& scenePlayback(Archive::ObjectId id, int32_t playbackGroupId = -1)
    {
        if (playbackGroupId != -1)
            groups->playbackGroups[{6, int32_t(id)}] = playbackGroupId;
        auto* playback = engine().scenes().insert(id, std::make_unique<engine_test::RecordingScene>());
        return static_cast<StaticScenePlayback&>(*playback);
    }

    // A condition: object id, group id, the or-holding-at-end and or-paused options.
    Archive::ObjectId condition(int32_t kind, int32_t object, int32_t playbackGroup = -1, bool negate = false,
                                bool holding = false, bool paused = false)
    {
        auto* made = new TriggerCondition;
        made->setKind(kind);
        made->invert = negate;
        // An object or group of -1 means that none is named. The options follow in fixed slots, so
        // their order here must match what the condition check reads.
        made->data.parameters[0] = object;
        made->data.parameters[1] = playbackGroup;
        made->data.parameters[2] = holding;
        made->data.parameters[3] = paused;
        return project.addObject(made);
    }

    // The conditions of a new trigger 9, checked against the event.
    bool check(std::vector<Archive::ObjectId> conditions)
    {
        // Each call adds another trigger, always with number 9, so the rejection text stays the
        // same however often a test checks.
        const auto trigger = project.addTrigger(9, TRIGGER_STARTUP);
        project.changeTrigger(trigger, [&](Trigger& t) { t.conditionIds.assign(conditions.begin(), conditions.end()); });
        // Emptied after the set-up and just before the check, so lines() tells about the latest
        // check alone.
        log.lines.clear();
        return manager.checkConditions(*Archive::get<Trigger>(trigger), event);
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> texts;
        // Cuts the line ends off. For a text of nothing but line ends the search gives npos, and
        // npos + 1 wraps to 0, which leaves an empty string.
        for (const auto& line : log.lines)
            texts.push_back(line.text.substr(0, line.text.find_last_not_of('\n') + 1));
        return texts;
    }

    static constexpr const char* REJECTED = "Trigger 9 rejected - conditions were not satisfied";

    TriggerManager manager;
    engine_test::TableReader* groups = nullptr;
    Archive::ObjectId group = 0;
    Archive::ObjectId timeline = 0;
    Archive::ObjectId scene = 0;
};

TEST_F(ConditionFixture, PlaybackTestsAndTheirExplanations)
{
    // The group cases rest on this one timeline being a member of group 2; no other timeline
    // playback exists in the test.
    auto& playback = timelinePlayback(timeline, int32_t(group));
    const int32_t tl = int32_t(timeline);
    const int32_t g = int32_t(group);
    // A row gives the condition first (kind, object, group, options), then the state of the
    // playback, then the expected text.
    struct Row
    {
        const char* why;
        int32_t kind;
        int32_t object;
        int32_t group;
        bool negate;
        bool holding;
        bool paused;
        bool running, isHolding, isPaused, onstage;
        const char* explanation;  // null: the condition holds
    };
    // Options widen what counts as running and also appear in the message, even when the playback
    // is in none of those states. With holding set but just the paused option given, the condition
    // fails and the text reads "not running or paused". The row with another group is negated and
    // holds, since the running timeline is not a member of that group.
    const Row rows[] = {
        {"no object, no group: no test", CONDITION_TIMELINE_RUNNING, -1, -1, false, false, false, false, false, false, false, nullptr},
        {"not running", CONDITION_TIMELINE_RUNNING, tl, -1, false, false, false, false, false, false, false,
         "CONDITION Timeline Running: Timeline 3 is not running"},
        {"running", CONDITION_TIMELINE_RUNNING, tl, -1, false, false, false, true, false, false, false, nullptr},
        {"negated while running", CONDITION_TIMELINE_RUNNING, tl, -1, true, false, false, true, false, false, false,
         "CONDITION Timeline Running: Timeline 3 is running"},
        {"holding counts with its option", CONDITION_TIMELINE_RUNNING, tl, -1, false, true, false, false, true, false, false, nullptr},
        {"holding alone is not running", CONDITION_TIMELINE_RUNNING, tl, -1, false, false, true, false, true, false, false,
         "CONDITION Timeline Running: Timeline 3 is not running or paused"},
        {"paused counts with its option", CONDITION_TIMELINE_RUNNING, tl, -1, false, false, true, false, false, true, false, nullptr},
        {"both options named", CONDITION_TIMELINE_RUNNING, tl, -1, false, true, true, false, false, false, false,
         "CONDITION Timeline Running: Timeline 3 is not running or paused or holding at end"},
        {"group: none running", CONDITION_TIMELINE_RUNNING, -1, g, false, true, false, false, false, false, false,
         "CONDITION Timeline Running: no timeline in group Group 2 is running or holding at end"},
        {"group: one holding", CONDITION_TIMELINE_RUNNING, -1, g, false, true, false, false, true, false, false, nullptr},
        {"group negated: one running", CONDITION_TIMELINE_RUNNING, -1, g, true, false, false, true, false, false, false,
         "CONDITION Timeline Running: a timeline in group Group 2 is running"},
        {"another group", CONDITION_TIMELINE_RUNNING, -1, g + 100, true, false, false, true, false, false, false, nullptr},
        {"onstage", CONDITION_TIMELINE_ONSTAGE, tl, -1, false, false, false, false, false, false, true, nullptr},
        {"not onstage", CONDITION_TIMELINE_ONSTAGE, tl, -1, false, false, false, true, false, false, false,
         "CONDITION Timeline Onstage: Timeline 3 is not onstage"},
        {"group: none onstage", CONDITION_TIMELINE_ONSTAGE, -1, g, false, false, false, true, false, false, false,
         "CONDITION Timeline Onstage: no timeline in group Group 2 is onstage"},
        {"group negated: one onstage", CONDITION_TIMELINE_ONSTAGE, -1, g, true, false, false, false, false, false, true,
         "CONDITION Timeline Onstage: a timeline in group Group 2 is onstage"},
    };
    for (const Row& row : rows) {
        // The playback is shared by the rows, so each of the four states is written each time and
        // nothing is left from the row before.
        playback.running = row.running;
        playback.holding = row.isHolding;
        playback.paused = row.isPaused;
        playback.onstage = row.onstage;
        const bool holds = check({condition(row.kind, row.object, row.group, row.negate, row.holding, row.paused)});
        if (row.explanation) {
            // A failure must log exactly two lines in this order, the reason and then the
            // rejection.
            EXPECT_EQ(lines(), (std::vector<std::string>{row.explanation, REJECTED})) << row.why;
        } else {
            EXPECT_TRUE(lines().empty()) << row.why;
        }
        EXPECT_EQ(holds, row.explanation == nullptr) << row.why;
    }
}

TEST_F(ConditionFixture, SceneOnstageByObjectAndByGroup)
{
    auto& playback = scenePlayback(scene, int32_t(group));
    playback.onstage = true;
    // Negated on an unnamed group 2 while one of its scenes is onstage.
    EXPECT_FALSE(check({condition(CONDITION_SCENE_ONSTAGE, -1, int32_t(group), true)}));
    EXPECT_EQ(lines(), (std::vector<std::string>{"CONDITION Scene Onstage: a scene in group Group 2 is onstage", REJECTED}));
    // The same scene is now asked for by object and not negated, so it passes in the state that
    // made the group check fail.
    EXPECT_TRUE(check({condition(CONDITION_SCENE_ONSTAGE, int32_t(scene))}));

    playback.onstage = false;
    EXPECT_FALSE(check({condition(CONDITION_SCENE_ONSTAGE, int32_t(scene))}));
    // A scene with a name appears under it, whereas the unnamed timeline elsewhere shows as
    // "Timeline 3".
    EXPECT_EQ(lines(), (std::vector<std::string>{"CONDITION Scene Onstage: Porch is not onstage", REJECTED}));
    EXPECT_FALSE(check({condition(CONDITION_SCENE_ONSTAGE, -1, int32_t(group))}));
    EXPECT_EQ(lines(), (std::vector<std::string>{"CONDITION Scene Onstage: no scene in group Group 2 is onstage", REJECTED}));
}

TEST_F(ConditionFixture, TheFirstFailureEndsTheCheck)
{
    timelinePlayback(timeline);
    // Without conditions, and with types this program does not test, and with a condition
    // that is gone: the trigger passes.
    EXPECT_TRUE(check({}));
    // Kinds without a test here and the id 9999, which names no object, count as met and leave no
    // line in the log.
    EXPECT_TRUE(check({condition(CONDITION_DATE_TIME, 1), condition(CONDITION_DMX_IN, 1), 9999}));
    EXPECT_TRUE(lines().empty());

    // A fails; B would fail too but is never evaluated.
    const auto a = condition(CONDITION_TIMELINE_ONSTAGE, int32_t(timeline));
    const auto b = condition(CONDITION_TIMELINE_RUNNING, int32_t(timeline));
    // The playback is neither onstage nor running, so both conditions would fail. One explanation
    // in the log shows that the check stopped at the first.
    EXPECT_FALSE(check({a, b}));
    EXPECT_EQ(lines(), (std::vector<std::string>{"CONDITION Timeline Onstage: Timeline 3 is not onstage", REJECTED}));
}

TEST_F(ConditionFixture, NamesWithPercentSignsShowThemDoubled)
{
    const auto named = project.addTimeline(5);
    // The name is set afterwards, because addTimeline() is given just a number.
    changeObject<Timeline>(named, [](Timeline& t) { t.id = UserObjectId(5, "100% red"); });
    timelinePlayback(named);
    EXPECT_FALSE(check({condition(CONDITION_TIMELINE_RUNNING, int32_t(named))}));
    // The explanation is the first line and the rejection the last, so front() picks the one that
    // holds the name.
    EXPECT_EQ(lines().front(), "CONDITION Timeline Running: 100%% red is not running");
}

TEST_F(ConditionFixture, ScriptConditions)
{
    const auto yes = addScript(1, "return true");
    // The 9 matches the number that check() gives its triggers, so this script returns true only
    // if it sees the trigger being checked.
    const auto fromVariables = addScript(2, "return get_trigger_number() == 9");
    // Makes a condition with its own script text, a negate option and, unless it is -1, a
    // reference to a stored script.
    auto quick = [&](const QString& source, bool negate, int32_t scriptId = -1) {
        const auto id = addScriptCondition(20, source, scriptId);
        changeObject<TriggerCondition>(id, [negate](TriggerCondition& c) { c.invert = negate; });
        return id;
    };
    const auto empty = quick("", false);
    const auto falseQuick = quick("return false", false);
    const auto negatedTrue = quick("return true", true);
    const auto byReference = quick("return false", false, int32_t(yes));
    const auto served = quick("", false, int32_t(fromVariables));
    // Compiled once the stored scripts and the script conditions exist, and before the first check
    // runs them.
    controller().compileScripts();

    // No reference and no text: passes without running Lua.
    EXPECT_TRUE(check({empty}));
    EXPECT_TRUE(lines().empty());

    EXPECT_FALSE(check({falseQuick}));
    // Script failures log a line about the result as well, so just the last line is compared with
    // the rejection.
    EXPECT_EQ(lines().back(), REJECTED);
    EXPECT_TRUE(logged(2, "CONDITION Script: script returned false"));
    EXPECT_FALSE(check({negatedTrue}));
    // The log names what the script itself returned, before the negation that made the condition
    // fail.
    EXPECT_TRUE(logged(2, "CONDITION Script: script returned true"));

    // A reference wins over the quick script, and the script sees the trigger's number.
    EXPECT_TRUE(check({byReference}));
    // The condition's own text is empty, but it has a reference, so the stored script runs. An
    // empty text passes unasked just when there is no reference either.
    EXPECT_TRUE(check({served}));
}

// Answers IO-module conditions as told and records what it was asked.
class ConditionBridge : public TriggerIoBridge
{
public:
    void broadcast(const std::vector<ScriptApi::Variant>&) override {}
    bool matchTrigger(int32_t, int32_t, const IoMTriggerData&, std::vector<ScriptApi::Variant>&) override { return false; }
    void clearMatchData(int32_t, int32_t, uint16_t) override {}
    bool triggersMatchAnyInstance(const IoModule&) const override { return false; }
    int64_t engineTime() const override { return 0; }
    bool checkCondition(const TriggerConditionData&, const TriggerEvent& event, bool negate) override
    {
        // Noted before answering, so a test can see both the event type and the negate option that
        // the manager passed on.
        asked.push_back({event.type, negate});
        // The negation is applied here, so the result is final for the manager: an answer of true
        // with negate gives false, and an answer of false with negate gives true.
        return answer != negate;
    }
    bool answer = true;
    std::vector<std::pair<int32_t, bool>> asked;
};

TEST_F(ConditionFixture, IoModuleConditionsAskTheBridge)
{
    const auto plain = condition(CONDITION_IO_MODULE, 0);
    const auto negated = condition(CONDITION_IO_MODULE, 0, -1, true);

    // Without the IO-module runtime there is no instance to answer: the condition fails.
    EXPECT_FALSE(check({plain}));
    EXPECT_EQ(lines(), (std::vector<std::string>{REJECTED}));

    ConditionBridge bridge;
    // The bridge is reached through a process-wide pointer, and the object behind it lives on this
    // test's stack.
    setTriggerIoBridge(&bridge);
    EXPECT_TRUE(check({plain}));
    EXPECT_FALSE(check({negated}));
    // With the answer turned to false the negated condition holds, which shows that the manager
    // does not negate a second time.
    bridge.answer = false;
    EXPECT_TRUE(check({negated}));
    // Taken out again before the bridge goes out of scope, as later tests would otherwise reach a
    // destroyed object.
    setTriggerIoBridge(nullptr);
    // Three entries for four checks: the first check ran before the bridge was set and asked
    // nobody.
    EXPECT_EQ(bridge.asked, (std::vector<std::pair<int32_t, bool>>{{TRIGGER_STARTUP, false}, {TRIGGER_STARTUP, true}, {TRIGGER_STARTUP, true}}));
}

} // namespace trigger_conditions_test
