#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "script/script_api/script_api_registration.h"
#include "script/script_api/script_call_layer.h"
#include "script/script_api/script_libraries.h"
#include "script/script_api/script_trigger_queue.h"
#include "script_test_support.h"

using namespace ScriptApi;
using script_test::LogCapture;
using script_test::ScriptState;

namespace {

// Triggers 3 and 7 exist, at indices 30 and 70.
class FakeTriggerQueue : public ScriptTriggerQueue
{
public:
    struct Event
    {
        int32_t index;
        bool withVariables;
        std::vector<Variant> variables;
        bool queued;
        bool broadcast;
    };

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
        queue.events.clear();
        LogCapture log;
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
    setScriptTriggerQueue(nullptr);
    LogCapture log;
    ASSERT_EQ(run("enqueue_trigger(7, 1)"), "");
    EXPECT_TRUE(queue.events.empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ScriptCallLayerTest, GetInputLogsANonNumberAndReturnsNothing)
{
    LogCapture log;
    ASSERT_EQ(run("return select('#', get_input(1)), select('#', get_input('x'))"), "");
    EXPECT_EQ(lua_tointeger(state.L, 1), 0);
    EXPECT_EQ(lua_tointeger(state.L, 2), 0);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text, "Script API: Invalid data requested from input [x].\n");
}

TEST_F(ScriptCallLayerTest, HardwareReadingsAndControllersAnswerFixedValues)
{
    ASSERT_EQ(run("return get_temperature(), get_fan_speed(1), is_controller_online(2), select('#', get_temperature())"),
              "");
    EXPECT_TRUE(lua_isnil(state.L, 1));
    EXPECT_TRUE(lua_isnil(state.L, 2));
    EXPECT_TRUE(lua_isboolean(state.L, 3) && !lua_toboolean(state.L, 3));
    EXPECT_EQ(lua_tointeger(state.L, 4), 1);
    EXPECT_EQ(run("is_controller_online('abc')"), "Script API: Can't convert string to integer");
    EXPECT_EQ(run("is_controller_online()"), "Script API: Can't convert unknown type to integer");
}

TEST(ScriptDmxInputTest, AnswerDependsOnTheApiVersion)
{
    for (unsigned short version : {1, 3, 4, 12}) {
        ScriptState state;
        openLibraries(state.L);
        registerFunctions(state.L, version, nullptr);
        ASSERT_EQ(state.run("return get_dmx_input(1), select('#', get_dmx_input(1))"), "") << version;
        if (version <= 3)
            EXPECT_TRUE(lua_isinteger(state.L, 1) && lua_tointeger(state.L, 1) == 0) << version;
        else
            EXPECT_TRUE(lua_isnil(state.L, 1)) << version;
        EXPECT_EQ(lua_tointeger(state.L, 2), 1) << version;
    }
}

TEST(ScriptAdapterTextTest, AddressesAreDottedMostSignificantByteFirst)
{
    EXPECT_EQ(dottedAddress(0xC0A80102u), QStringLiteral("192.168.1.2"));
    EXPECT_EQ(dottedAddress(0), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(dottedAddress(0xFFFFFFFFu), QStringLiteral("255.255.255.255"));
    // The adapter table has no entry at index -1 on this machine.
    EXPECT_EQ(adapterAddressText(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(adapterBroadcastText(), QStringLiteral("0.0.0.0"));
}

} // namespace
