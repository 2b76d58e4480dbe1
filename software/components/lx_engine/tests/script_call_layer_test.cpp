/*
 * Checks the functions scripts call to raise triggers, read inputs and list scenes or timelines,
 * including what they log and how many values they return. A fake queue, installed through a
 * global setter, records raised triggers so that a test can compare index, flags and variables
 * with the Lua call. The listing tests use a scratch project database instead, which must be
 * filled and committed before the scripts query it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "script/script_api/script_api_registration.h"
#include "script/script_api/script_call_layer.h"
#include "script/script_api/script_libraries.h"
#include "script/script_api/script_trigger_queue.h"
#include "script_test_support.h"
#include "scratch_project_database.h"

using namespace ScriptApi;
using script_test::LogCapture;
using script_test::ScriptState;

namespace {

// Triggers 3 and 7 exist, at indices 30 and 70.
class FakeTriggerQueue : public ScriptTriggerQueue
{
public:
    // One recorded raise. withVariables tells which of the two raise methods was called, which an
    // empty variables list alone would not show.
    struct Event
    {
        int32_t index;
        bool withVariables;
        std::vector<Variant> variables;
        bool queued;
        bool broadcast;
    };

    // The index is ten times the number, so code that passed the number on without looking it up
    // would be noticed: 7 gives 70, and an unknown 99 gives -1.
    int32_t triggerIndexFromNumber(int32_t number) override
    {
        return number == 3 || number == 7 ? number * 10 : -1;
    }
    void raiseScriptEvent(int32_t index, bool queued, bool broadcast) override
    {
        events.push_back({index, false, {}, queued, broadcast});
    }
    void raiseScriptEventWithVariables(int32_t index, std::vector<Variant> variables, bool queued,
                                       bool broadcast) override
    {
        events.push_back({index, true, std::move(variables), queued, broadcast});
    }

    std::vector<Event> events;
};

class ScriptCallLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        openLibraries(state.L);
        registerFunctions(state.L, latestVersion(), nullptr);
        // The setter keeps a pointer to this fixture's member, so TearDown has to clear it before
        // the fixture is destroyed.
        setScriptTriggerQueue(&queue);
    }
    void TearDown() override { setScriptTriggerQueue(nullptr); }
    std::string run(const std::string& code) { return state.run(code); }

    ScriptState state;
    FakeTriggerQueue queue;
};

TEST_F(ScriptCallLayerTest, EnqueueTriggerTakesTheNumberAsAFloatCutTowardZero)
{
    struct Row
    {
        const char* call;
        int32_t index;  // -1: nothing raised
        const char* log;  // null: nothing logged
    };
    // The number may be text with spaces round it, and its fraction is dropped, so 7.9 raises
    // trigger 7 at index 70. Something that is no number is logged with its text, or with its type
    // when it has none. A proper number without a trigger, such as 99 or -7, is passed over
    // silently.
    const Row rows[] = {
        {"enqueue_trigger('7')", 70, "Script API: Enqueue trigger 7\n"},
        {"enqueue_trigger(7.9)", 70, "Script API: Enqueue trigger 7\n"},
        {"enqueue_trigger(' 3 ')", 30, "Script API: Enqueue trigger 3\n"},
        {"enqueue_trigger('x')", -1, "Script API: Invalid trigger number passed to enqueue trigger [x].\n"},
        {"enqueue_trigger()", -1, "Script API: Invalid trigger number passed to enqueue trigger [no value].\n"},
        {"enqueue_trigger({})", -1, "Script API: Invalid trigger number passed to enqueue trigger [table].\n"},
        {"enqueue_trigger(99)", -1, nullptr},
        {"enqueue_trigger(-7)", -1, nullptr},
    };
    for (const Row& row : rows) {
        // The queue lives as long as the test, so events of the previous row must go first; the
        // log capture is new in each pass.
        queue.events.clear();
        LogCapture log;
        // The added return hands on whatever the call returns, so an empty stack afterwards proves
        // that it returned nothing.
        ASSERT_EQ(run(std::string("return ") + row.call), "") << row.call;
        EXPECT_EQ(lua_gettop(state.L), 0) << row.call << " returned a value";
        if (row.index < 0) {
            EXPECT_TRUE(queue.events.empty()) << row.call;
        } else {
            ASSERT_EQ(queue.events.size(), 1u) << row.call;
            EXPECT_EQ(queue.events[0].index, row.index) << row.call;
            EXPECT_FALSE(queue.events[0].withVariables) << row.call;
        }
        if (!row.log) {
            EXPECT_TRUE(log.lines.empty()) << row.call;
        } else {
            ASSERT_EQ(log.lines.size(), 1u) << row.call;
            EXPECT_EQ(log.lines[0].text, row.log) << row.call;
            EXPECT_EQ(log.lines[0].level, LogCapture::scriptLevel(2)) << row.call;
        }
    }
}

TEST_F(ScriptCallLayerTest, FurtherArgumentsBecomeTheTriggersVariables)
{
    LogCapture log;
    // The trailing nil counts as an argument, so there are three variables and not two.
    ASSERT_EQ(run("enqueue_trigger(3, 1, 'a', nil)"), "");
    ASSERT_EQ(queue.events.size(), 1u);
    const FakeTriggerQueue::Event& event = queue.events[0];
    EXPECT_TRUE(event.withVariables);
    EXPECT_EQ(event.index, 30);
    ASSERT_EQ(event.variables.size(), 3u);
    EXPECT_EQ(event.variables[0], Variant::integer(1, 255));
    EXPECT_EQ(event.variables[1], Variant::string("a"));
    EXPECT_EQ(event.variables[2], Variant());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text, "Script API: Enqueue trigger 3 with 3 variables\n");
}

TEST_F(ScriptCallLayerTest, EachEnqueueFormCarriesItsFlags)
{
    struct Row
    {
        const char* function;
        bool queued;
        bool broadcast;
    };
    const Row rows[] = {
        {"enqueue_trigger", true, true},
        {"enqueue_local_trigger", true, false},
        {"force_trigger", false, true},
        {"force_local_trigger", false, false},
    };
    for (const Row& row : rows) {
        // Run with and without an extra argument, so that the flags are checked on both raise
        // methods of the queue.
        for (const char* extra : {"", ", 1"}) {
            queue.events.clear();
            ASSERT_EQ(run(std::string(row.function) + "(7" + extra + ")"), "") << row.function;
            ASSERT_EQ(queue.events.size(), 1u) << row.function;
            EXPECT_EQ(queue.events[0].queued, row.queued) << row.function << extra;
            EXPECT_EQ(queue.events[0].broadcast, row.broadcast) << row.function << extra;
        }
    }
}

TEST_F(ScriptCallLayerTest, WithoutATriggerManagerNoTriggerExists)
{
    // Trigger 7 exists in the fake queue, but with no queue installed the call must neither raise
    // nor log, just as for an unknown number.
    setScriptTriggerQueue(nullptr);
    LogCapture log;
    ASSERT_EQ(run("enqueue_trigger(7, 1)"), "");
    EXPECT_TRUE(queue.events.empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ScriptCallLayerTest, GetInputLogsANonNumberAndReturnsNothing)
{
    LogCapture log;
    // select('#') counts results, which tells no value from a single nil. Both calls return none,
    // but only 'x' is logged.
    ASSERT_EQ(run("return select('#', get_input(1)), select('#', get_input('x'))"), "");
    EXPECT_EQ(lua_tointeger(state.L, 1), 0);
    EXPECT_EQ(lua_tointeger(state.L, 2), 0);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text, "Script API: Invalid data requested from input [x].\n");
}

TEST_F(ScriptCallLayerTest, HardwareReadingsAndControllersAnswerFixedValues)
{
    // Here nil is a real result: the count of 1 sets get_temperature apart from get_input, which
    // returns no value at all.
    ASSERT_EQ(run("return get_temperature(), get_fan_speed(1), is_controller_online(2), select('#', get_temperature())"),
              "");
    EXPECT_TRUE(lua_isnil(state.L, 1));
    EXPECT_TRUE(lua_isnil(state.L, 2));
    EXPECT_TRUE(lua_isboolean(state.L, 3) && !lua_toboolean(state.L, 3));
    EXPECT_EQ(lua_tointeger(state.L, 4), 1);
    // These are script errors, not log lines: the text of the failed integer conversion follows
    // the prefix, and a missing argument counts as an unknown type.
    EXPECT_EQ(run("is_controller_online('abc')"), "Script API: Can't convert string to integer");
    EXPECT_EQ(run("is_controller_online()"), "Script API: Can't convert unknown type to integer");
}

TEST(ScriptDmxInputTest, AnswerDependsOnTheApiVersion)
{
    // 3 and 4 lie on either side of the change from integer 0 to nil. A new state is needed for
    // each version, because the version is given when the functions are registered.
    for (unsigned short version : {1, 3, 4, 12}) {
        ScriptState state;
        openLibraries(state.L);
        registerFunctions(state.L, version, nullptr);
        ASSERT_EQ(state.run("return get_dmx_input(1), select('#', get_dmx_input(1))"), "") << version;
        if (version <= 3) {
            EXPECT_TRUE(lua_isinteger(state.L, 1) && lua_tointeger(state.L, 1) == 0) << version;
        } else {
            EXPECT_TRUE(lua_isnil(state.L, 1)) << version;
        }
        EXPECT_EQ(lua_tointeger(state.L, 2), 1) << version;
    }
}

TEST(ScriptAdapterTextTest, AddressesAreDottedMostSignificantByteFirst)
{
    // The bytes C0, A8, 01 and 02 are 192, 168, 1 and 2, written from the high end.
    EXPECT_EQ(dottedAddress(0xC0A80102u), QStringLiteral("192.168.1.2"));
    EXPECT_EQ(dottedAddress(0), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(dottedAddress(0xFFFFFFFFu), QStringLiteral("255.255.255.255"));
    // The adapter table has no entry at index -1 on this machine.
    EXPECT_EQ(adapterAddressText(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(adapterBroadcastText(), QStringLiteral("0.0.0.0"));
}

} // namespace

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "programming/playback_group.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"

namespace {

// Playback groups 1 "Lobby" and 3 (unnamed); scenes 11 (Lobby), 12 (none), 13 (group 3),
// 14 (a group id that does not exist), 15 (Lobby); timelines 21 (group 3) and 22 (none).
class ScriptListingTest : public ::testing::Test
{
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        // Opened before the first object is created and committed after the last, so the whole
        // project is made in one edit.
        Archive::EditContext context(m_scratch.id());
        auto lobby = Archive::create<::PlaybackGroup>(m_scratch.id());
        lobby->id = UserObjectId(1, QStringLiteral("Lobby"));
        auto unnamed = Archive::create<::PlaybackGroup>(m_scratch.id());
        // With no name of its own, this group is found by scripts as 'Group 3'.
        unnamed->id = UserObjectId(3, QString());
        // Scenes and timelines store the group's object id, whereas scripts filter by its user
        // number or name, so the two must not be mixed up.
        const int32_t lobbyId = static_cast<int32_t>(lobby->objectId());
        const int32_t unnamedId = static_cast<int32_t>(unnamed->objectId());
        const std::pair<int32_t, int32_t> scenes[] = {{11, lobbyId}, {12, -1}, {13, unnamedId}, {14, 999}, {15, lobbyId}};
        for (const auto& [number, group] : scenes) {
            auto scene = Archive::create<::StaticScene>(m_scratch.id());
            scene->userId = UserObjectId(number, QString());
            scene->playbackGroupId = group;
        }
        // The timeline's group id is unsigned, so no group is written as 0xFFFFFFFF, the same bits
        // as the -1 used for scenes.
        const std::pair<int32_t, uint32_t> timelines[] = {{21, static_cast<uint32_t>(unnamedId)}, {22, 0xFFFFFFFFu}};
        for (const auto& [number, group] : timelines) {
            auto timeline = Archive::create<::Timeline>(m_scratch.id());
            timeline->id = UserObjectId(number, QString());
            timeline->playbackGroupId = group;
        }
        context.commit();

        openLibraries(state.L);
        registerFunctions(state.L, latestVersion(), nullptr);
    }

    // The list a call returns, as "11,12,...".
    std::string list(const std::string& call)
    {
        EXPECT_EQ(state.run("return table.concat(" + call + ", ',')"), "") << call;
        return lua_tostring(state.L, 1) ? lua_tostring(state.L, 1) : "<none>";
    }

    ScriptState state;
};

TEST_F(ScriptListingTest, ListsFilterByPlaybackGroupNameOrNumber)
{
    struct Row
    {
        const char* call;
        const char* expected;
    };
    // nil and a table mean no filter, so scenes without a valid group are listed too. Names match
    // by case, and 1.9 is cut to 1, the Lobby. 0 is a filter that matches no group; it does not
    // select the ungrouped scenes 12 and 14.
    const Row rows[] = {
        {"get_scenes()", "11,12,13,14,15"},
        {"get_scenes(nil)", "11,12,13,14,15"},
        {"get_scenes({})", "11,12,13,14,15"},
        {"get_scenes('Lobby')", "11,15"},
        {"get_scenes('lobby')", ""},
        {"get_scenes('Group 3')", "13"},
        {"get_scenes(3)", "13"},
        {"get_scenes(1.9)", "11,15"},
        {"get_scenes(0)", ""},
        {"get_timelines()", "21,22"},
        {"get_timelines(3)", "21"},
        {"get_timelines('Group 3')", "21"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(list(row.call), row.expected) << row.call;
}

} // namespace
