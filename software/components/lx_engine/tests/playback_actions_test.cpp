/*
 * Runs trigger actions that drive playback and checks two results: the calls that reach the engine
 * and the lines that reach the log. The shared fixture installs the handlers with a recording
 * engine, stores an action under a trigger, runs it against an event with captured variables and
 * leaves both records to compare. An action's parameters are read by slot, and many slots come in
 * pairs, a stored value and the index of a captured variable that replaces it. The value readers
 * are also tested directly, and the last tests use the process-wide trigger manager and playback
 * engine. Tests that run several cases clear both records between them, because they otherwise
 * accumulate.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "groups/group.h"
#include "io/action_values.h"
#include "io/playback_actions.h"
#include "output/fixture.h"
#include "playback/playback_base.h"
#include "programming/playback_group.h"
#include "engine_test_support.h"
#include "playback/playback_api.h"
#include "trigger_test_support.h"

namespace playback_actions_test {

using ScriptApi::Variant;
using trigger_test::TriggerProject;

// The format attribute lets the compiler check arguments against a literal format. It sits on a
// declaration of its own because GCC does not accept it in this position on a function definition.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...)
{
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    // Text beyond 255 characters is cut, not overrun, so an expected line built here has to stay
    // shorter than that to compare in full.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

// Records every engine call as one line of text and answers lookups from tables.
class RecordingEngine : public PlaybackActionEngine
{
public:
    // Differs from the event time of 1234 by default, so a recorded time shows whether an action
    // used the event's time or asked the engine.
    int64_t engineTime() override { return now; }
    int32_t timelineIndex(int32_t number) override { return lookup(timelines, number); }
    int32_t sceneIndex(int32_t number) override { return lookup(scenes, number); }
    int32_t fixtureIdFromUserNumber(int32_t number) override { return lookup(fixtures, number); }
    int32_t groupIdFromUserNumber(int32_t number) override { return lookup(groups, number); }

    // The cast to long long matches %lld on platforms where int64_t is a plain long. The other
    // recorders of a time do the same.
    void startTimeline(int32_t id, int64_t time) override { record("startTimeline %d @%lld", id, (long long)time); }
    void releaseTimeline(int32_t id, int32_t release, int64_t time) override
    {
        record("releaseTimeline %d release %d @%lld", id, release, (long long)time);
    }
    // The result stands for what the toggle did, true for started and false for released. Tests
    // set it beforehand to steer the handler's log line.
    bool toggleTimeline(int32_t id, int32_t release, int64_t time) override
    {
        record("toggleTimeline %d release %d @%lld", id, release, (long long)time);
        return toggleStarts;
    }
    void pauseTimeline(int32_t id, int64_t time) override { record("pauseTimeline %d @%lld", id, (long long)time); }
    void resumeTimeline(int32_t id, int64_t time) override { record("resumeTimeline %d @%lld", id, (long long)time); }
    void setTimelineRate(int32_t id, int64_t time, int32_t rate) override
    {
        record("setTimelineRate %d @%lld rate %d", id, (long long)time, rate);
    }
    void setTimelinePosition(int32_t id, int64_t time, int32_t position) override
    {
        record("setTimelinePosition %d @%lld to %d", id, (long long)time, position);
    }
    void setTimelinePositionFraction(int32_t id, int64_t time, int32_t fraction) override
    {
        record("setTimelinePositionFraction %d @%lld to %d", id, (long long)time, fraction);
    }
    void startScene(int32_t id, int64_t time) override { record("startScene %d @%lld", id, (long long)time); }
    void releaseScene(int32_t id, int32_t release, int64_t time) override
    {
        record("releaseScene %d release %d @%lld", id, release, (long long)time);
    }
    bool toggleScene(int32_t id, int64_t time, int32_t release) override
    {
        record("toggleScene %d @%lld release %d", id, (long long)time, release);
        return toggleStarts;
    }
    void releaseAll(int64_t time, int32_t release, bool timelines, bool scenes) override
    {
        // The two flags are promoted to int when passed as variadic arguments, so they appear as 0
        // or 1 in the expected text.
        record("releaseAll @%lld release %d timelines %d scenes %d", (long long)time, release, timelines, scenes);
    }
    void releaseAllInGroup(int64_t time, int32_t release, int32_t group, bool invert, bool timelines,
                           bool scenes) override
    {
        record("releaseAllInGroup @%lld release %d group %d invert %d timelines %d scenes %d", (long long)time,
               release, group, invert, timelines, scenes);
    }
    void setMasterIntensity(GroupFaderKey key, int64_t time, int32_t level, int32_t fade, int32_t delay) override
    {
        record("setMasterIntensity 0x%08x @%lld level %d fade %d delay %d", key, (long long)time, level, fade, delay);
    }
    void increaseIntensity(GroupFaderKey key, int64_t time, int32_t level, int32_t fade, int32_t delay) override
    {
        record("increaseIntensity 0x%08x @%lld level %d fade %d delay %d", key, (long long)time, level, fade, delay);
    }
    void decreaseIntensity(GroupFaderKey key, int64_t time, int32_t level, int32_t fade, int32_t delay) override
    {
        record("decreaseIntensity 0x%08x @%lld level %d fade %d delay %d", key, (long long)time, level, fade, delay);
    }
    int setFixtureOverride(int32_t id, const OverrideValues& v) override
    {
        // The string returned by values() is a temporary that lives until the end of this
        // statement, long enough for record() to format it.
        record("setFixtureOverride %d %s", id, values(v).c_str());
        return overrideResult;
    }
    int setGroupOverride(int32_t id, const OverrideValues& v) override
    {
        record("setGroupOverride %d %s", id, values(v).c_str());
        return overrideResult;
    }
    int clearFixtureOverride(int32_t id, int32_t fade) override
    {
        record("clearFixtureOverride %d fade %d", id, fade);
        return overrideResult;
    }
    int clearGroupOverride(int32_t id, int32_t fade) override
    {
        record("clearGroupOverride %d fade %d", id, fade);
        return overrideResult;
    }

    // Prints intensity first, then red, green, blue and colour temperature. A channel that the
    // action does not set arrives as -1, for example (-1,-1,65536,2570,-1) for green and blue
    // alone.
    static std::string values(const OverrideValues& v)
    {
        return printed("(%d,%d,%d,%d,%d) fade %d path %d", v.intensity, v.red, v.green, v.blue, v.colourTemperature,
                       v.fadeTime, v.crossfadePath);
    }

    std::vector<std::string> calls;
    // These map a user number to the index or id the engine would answer with. A test fills just
    // the numbers it needs; a missing one yields -1, which the handlers report as a number that
    // corresponds to nothing.
    std::map<int32_t, int32_t> timelines, scenes, fixtures, groups;
    int64_t now = 5000;
    bool toggleStarts = true;
    // Returned by the four override calls. The tests use 0 for success and 1 for an engine that
    // holds no matching fixtures or group contents.
    int overrideResult = 0;

private:
    static int32_t lookup(const std::map<int32_t, int32_t>& table, int32_t number)
    {
        const auto it = table.find(number);
        return it == table.end() ? -1 : it->second;
    }
    template <class... Arguments>
    void record(const char* format, Arguments... arguments)
    {
        // Formats at the moment of the call, so later changes to the arguments cannot alter a
        // record, and appends, so the vector keeps the order in which the handler called.
        calls.push_back(printed(format, arguments...));
    }
};

constexpr int64_t EVENT_TIME = 1234;
// Marks a variable slot as unused, so that the stored value beside it counts. It widens to 65535
// in the int32_t parameter lists and is therefore distinct from -1, which the tests use as a
// stored id that selects nothing.
constexpr uint16_t NONE = 0xFFFF;

struct PlaybackActionsFixture : ::testing::Test
{
    // The members declared at the end of the class are already constructed when this body runs, so
    // the manager and the recording engine both exist here.
    PlaybackActionsFixture() { installPlaybackActions(manager, engine); }

    // Runs one action of the kind with the parameters (slot order) against an event that
    // captured the variables.
    void run(int32_t kind, std::vector<int32_t> parameters, std::vector<Variant> variables = {},
             int32_t selector = -2)
    {
        auto* action = new TriggerAction;
        action->setKind(kind);
        // The default of -2 suits actions that ignore the selector. Enqueue Trigger derives the
        // event's propagation from it, and intensity actions on content targets put its low byte
        // in the fader key.
        action->setControllerSelector(selector);
        // Slots beyond the given list keep the defaults of a new action, so a test can leave out
        // trailing parameters. The list must not be longer than the action's slots.
        for (size_t i = 0; i < parameters.size(); ++i)
            action->data.parameters[i] = parameters[i];
        const auto trigger = project.addTrigger(9, TRIGGER_STARTUP, {}, {project.addObject(action)});
        TriggerEvent event;
        event.initialise();
        event.type = TRIGGER_STARTUP;
        event.time = EVENT_TIME;
        event.variables = std::move(variables);
        // Runs the stored action directly, without the event queue, so calls and log lines are
        // there as soon as this returns. An enqueued trigger is the exception: it waits for a
        // tick.
        manager.runAction(*Archive::get<Trigger>(trigger), event, false);
    }

    // The action lines as "severity: text", without their line feed.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const auto& line : log.lines) {
            std::string text = line.text;
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            // Levels are logged with an offset. Subtracting the level of severity 0 leaves the
            // plain severity, so in these tests failures read as 2 and a successful rate change as
            // 3.
            out.push_back(std::to_string(line.level - trigger_test::triggerLevel(0)) + ": " + text);
        }
        return out;
    }

    // Resets the two records and nothing else. Lookup tables, toggleStarts, overrideResult and the
    // manager's queue carry over to the next case of a loop.
    void clear()
    {
        engine->calls.clear();
        log.lines.clear();
    }

    Archive::ObjectId addTimeline(int32_t number, const QString& name, int32_t lengthMs, bool loops,
                                  int32_t playbackGroup = -1)
    {
        auto* timeline = new Timeline;
        timeline->id = UserObjectId(number, name);
        timeline->properties.length = lengthMs;
        if (loops)
            timeline->options.flags |= TimelinePlayback::Loop;
        // The default of -1 becomes 0xFFFFFFFF in the unsigned field and stands for a timeline in
        // no playback group.
        timeline->playbackGroupId = uint32_t(playbackGroup);
        // Gives the timeline one flag at 4560 ms, which the position tests reach in two ways: by
        // its stored id 7 and by its user number 3 from a captured variable. Both must give
        // position 456.
        timeline->insertFlag(4560, 7, UserObjectId(3, QStringLiteral("Chorus")));
        return project.addObject(timeline);
    }

    Archive::ObjectId addScene(int32_t number, const QString& name, int32_t playbackGroup = -1)
    {
        auto* scene = new StaticScene;
        scene->userId = UserObjectId(number, name);
        scene->playbackGroupId = playbackGroup;
        return project.addObject(scene);
    }

    Archive::ObjectId addPlaybackGroup(int32_t number, const QString& name)
    {
        auto* group = new PlaybackGroup;
        group->id = UserObjectId(number, name);
        return project.addObject(group);
    }

    Archive::ObjectId addGroup(int32_t number, const QString& name)
    {
        auto* group = new Group;
        group->userId = UserObjectId(number, name);
        return project.addObject(group);
    }

    Archive::ObjectId addFixture(int32_t number, const QString& name)
    {
        auto* fixture = new Fixture;
        fixture->userId = UserObjectId(number, name);
        return project.addObject(fixture);
    }

    // Declared first and so destroyed last: the stored objects outlive the manager, the engine and
    // the log capture that work with them.
    TriggerProject project;
    TriggerManager manager;
    std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
    script_test::LogCapture log;
};

// --- Object selection -----------------------------------------------------------------------

TEST_F(PlaybackActionsFixture, SelectionFailuresAreLoggedWithTheActionsOwnNameAndWord)
{
    struct Row
    {
        int32_t kind;
        const char* name;
        const char* word;
    };
    const Row rows[] = {
        {ACTION_START_TIMELINE, "Start Timeline", "timeline"},
        {ACTION_RELEASE_TIMELINE, "Release Timeline", "timeline"},
        {ACTION_TOGGLE_TIMELINE, "Toggle Timeline", "timeline"},
        {ACTION_PAUSE_TIMELINE, "Pause Timeline", "timeline"},
        {ACTION_RESUME_TIMELINE, "Resume Timeline", "timeline"},
        {ACTION_SET_TIMELINE_RATE, "Set Timeline Rate", "timeline"},
        {ACTION_SET_TIMELINE_POSITION, "Set Timeline Position", "timeline"},
        {ACTION_ENQUEUE_TRIGGER, "Enqueue Trigger", "trigger"},
        {ACTION_START_SCENE, "Start Scene", "scene"},
        {ACTION_RELEASE_SCENE, "Release Scene", "scene"},
        {ACTION_TOGGLE_SCENE, "Toggle Scene", "scene"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clear();
        // Slot 1 is a variable index and overrides the stored id 5 of slot 0. Index 1 with a
        // single captured variable is one too many, which gives the first expected message; the
        // next two runs find their variable but cannot use it.
        run(row.kind, {5, 1}, {Variant::integer(1)});
        run(row.kind, {5, 0}, {Variant::string("twelve")});
        run(row.kind, {5, 0}, {Variant::integer(404)});
        // A stored id of -1 ends the action without a word.
        run(row.kind, {-1, NONE});
        const std::vector<std::string> expected = {
            printed("2: ACTION %s: Couldn't select %s - insufficient captured variables", row.name, row.word),
            printed("2: ACTION %s: Variable type unsuitable for %s selection (Can't convert string to integer)",
                    row.name, row.word),
            printed("2: ACTION %s: Captured variable (404) does not correspond to a %s number", row.name, row.word),
        };
        EXPECT_EQ(lines(), expected);
        EXPECT_TRUE(engine->calls.empty());
        // An enqueued trigger would not show in the engine's calls, so the queue is checked
        // separately for that action.
        EXPECT_EQ(manager.queuedCount(), 0u);
    }
}

TEST_F(PlaybackActionsFixture, TimelineAndSceneActionsCallTheEngineWithTheEventTime)
{
    const auto timeline = int32_t(addTimeline(4, QStringLiteral("Dawn 100%"), 10000, false));
    const auto scene = int32_t(addScene(2, QStringLiteral("Evening")));
    // The table maps number 12 to a scene whose own user number is 2, so the start below succeeds
    // just when the handler asks the engine for the number.
    engine->scenes[12] = scene;
    engine->timelines[4] = timeline;

    run(ACTION_START_TIMELINE, {-1, 0}, {Variant::integer(4)});
    run(ACTION_RELEASE_TIMELINE, {timeline, NONE, 300});
    run(ACTION_PAUSE_TIMELINE, {timeline, NONE});
    run(ACTION_RESUME_TIMELINE, {timeline, NONE});
    // The variable index picks the second value, a real in 16.16 fixed point: 12 << 16 is 12.0,
    // which converts to scene number 12. Picking the first would look up scene 0.
    run(ACTION_START_SCENE, {-1, 1}, {Variant::integer(0), Variant::real(12 << 16)});
    run(ACTION_RELEASE_SCENE, {scene, NONE, 150});
    const std::vector<std::string> calls = {
        printed("startTimeline %d @1234", timeline),
        printed("releaseTimeline %d release 300 @1234", timeline),
        printed("pauseTimeline %d @1234", timeline),
        printed("resumeTimeline %d @1234", timeline),
        printed("startScene %d @1234", scene),
        printed("releaseScene %d release 150 @1234", scene),
    };
    EXPECT_EQ(engine->calls, calls);
    // These are plain strings and not formats, so both percent signs are literal: the logged line
    // carries the % of the name doubled.
    const std::vector<std::string> expected = {
        "2: ACTION Start Timeline Dawn 100%%",  "2: ACTION Release Timeline Dawn 100%%",
        "2: ACTION Pause Timeline Dawn 100%%",  "2: ACTION Resume Timeline Dawn 100%%",
        "2: ACTION Start Scene Evening",        "2: ACTION Release Scene Evening",
    };
    EXPECT_EQ(lines(), expected);
}

TEST_F(PlaybackActionsFixture, ToggleLogsWhatTheEngineDid)
{
    const auto timeline = int32_t(addTimeline(4, QStringLiteral("Dawn"), 10000, false));
    // With an empty name the log falls back to the kind and the user number, hence "Scene 2" in
    // the lines below.
    const auto scene = int32_t(addScene(2, QString()));
    run(ACTION_TOGGLE_TIMELINE, {timeline, NONE, 250});
    run(ACTION_TOGGLE_SCENE, {scene, NONE, 90});
    // From here the engine answers that it released. The calls stay the same as before, but the
    // log must now say Release, which shows that the wording follows the engine's answer and not
    // the action's kind.
    engine->toggleStarts = false;
    run(ACTION_TOGGLE_TIMELINE, {timeline, NONE, 250});
    run(ACTION_TOGGLE_SCENE, {scene, NONE, 90});
    const std::vector<std::string> calls = {
        printed("toggleTimeline %d release 250 @1234", timeline),
        printed("toggleScene %d @1234 release 90", scene),
        printed("toggleTimeline %d release 250 @1234", timeline),
        printed("toggleScene %d @1234 release 90", scene),
    };
    EXPECT_EQ(engine->calls, calls);
    const std::vector<std::string> expected = {
        "2: ACTION Start Timeline Dawn",
        "2: ACTION Start Scene Scene 2",
        "2: ACTION Release Timeline Dawn",
        "2: ACTION Release Scene Scene 2",
    };
    EXPECT_EQ(lines(), expected);
}

// --- Release All and release-first ------------------------------------------------------------

TEST_F(PlaybackActionsFixture, ReleaseAllByFlags)
{
    const auto group = int32_t(addPlaybackGroup(4, QStringLiteral("Lobby")));
    struct Row
    {
        const char* checks;
        // The bits as the rows use them: 1 timelines, 2 scenes, 4 in the group, 8 not in the
        // group, 16 the own group. So 6 is scenes in the group, and 9 is timelines outside it.
        // Without a group bit the group id is ignored.
        int32_t flags;
        int32_t group;
        std::string call;
        std::string line;
    };
    const Row rows[] = {
        {"both kinds, no group bit", 3, -1, "releaseAll @1234 release 70 timelines 1 scenes 1",
         "2: ACTION Release All Timelines and Scenes"},
        {"nothing asked, empty category word", 0, group, "releaseAll @1234 release 70 timelines 0 scenes 0",
         "2: ACTION Release All "},
        {"only in the group", 6, group,
         printed("releaseAllInGroup @1234 release 70 group %d invert 0 timelines 0 scenes 1", group),
         "2: ACTION Release All Scenes in group Lobby"},
        {"timelines not in the group", 9, group,
         printed("releaseAllInGroup @1234 release 70 group %d invert 1 timelines 1 scenes 0", group),
         "2: ACTION Release All Timelines not in group Lobby"},
        {"own-group bit with the group", 17, group,
         printed("releaseAllInGroup @1234 release 70 group %d invert 0 timelines 1 scenes 0", group),
         "2: ACTION Release All Timelines in group Lobby"},
    };
    for (const Row& row : rows) {
        clear();
        // The slots are release time, flags and group. The release time of 70 reaches the engine
        // unchanged in each row.
        run(ACTION_RELEASE_ALL, {70, row.flags, row.group});
        EXPECT_EQ(engine->calls, std::vector<std::string>{row.call}) << row.checks;
        EXPECT_EQ(lines(), std::vector<std::string>{row.line}) << row.checks;
    }

    // The own-group bit without a group releases nothing and says nothing.
    clear();
    run(ACTION_RELEASE_ALL, {70, 17, -1});
    EXPECT_TRUE(engine->calls.empty());
    EXPECT_TRUE(lines().empty());
}

// Start actions carry the release parameters in slots 2 to 5: release time, flags, group and the
// release-first switch.
TEST_F(PlaybackActionsFixture, StartActionsReleaseFirst)
{
    const auto group = int32_t(addPlaybackGroup(1, QStringLiteral("Stage")));
    const auto grouped = int32_t(addTimeline(1, QStringLiteral("Grouped"), 10000, false, group));
    // In no playback group, so an own-group release has nothing to act on. The start must still
    // follow, and no release line may appear.
    const auto loose = int32_t(addTimeline(2, QStringLiteral("Loose"), 10000, false));
    const auto scene = int32_t(addScene(3, QStringLiteral("Show"), group));
    constexpr int32_t TIMELINES_OWN_GROUP = 1 | 16;

    // Own group of a timeline in no playback group: nothing released, no line, still starts.
    run(ACTION_START_TIMELINE, {loose, NONE, 200, TIMELINES_OWN_GROUP, -1, 1});
    EXPECT_EQ(engine->calls, std::vector<std::string>{printed("startTimeline %d @1234", loose)});
    EXPECT_EQ(lines(), std::vector<std::string>{"2: ACTION Start Timeline Loose"});

    clear();
    // The stored group is -1 here. The group in the expected call comes from the timeline's own
    // playback group, which the own-group bit selects.
    run(ACTION_START_TIMELINE, {grouped, NONE, 200, TIMELINES_OWN_GROUP, -1, 1});
    run(ACTION_START_SCENE, {scene, NONE, 50, 2 | 4, group, 1});
    // Without the release-first flag the release parameters are not used.
    run(ACTION_START_SCENE, {scene, NONE, 50, 3, -1, 0});
    // Order is part of the check: each release comes before the start it belongs to. In the other
    // order the release could take the newly started playback with it.
    const std::vector<std::string> calls = {
        printed("releaseAllInGroup @1234 release 200 group %d invert 0 timelines 1 scenes 0", group),
        printed("startTimeline %d @1234", grouped),
        printed("releaseAllInGroup @1234 release 50 group %d invert 0 timelines 0 scenes 1", group),
        printed("startScene %d @1234", scene),
        printed("startScene %d @1234", scene),
    };
    EXPECT_EQ(engine->calls, calls);
    const std::vector<std::string> expected = {
        "2: ACTION Release All Timelines in group Stage",
        "2: ACTION Start Timeline Grouped",
        "2: ACTION Release All Scenes in group Stage",
        "2: ACTION Start Scene Show",
        "2: ACTION Start Scene Show",
    };
    EXPECT_EQ(lines(), expected);
}

// --- Rate and position --------------------------------------------------------------------------

TEST_F(PlaybackActionsFixture, SetTimelineRate)
{
    // Rates are 16.16 fixed point, where 0x10000 is 100%. The stored 0x18000 is 98304, or 150%.
    const auto timeline = int32_t(addTimeline(1, QStringLiteral("Waves"), 10000, false));
    run(ACTION_SET_TIMELINE_RATE, {timeline, NONE, 0x18000, NONE});
    // A captured -0.5 is raised to 0, since a variable cannot set a negative rate.
    run(ACTION_SET_TIMELINE_RATE, {timeline, NONE, 0x10000, 0}, {Variant::real(-0x8000)});
    // An integer that carries a range is read as a fraction of it: 50 of 200 is 0.25, or 16384.
    // The later run with a bare 50 has no range to divide by and fails.
    run(ACTION_SET_TIMELINE_RATE, {timeline, NONE, 0x10000, 0}, {Variant::integer(50, 200)});
    run(ACTION_SET_TIMELINE_RATE, {timeline, NONE, 0x10000, 1}, {Variant::integer(50, 200)});
    run(ACTION_SET_TIMELINE_RATE, {timeline, NONE, 0x10000, 0}, {Variant::integer(50)});
    // Three calls for five runs: when the variable is missing or unsuitable, the action ends
    // without falling back to the stored rate of 0x10000.
    const std::vector<std::string> calls = {
        printed("setTimelineRate %d @1234 rate 98304", timeline),
        printed("setTimelineRate %d @1234 rate 0", timeline),
        printed("setTimelineRate %d @1234 rate 16384", timeline),
    };
    EXPECT_EQ(engine->calls, calls);
    const std::vector<std::string> expected = {
        "3: ACTION Set Timeline Rate: Waves to 150%",
        "3: ACTION Set Timeline Rate: Waves to 0%",
        "3: ACTION Set Timeline Rate: Waves to 25%",
        "2: ACTION Set Timeline Rate: Insufficient captured variables to set rate",
        "2: ACTION Set Timeline Rate: Variable type unsuitable for setting rate (Can't convert unbound integer to "
        "fraction)",
    };
    EXPECT_EQ(lines(), expected);
}

TEST_F(PlaybackActionsFixture, SetTimelinePosition)
{
    const auto straight = int32_t(addTimeline(1, QStringLiteral("Straight"), 10000, false));
    const auto looping = int32_t(addTimeline(2, QStringLiteral("Loop"), 10000, true));
    // Loops but has no length, so there is nothing to wrap a position by. The handler has to treat
    // it apart and go to 0.
    const auto empty = int32_t(addTimeline(3, QStringLiteral("Empty"), 0, true));
    // 12.5 seconds in 16.16 fixed point. Positions count 10 ms units, so this is 1250 before it is
    // limited to or wrapped by the timeline's length.
    const Variant seconds = Variant::real(12 * 65536 + 32768);
    struct Row
    {
        const char* checks;
        // Slot 2 chooses how the position is given: 0 a time, 1 a fraction, 2 a flag. Slot 3 is
        // the variable index and slot 4 the stored value, which the captured rows fill with a
        // filler that must not be used.
        std::vector<int32_t> parameters;
        std::vector<Variant> variables;
        std::string call;
        std::string line;
    };
    // The 10000 ms timelines are 1000 units long. Position 1250 therefore stops at 1000 on the
    // straight one and becomes 1250 - 1000 = 250 on the looping one, while -1 second passes
    // through as -100. Fractions go to a separate engine call with 65536 as the whole, so a
    // captured 1.5 is cut to 65536.
    const std::vector<Row> rows = {
        {"a stored time", {straight, NONE, 0, NONE, 345}, {}, printed("setTimelinePosition %d @1234 to 345", straight),
         "3: ACTION Set Timeline Position: Straight to 00:00:03.45"},
        {"12.5 s past the end of a timeline that stops", {straight, NONE, 0, 0, INT32_MAX}, {seconds},
         printed("setTimelinePosition %d @1234 to 1000", straight),
         "3: ACTION Set Timeline Position: Straight to 00:00:10.00"},
        {"12.5 s wraps on a looping one", {looping, NONE, 0, 0, INT32_MAX}, {seconds},
         printed("setTimelinePosition %d @1234 to 250", looping),
         "3: ACTION Set Timeline Position: Loop to 00:00:02.50"},
        {"a looping timeline of no length goes to its start", {empty, NONE, 0, 0, INT32_MAX}, {seconds},
         printed("setTimelinePosition %d @1234 to 0", empty), "3: ACTION Set Timeline Position: Empty to 00:00:00.00"},
        {"a negative time stays negative", {straight, NONE, 0, 0, INT32_MAX}, {Variant::real(-65536)},
         printed("setTimelinePosition %d @1234 to -100", straight),
         "3: ACTION Set Timeline Position: Straight to -00:00:01.00"},
        {"a stored fraction", {straight, NONE, 1, NONE, 0x4000}, {},
         printed("setTimelinePositionFraction %d @1234 to 16384", straight),
         "3: ACTION Set Timeline Position: Straight to 25%"},
        {"a captured fraction is clamped", {straight, NONE, 1, 0, 0xFFFF}, {Variant::real(0x18000)},
         printed("setTimelinePositionFraction %d @1234 to 65536", straight),
         "3: ACTION Set Timeline Position: Straight to 100%"},
        {"a stored flag", {straight, NONE, 2, NONE, 7}, {}, printed("setTimelinePosition %d @1234 to 456", straight),
         "3: ACTION Set Timeline Position: Straight to 00:00:04.56"},
        {"a captured flag number", {looping, NONE, 2, 0, -1}, {Variant::integer(3)},
         printed("setTimelinePosition %d @1234 to 456", looping), "3: ACTION Set Timeline Position: Loop to 00:00:04.56"},
    };
    for (const Row& row : rows) {
        clear();
        run(ACTION_SET_TIMELINE_POSITION, row.parameters, row.variables);
        EXPECT_EQ(engine->calls, std::vector<std::string>{row.call}) << row.checks;
        EXPECT_EQ(lines(), std::vector<std::string>{row.line}) << row.checks;
    }
}

TEST_F(PlaybackActionsFixture, SetTimelinePositionFailures)
{
    const auto timeline = int32_t(addTimeline(1, QStringLiteral("Straight"), 10000, false));
    struct Row
    {
        std::vector<int32_t> parameters;
        std::vector<Variant> variables;
        std::string line; // empty: nothing logged
    };
    // The rows cover, in turn, an unknown position kind, a missing variable, types that do not
    // convert and flags that do not exist. The unknown kind 3 logs a line when no variable is
    // named, but ends silently when a captured one is present.
    const std::vector<Row> rows = {
        {{timeline, NONE, 3, NONE, 0}, {}, "2: ACTION Set Timeline Position: No suitable position for to set timeline position"},
        {{timeline, NONE, 3, 0, 0}, {Variant::integer(1)}, ""},
        {{timeline, NONE, 0, 2, 0}, {Variant::integer(1)},
         "2: ACTION Set Timeline Position: Insufficient captured variables to set position"},
        {{timeline, NONE, 0, 0, 0}, {Variant::string("x")},
         "2: ACTION Set Timeline Position: Variable type unsuitable for setting position (Can't convert string to "
         "fraction)"},
        {{timeline, NONE, 1, 0, 0}, {Variant::unknown()},
         "2: ACTION Set Timeline Position: Variable type unsuitable for setting position (Can't convert unknown type "
         "to fraction)"},
        {{timeline, NONE, 2, 0, 0}, {Variant::string("x")},
         "2: ACTION Set Timeline Position: Variable type unsuitable for flag selection (Can't convert string to "
         "integer)"},
        {{timeline, NONE, 2, 0, 0}, {Variant::integer(8)},
         "2: ACTION Set Timeline Position: Captured variable (8) does not correspond to a flag number"},
        {{timeline, NONE, 2, NONE, 99}, {}, "2: ACTION Set Timeline Position: Flag does not exist for timeline (1: Straight)"},
    };
    for (const Row& row : rows) {
        clear();
        run(ACTION_SET_TIMELINE_POSITION, row.parameters, row.variables);
        // No failure may reach the engine, not even with a default position. The expected line
        // serves as the message that identifies the row.
        EXPECT_TRUE(engine->calls.empty()) << row.line;
        EXPECT_EQ(lines(), row.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.line});
    }
}

// --- Enqueue Trigger ------------------------------------------------------------------------------

struct EnqueueFixture : PlaybackActionsFixture
{
    // Takes the one queued event by firing it at a recorder installed on the target's type.
    TriggerEventPtr takeQueued()
    {
        // Checked before the tick, which consumes the event. With none or several queued, the
        // event captured below would not be the one the test means.
        EXPECT_EQ(manager.queuedCount(), 1u);
        TriggerEventPtr taken;
        // Takes over the log-message kind, so the target trigger must have an action of that kind.
        // The handler then receives the queued event just as a real action would.
        manager.setActionHandler(ACTION_LOG_MESSAGE, [&taken](TriggerManager&, const Trigger&, const TriggerEvent& event,
                                                              const TriggerActionData&) {
            // The handler has just a const reference to the event, so it copies the content into
            // an event of its own that can be inspected after the tick.
            taken.reset(TriggerEvent::allocate());
            taken->copyFrom(event);
        });
        manager.tick(false);
        return taken;
    }
};

TEST_F(EnqueueFixture, QueuesADirectEventWithTheVariablesPassedOn)
{
    const auto target = project.addTrigger(31, TRIGGER_STARTUP, {}, {project.addAction(ACTION_LOG_MESSAGE)}, 1.0);
    project.changeTrigger(target, [](Trigger& trigger) { trigger.id = UserObjectId(31, QStringLiteral("Close 5%")); });
    project.listTriggers();
    manager.loadTriggers();

    auto* action = new TriggerAction;
    action->setKind(ACTION_ENQUEUE_TRIGGER);
    action->setControllerSelector(-3);
    // Slot 1 names variable 1, the captured 31, as the target's number, and the 0 in slot 2 turns
    // condition checking off. The three switches in slots 3 to 5 append the number, name and notes
    // of the firing trigger.
    action->data.parameters = {-1, 1, 0, 1, 1, 1};
    const auto source = project.addTrigger(8, TRIGGER_STARTUP, {}, {project.addObject(action)});
    project.changeTrigger(source, [](Trigger& trigger) {
        trigger.id = UserObjectId(8, QStringLiteral("Open"));
        trigger.notes = QStringLiteral("lobby doors");
    });

    TriggerEvent event;
    event.initialise();
    event.type = TRIGGER_STARTUP;
    event.time = EVENT_TIME;
    // The second value is the target's number. It is still passed on with the others, since
    // choosing the target does not use it up.
    event.variables = {Variant::integer(7), Variant::integer(31)};
    manager.runAction(*Archive::get<Trigger>(source), event, false);
    EXPECT_EQ(lines(), std::vector<std::string>{"2: ACTION Enqueue Trigger: 31: Close 5%%"});

    const TriggerEventPtr queued = takeQueued();
    ASSERT_TRUE(queued);
    EXPECT_TRUE(queued->direct());
    EXPECT_EQ(queued->targetTriggerId(), int32_t(target));
    EXPECT_FALSE(queued->checkConditions());
    EXPECT_TRUE(queued->propagate()) << "a selector other than -2 lets the event propagate";
    EXPECT_EQ(queued->time, engine->now) << "the engine time, not the firing event's";
    // The captured values come first and keep their indices; the firing trigger's 8, "Open" and
    // "lobby doors" follow. An action of the target can therefore read variable 0 as before.
    const std::vector<Variant> variables = {Variant::integer(7), Variant::integer(31), Variant::integer(8),
                                            Variant::string("Open"), Variant::string("lobby doors")};
    EXPECT_EQ(queued->variables, variables);
}

TEST_F(EnqueueFixture, StoredTargetAndConditionFlag)
{
    const auto target = project.addTrigger(2, TRIGGER_STARTUP, {}, {project.addAction(ACTION_LOG_MESSAGE)});
    // Slot 2 is now 1, so the target's conditions will be checked. The last three slots are 0, so
    // nothing is appended to the captured 5.
    run(ACTION_ENQUEUE_TRIGGER, {int32_t(target), NONE, 1, 0, 0, 0}, {Variant::integer(5)});
    const TriggerEventPtr queued = takeQueued();
    ASSERT_TRUE(queued);
    EXPECT_TRUE(queued->checkConditions());
    EXPECT_FALSE(queued->propagate()) << "selector -2";
    EXPECT_EQ(queued->variables, std::vector<Variant>{Variant::integer(5)});
    // The target has no name, so the line falls back to "Trigger 2". Just the first line is
    // compared, because takeQueued has run a tick since and that may log too.
    EXPECT_EQ(lines().front(), "2: ACTION Enqueue Trigger: 2: Trigger 2");
}

TEST_F(EnqueueFixture, ATriggerFiredDirectlyCannotEnqueueItselfAgain)
{
    auto* action = new TriggerAction;
    action->setKind(ACTION_ENQUEUE_TRIGGER);
    // The action has to exist before the trigger that lists it, and its target is that trigger's
    // id. The parameters are therefore filled in afterwards, through an edit that is committed
    // before the triggers are loaded.
    const auto actionId = project.addObject(action);
    const auto self = project.addTrigger(4, TRIGGER_STARTUP, {}, {actionId}, 1.0);
    {
        Archive::EditContext context(project.database);
        Archive::edit<TriggerAction>(actionId, project.database)->data.parameters = {int32_t(self), NONE, 0, 0, 0, 0};
        context.commit();
    }
    project.listTriggers();
    manager.loadTriggers();

    // Matched by the Startup event it may enqueue itself once; the direct event that
    // follows is refused.
    manager.raiseStartup();
    manager.tick(false);
    // An empty queue after a single tick shows that the direct event was handled and did not
    // enqueue the trigger once more, which would otherwise go on without end.
    EXPECT_EQ(manager.queuedCount(), 0u);
    const std::vector<std::string> expected = {"2: ACTION Enqueue Trigger: 4: Trigger 4",
                                               "3: ACTION Enqueue Trigger: A trigger cannot enqueue itself"};
    // Loading and firing triggers may log lines of their own, so just the lines written by actions
    // are compared.
    std::vector<std::string> actionLines;
    for (const std::string& line : lines())
        if (line.find("ACTION") != std::string::npos)
            actionLines.push_back(line);
    EXPECT_EQ(actionLines, expected);
}

// --- Level and time readers --------------------------------------------------------------------

TEST(ActionValues, ReadLevel)
{
    struct Row
    {
        const char* checks;
        // 255 is not a percentage here but the sign to read the level from the captured variable,
        // as the rows with variables show.
        uint8_t percent;
        std::vector<Variant> variables;
        bool ok;
        // The level is 16.16 fixed point and the byte is its 0 to 255 form. A stored 50% gives
        // 32768 and 127, as 50 * 255 / 100 is cut from 127.5, whereas a captured half gives 32768
        // and 128. Expected bytes differ by source even at equal levels.
        int32_t level;
        uint8_t byte;
        std::string line;
    };
    const std::vector<Row> rows = {
        {"50 %", 50, {}, true, 32768, 127, ""},
        {"150 % passes unclamped", 150, {}, true, 98304, 126, ""},
        {"a real of 0.5", 255, {Variant::real(0x8000)}, true, 32768, 128, ""},
        {"an integer over its range", 255, {Variant::integer(300, 600)}, true, 32768, 128, ""},
        {"a real above 1 is clamped", 255, {Variant::real(0x20000)}, true, 65536, 255, ""},
        {"no variable", 255, {}, false, 0, 0, "ACTION Dim: Couldn't find level - insufficient captured variables\n"},
        {"a text", 255, {Variant::string("x")}, false, 0, 0,
         "ACTION Dim: Variable type unsuitable for level (Can't convert string to fraction)\n"},
    };
    for (const Row& row : rows) {
        script_test::LogCapture log;
        TriggerEvent event;
        event.variables = row.variables;
        int32_t level = 0;
        uint8_t byte = 0;
        EXPECT_EQ(ActionValues::readLevel(event, row.percent, 0, level, byte, "Dim"), row.ok) << row.checks;
        EXPECT_EQ(level, row.level) << row.checks;
        EXPECT_EQ(byte, row.byte) << row.checks;
        // Compares the raw text with its line feed and without a severity, unlike the lines()
        // helper of the fixture. A row that succeeds expects no line.
        EXPECT_EQ(log.lines.empty() ? std::string() : log.lines[0].text, row.line) << row.checks;
    }
}

TEST(ActionValues, VariableTime)
{
    struct Row
    {
        const char* checks;
        std::vector<Variant> variables;
        bool ok;
        // Times come out in 10 ms units while variables count seconds: integer 3 gives 300, and
        // 0x4000, a quarter second, gives 25.
        int32_t time;
        std::string line;
    };
    const std::vector<Row> rows = {
        {"an integer counts seconds", {Variant::integer(3)}, true, 300, ""},
        {"a real of 1.5 s", {Variant::real(0x18000)}, true, 150, ""},
        {"a real of 0.25 s", {Variant::real(0x4000)}, true, 25, ""},
        {"a negative real", {Variant::real(-65536)}, false, -7,
         "ACTION Dim: Variable type unsuitable for delay time (Value out of range)\n"},
        {"a text", {Variant::string("x")}, false, -7,
         "ACTION Dim: Variable type unsuitable for delay time (Can't convert string to real)\n"},
        {"no variable", {}, false, -7, "ACTION Dim: Couldn't find delay time - insufficient captured variables\n"},
    };
    for (const Row& row : rows) {
        script_test::LogCapture log;
        TriggerEvent event;
        event.variables = row.variables;
        // A value that no reading could produce. It must survive the failing rows, which shows
        // that the reader leaves the caller's time alone when it returns false.
        int32_t time = -7;
        EXPECT_EQ(ActionValues::variableTime(event, time, 0, "delay", "Dim"), row.ok) << row.checks;
        EXPECT_EQ(time, row.time) << row.checks;
        EXPECT_EQ(log.lines.empty() ? std::string() : log.lines[0].text, row.line) << row.checks;
    }
    TriggerEvent event;
    int32_t time = 0;
    // With NO_VARIABLE the stored time is used, so the event needs no captured variables.
    EXPECT_TRUE(ActionValues::readTime(event, 1239, ActionValues::NO_VARIABLE, "fade", "Dim", time));
    EXPECT_EQ(time, 123) << "stored milliseconds cut to 10 ms units";
}

// --- Intensity -------------------------------------------------------------------------------------

TEST_F(PlaybackActionsFixture, IntensityActionsOnGroupsFixturesAndContentTargets)
{
    const auto group = int32_t(addGroup(6, QStringLiteral("Foyer")));
    const auto unnamed = int32_t(addGroup(9, QString()));
    const auto fixture = int32_t(addFixture(12, QStringLiteral("Spot")));
    engine->groups[6] = group;
    engine->fixtures[12] = fixture;
    // A group's fader key holds the group id in the upper 16 bits and 1 in the lower ones.
    const uint32_t groupKey = (uint32_t(group) << 16) | 1;

    // kind, number, var, level %, level var, fade ms, fade var, delay ms, delay var
    run(ACTION_MASTER_INTENSITY, {2, 6, NONE, 50, NONE, 2000, NONE, 0, NONE});
    // Slot 0 says how slot 1 is meant: 0 a fixture number, 2 a group number, 3 a stored group id,
    // 4 a content target. Number 9 is not in the engine's table, so this run works by the id
    // alone.
    run(ACTION_MASTER_INTENSITY, {3, unnamed, NONE, 150, NONE, 0, NONE, 500, NONE});
    // Variable 0 replaces the stored group number 0 with 6, and variable 1 gives the fade: 3
    // seconds, or 300 units.
    run(ACTION_INCREASE_INTENSITY, {2, 0, 0, 150, NONE, 0, 1, 0, NONE}, {Variant::integer(6), Variant::integer(3)});
    // One variable serves two slots. The real 0.5 is a fraction for the level, 32768, and a number
    // of seconds for the delay, 50 units.
    run(ACTION_DECREASE_INTENSITY, {0, 12, NONE, 255, 0, 0, NONE, 0, 0}, {Variant::real(0x8000)});
    // A content target's key is built from three parts: the target in the top byte, the low byte
    // of the selector below it, and 2 in the lower half. Target 1 with selector 0x1234 gives
    // 0x01340002, and target 255 with 0x07 gives 0xff070002.
    run(ACTION_MASTER_INTENSITY, {4, 1, NONE, 100, NONE, 0, NONE, 0, NONE}, {}, 0x1234);
    run(ACTION_MASTER_INTENSITY, {4, 255, NONE, 0, NONE, 0, NONE, 0, NONE}, {}, 0x07);
    const std::vector<std::string> calls = {
        printed("setMasterIntensity 0x%08x @1234 level 32768 fade 200 delay 0", groupKey),
        printed("setMasterIntensity 0x%08x @1234 level 65536 fade 0 delay 50", (uint32_t(unnamed) << 16) | 1),
        printed("increaseIntensity 0x%08x @1234 level 98304 fade 300 delay 0", groupKey),
        "decreaseIntensity 0x00000000 @1234 level 32768 fade 0 delay 50",
        "setMasterIntensity 0x01340002 @1234 level 65536 fade 0 delay 0",
        "setMasterIntensity 0xff070002 @1234 level 0 fade 0 delay 0",
    };
    EXPECT_EQ(engine->calls, calls);
    // The hexadecimal byte shows where the level came from: the stored 50% is logged as 0x7f, the
    // captured half as 0x80. Master changes are logged at severity 4, increases and decreases at
    // 3.
    const std::vector<std::string> expected = {
        "4: ACTION Master Intensity of Foyer to 50% (0x7f)",
        "4: ACTION Master Intensity of Group 9 to 49% (0x7e)",
        "3: ACTION Increase Intensity of Foyer by 49% (0x7e)",
        "3: ACTION Decrease Intensity of Spot by 50% (0x80)",
        "4: ACTION Master Intensity of Secondary to 100% (0xff)",
        "4: ACTION Master Intensity of All Content Targets to 0% (0x00)",
    };
    EXPECT_EQ(lines(), expected);
}

TEST_F(PlaybackActionsFixture, IntensitySelectionAndParameterFailures)
{
    const auto group = int32_t(addGroup(6, QStringLiteral("Foyer")));
    engine->groups[6] = group;
    struct Row
    {
        std::vector<int32_t> parameters;
        std::vector<Variant> variables;
        std::string line; // empty: nothing logged
    };
    // The first rows fail on the target, the next on level, fade and delay. The last four end
    // without a line: target kinds 1 and 5, content target 8 and a stored group id of 4000.
    const std::vector<Row> rows = {
        {{0, 77, NONE, 50, NONE, 0, NONE, 0, NONE}, {},
         "2: ACTION Master Intensity: Captured variable (77) does not correspond to a fixture number"},
        {{2, 77, NONE, 50, NONE, 0, NONE, 0, NONE}, {},
         "2: ACTION Master Intensity: Captured variable (77) does not correspond to a group number"},
        {{2, 6, 1, 50, NONE, 0, NONE, 0, NONE}, {Variant::integer(6)},
         "2: ACTION Master Intensity: Insufficient captured variables to set value"},
        {{2, 6, 0, 50, NONE, 0, NONE, 0, NONE}, {Variant::unknown()},
         "2: ACTION Master Intensity: Variable type unsuitable for target (Can't convert unknown type to integer)"},
        {{2, 6, NONE, 255, NONE, 0, NONE, 0, NONE}, {},
         "2: ACTION Master Intensity: Couldn't find level - insufficient captured variables"},
        {{2, 6, NONE, 50, NONE, 0, 0, 0, NONE}, {Variant::real(-1)},
         "2: ACTION Master Intensity: Variable type unsuitable for fade time (Value out of range)"},
        {{2, 6, NONE, 50, NONE, 0, NONE, 0, 4}, {},
         "2: ACTION Master Intensity: Couldn't find delay time - insufficient captured variables"},
        {{1, 6, NONE, 50, NONE, 0, NONE, 0, NONE}, {}, ""},
        {{5, 6, NONE, 50, NONE, 0, NONE, 0, NONE}, {}, ""},
        {{4, 8, NONE, 50, NONE, 0, NONE, 0, NONE}, {}, ""},
        {{3, 4000, NONE, 50, NONE, 0, NONE, 0, NONE}, {}, ""},
    };
    for (const Row& row : rows) {
        clear();
        run(ACTION_MASTER_INTENSITY, row.parameters, row.variables);
        // Holds for the late failures too: even a missing delay, after target, level and fade were
        // found, must keep the call from being made.
        EXPECT_TRUE(engine->calls.empty()) << row.line;
        EXPECT_EQ(lines(), row.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.line});
    }
}

// --- Colour overrides -------------------------------------------------------------------------------

// Set RGB and Clear RGB parameters by slot.
std::vector<int32_t> rgbParameters(int32_t kind, int32_t number, uint8_t mask, std::map<int, int32_t> changes = {})
{
    // Slots 2 and 3 are the target kind and number, 5 and 6 the fade in milliseconds and its
    // variable, 7 the path. Slots 8 to 10 are red, green and blue with variables in 11 to 13;
    // intensity is in 14 and 15, temperature in 16 and 17, and the channel mask is last.
    std::vector<int32_t> p = {0, NONE, kind, number, NONE, 1500, NONE, 3, 0, 0, 0, NONE, NONE, NONE, 0, NONE, 0, NONE, mask};
    // Changes are applied after the defaults and may replace any slot, the mask included. A slot
    // must lie between 0 and 18, since the index is not checked.
    for (const auto& [slot, value] : changes)
        p[size_t(slot)] = value;
    return p;
}

TEST_F(PlaybackActionsFixture, SetRgb)
{
    const auto group = int32_t(addGroup(6, QStringLiteral("Foyer")));
    const auto fixture = int32_t(addFixture(12, QStringLiteral("Spot")));
    // The first run passes a stored group id and needs no table entry. The second selects the
    // fixture by number 12 and does.
    engine->fixtures[12] = fixture;

    // Green 255 and blue 10 of mask 6 (slots 9 and 10).
    run(ACTION_SET_RGB, rgbParameters(3, group, 6, {{9, 255}, {10, 10}, {8, 99}}));
    // Every channel, red from a real, intensity from a text that fails, temperature missing.
    run(ACTION_SET_RGB,
        rgbParameters(0, 12, 31, {{11, 0}, {15, 1}, {17, 5}, {9, 1}, {10, 128}, {6, 2}}),
        {Variant::real(0x8000), Variant::string("x"), Variant::integer(2)});
    // Stored bytes are scaled so that 255 becomes 65536: 10 gives 2570, 1 gives 257 and 128 gives
    // 32897. Red 99 in the first run lies outside mask 6 and stays -1. In the second, the two
    // channels that fail also become -1, yet the override is still set with the rest.
    const std::vector<std::string> calls = {
        printed("setGroupOverride %d (-1,-1,65536,2570,-1) fade 150 path 3", group),
        printed("setFixtureOverride %d (-1,32768,257,32897,-1) fade 200 path 3", fixture),
    };
    EXPECT_EQ(engine->calls, calls);
    // The summary tells two cases of -1 apart: a dash for a channel outside the mask, and an empty
    // place for one that was asked for but could not be read.
    const std::vector<std::string> expected = {
        "3: ACTION Set RGB set Foyer to (-,-,255,10,-) in 1.50 seconds",
        "2: ACTION Set RGB: Variable type unsuitable for setting intensity level (Can't convert string to fraction)",
        "2: ACTION Set RGB: Couldn't set colour - insufficient captured variables",
        "3: ACTION Set RGB set Spot to (,128,1,128,) in 2.00 seconds",
    };
    EXPECT_EQ(lines(), expected);
}

TEST_F(PlaybackActionsFixture, ColourOverridesTheEngineHoldsNothingOf)
{
    const auto group = int32_t(addGroup(6, QString()));
    const auto fixture = int32_t(addFixture(12, QStringLiteral("Spot 5%")));
    engine->fixtures[12] = fixture;
    // Makes the engine answer that it has nothing to override. The handler must then log that in
    // place of its usual summary.
    engine->overrideResult = 1;
    run(ACTION_SET_RGB, rgbParameters(0, 12, 1));
    run(ACTION_SET_RGB, rgbParameters(3, group, 1));
    run(ACTION_CLEAR_RGB, rgbParameters(0, 12, 0));
    run(ACTION_CLEAR_RGB, rgbParameters(3, group, 0));
    const std::vector<std::string> expected = {
        "2: ACTION Set RGB: No fixtures locally for Spot 5%%",
        "2: ACTION Set RGB: No fixtures locally for Group 6",
        "2: ACTION Clear RGB: No fixtures locally for fixture 12",
        "2: ACTION Clear RGB: No group contents locally for Group 6",
    };
    EXPECT_EQ(lines(), expected);
    // The engine is asked in all four runs; the message depends on its answer and not on a check
    // made beforehand.
    EXPECT_EQ(engine->calls.size(), 4u);
}

TEST_F(PlaybackActionsFixture, ClearRgbAndContentTargets)
{
    const auto group = int32_t(addGroup(6, QStringLiteral("Foyer")));
    engine->groups[6] = group;
    run(ACTION_CLEAR_RGB, rgbParameters(2, 6, 0, {{5, 500}}));
    // Names variable 0 for the fade but captures none, so the stored 1500 ms is not used as a
    // fallback and nothing is cleared. The next run fails the same way on a text.
    run(ACTION_CLEAR_RGB, rgbParameters(2, 6, 0, {{6, 0}}));
    run(ACTION_CLEAR_RGB, rgbParameters(2, 6, 0, {{6, 0}}), {Variant::string("x")});
    // Content targets are selected but neither action does anything with them.
    run(ACTION_CLEAR_RGB, rgbParameters(4, 0, 0));
    run(ACTION_SET_RGB, rgbParameters(4, 255, 31));
    // One call for five runs. The 500 ms fade of the first arrives as 50 units.
    const std::vector<std::string> calls = {
        printed("clearGroupOverride %d fade 50", group),
    };
    EXPECT_EQ(engine->calls, calls);
    const std::vector<std::string> expected = {
        "3: ACTION Clear RGB cleared Foyer in 0.50 seconds",
        "2: ACTION Clear RGB: Couldn't find fade time - insufficient captured variables",
        "2: ACTION Clear RGB: Variable type unsuitable for fade time (Can't convert string to real)",
    };
    EXPECT_EQ(lines(), expected);
}

// --- Through the playback engine ----------------------------------------------------------------

TEST(PlaybackActionsInstall, TheProcessWideManagerHasEveryHandler)
{
    // The test installs nothing itself: the process-wide manager must come with these handlers
    // already in place.
    for (int32_t kind : {0, 1, 2, 3, 4, 5, 8, 9, 10, 13, 14, 15, 16, 17, 41, 42, 43})
        EXPECT_TRUE(TriggerManager::instance().hasActionHandler(kind)) << kind;
}

// Without an engine of their own the actions drive the process-wide playback engine.
TEST(PlaybackActionsThroughTheEngine, StartTimelineAndMasterIntensity)
{
    PlaybackEngine& engine = PlaybackEngine::instance();
    // The engine is shared by the whole process, so it is stopped, detached from any trigger
    // manager and emptied both before and after the test. The final call runs while the project
    // still exists.
    const auto stopped = [&engine] {
        engine.stop();
        engine.setTriggerManager(nullptr);
        engine.unloadProject();
    };
    stopped();
    TriggerProject project;
    // The engine's collection takes over the timeline and hands back a plain pointer, which the
    // test keeps to read the recorded calls. It has to be read before the project is unloaded.
    auto* timeline = static_cast<engine_test::RecordingTimeline*>(
        engine.timelines().insert(3, std::make_unique<engine_test::RecordingTimeline>()));
    auto* group = new Group;
    group->userId = UserObjectId(1, QStringLiteral("Hall"));
    const auto groupId = int32_t(project.addObject(group));

    TriggerManager manager;
    // No engine is passed, so the handlers of this local manager fall back to the process-wide
    // playback engine.
    installPlaybackActions(manager);
    auto* start = new TriggerAction;
    start->setKind(ACTION_START_TIMELINE);
    // The stored id is the index 3 at which the recording timeline was inserted above.
    start->data.parameters = {3, NONE};
    auto* master = new TriggerAction;
    master->setKind(ACTION_MASTER_INTENSITY);
    master->data.parameters = {3, groupId, NONE, 50, NONE, 0, NONE, 0, NONE};
    const auto trigger = project.addTrigger(1, TRIGGER_STARTUP, {}, {project.addObject(start), project.addObject(master)});
    TriggerEvent event;
    event.initialise();
    event.type = TRIGGER_STARTUP;
    event.time = 0;
    manager.runAction(*Archive::get<Trigger>(trigger), event, false);
    // Moves the engine on by one step before the results are read. The timeline's first call must
    // still carry the event's time 0 and not the time of this step.
    engine.advance(1);

    ASSERT_FALSE(timeline->calls.empty());
    EXPECT_EQ(timeline->calls.front().what, "start");
    EXPECT_EQ(timeline->calls.front().time, 0);
    // The master is read back as a percentage, so the stored 50 returns as 50 after its passage
    // through the fixed-point level.
    EXPECT_EQ(PlaybackAPI::getIntensityMaster(GroupFaderKeys::forGroup(uint32_t(groupId))), 50);
    stopped();
}

} // namespace playback_actions_test
