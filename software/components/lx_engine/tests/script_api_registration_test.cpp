/*
 * Registers the script functions and constants in a Lua state and checks through small scripts
 * which names each interface version offers and with what values. The fixture puts versions 1 to
 * 12 side by side in tables of their own, while the last test registers the latest version as
 * globals. A script's error text comes back from run(), empty on success, and its results are then
 * read from the Lua stack starting at index 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/script_api/script_api_registration.h"
#include "script/script_api/script_libraries.h"
#include "script_test_support.h"

using namespace ScriptApi;
using script_test::ScriptState;

namespace {

// A state holding every version in its own table, as the IO-module runtime builds it.
class ScriptApiTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The libraries are opened before any registration, as in the globals test below.
        openLibraries(state.L);
        for (int v = 1; v <= 12; ++v)
            registerFunctions(state.L, static_cast<unsigned short>(v), ("controllerV" + std::to_string(v)).c_str());
    }
    // The type of name in the table of version v ("nil" when absent).
    std::string typeIn(int version, const std::string& name)
    {
        // The name is pasted into the script, so a dotted path such as time.get_moonrise works
        // too, provided its parent exists in that version; otherwise indexing nil is an error and
        // the expectation fails.
        EXPECT_EQ(state.run("return type(controllerV" + std::to_string(version) + "." + name + ")"), "");
        // Copied into a string on return, since Lua's pointer is good only while the value stays
        // on the stack.
        return lua_tostring(state.L, 1);
    }

    ScriptState state;
};

TEST_F(ScriptApiTablesTest, NamesFollowTheirVersionRanges)
{
    // Both ends are inclusive: 4 to 4 means version 4 alone. A first above the last, as in 13 to
    // 0, matches no version, so the name must be absent from every table.
    struct Row
    {
        const char* name;
        int first;
        int last;
    };
    const Row rows[] = {
        {"OVERLAY_1", 1, 2},        {"OVERLAY_2", 1, 2},         {"OVERLAY_3", 2, 2},     {"OVERLAY_4", 2, 2},
        {"SNAP", 2, 12},            {"PAN_LEFT", 2, 12},         {"PAN_RIGHT", 2, 12},    {"TARGET_3", 3, 12},
        {"TARGET_8", 3, 12},        {"WYK", 4, 4},               {"WYK_DMX", 4, 12},      {"ANALOG", 7, 12},
        {"HASH_SHA256", 7, 12},     {"STATUS_ALL", 12, 12},      {"PROTOCOL_DALI", 12, 12}, {"LOG_DEBUG", 1, 12},
        {"KUVG4", 9, 12},           {"SDW8", 10, 12},            {"KUV84", 1, 12},
        {"get_temperature", 1, 12}, {"get_dmx_input", 1, 12},    {"log", 1, 12},          {"enqueue_trigger", 1, 12},
        {"get_log_level", 4, 12},   {"force_trigger", 4, 12},    {"format_raw_data", 4, 12},
        {"enqueue_local_trigger", 5, 12}, {"force_local_trigger", 5, 12}, {"hash_string", 7, 12},
        {"hash_table", 7, 12},        {"get_scenes", 10, 12},      {"get_timelines", 10, 12},
        {"Variant", 1, 12},           {"DateTime", 1, 12},         {"time", 1, 12},         {"DeviceId", 12, 12},
        {"time.get_moonrise", 1, 12}, {"time.gmt_offset", 1, 12},  {"DateTime.new", 1, 12},
        // Only the globals of the trigger scripts have it.
        {"get_trigger_variable", 13, 0},
    };
    for (const Row& row : rows) {
        // Every version is tried, not only the ends of the range, so a name that appears too early
        // or lingers too long is reported with its version.
        for (int v = 1; v <= 12; ++v) {
            const bool expected = v >= row.first && v <= row.last;
            EXPECT_EQ(typeIn(v, row.name) != "nil", expected) << row.name << " in version " << v;
        }
    }
}

TEST_F(ScriptApiTablesTest, ConstantsOfATableAreReadOnly)
{
    // The assignment has to raise an error, and the error must name the constant.
    EXPECT_NE(state.run("controllerV7.HASH_SHA256 = 9").find("'HASH_SHA256' is read-only"), std::string::npos);
    // Each constant is taken from a version that has it; WYK exists in version 4 only.
    ASSERT_EQ(state.run("return controllerV7.HASH_SHA256, controllerV12.WYK10, controllerV4.WYK"), "");
    EXPECT_EQ(lua_tointeger(state.L, 1), 4);
    EXPECT_EQ(lua_tointeger(state.L, 2), 110);
    EXPECT_EQ(lua_tointeger(state.L, 3), 128);
}

TEST_F(ScriptApiTablesTest, RegisteringATableAgainReusesIt)
{
    // A second reference to the table is kept in a global. Lua compares tables by identity, so the
    // equality below fails if registration put a new table in its place.
    ASSERT_EQ(state.run("first = controllerV12"), "");
    registerFunctions(state.L, 12, "controllerV12");
    ASSERT_EQ(state.run("return first == controllerV12, controllerV12.LOG_DEBUG, type(controllerV12.log)"), "");
    EXPECT_TRUE(lua_toboolean(state.L, 1));
    EXPECT_EQ(lua_tointeger(state.L, 2), 5);
    EXPECT_STREQ(lua_tostring(state.L, 3), "function");
}

// Values of a class carry the members of its latest registration, whichever table made
// them; each table has its own class table and constructor.
TEST_F(ScriptApiTablesTest, ValueClassesWorkThroughEveryTable)
{
    // Adds values made by the constructors of versions 1 and 12; 5 + 2 = 7 shows that they work
    // together although the constructors themselves differ from table to table.
    ASSERT_EQ(state.run("local v = controllerV1.Variant(5, 255) + controllerV12.Variant(2, 255)\n"
                        "local d = controllerV3.DateTime.new(2024, 3, 5)\n"
                        "return v, controllerV3.Variant ~= controllerV4.Variant, d.year, controllerV2.time.get_current_time()"),
              "");
    EXPECT_EQ(lua_tointeger(state.L, 1), 7);
    EXPECT_TRUE(lua_toboolean(state.L, 2));
    EXPECT_EQ(lua_tointeger(state.L, 3), 2024);
    EXPECT_EQ(lua_type(state.L, 4), LUA_TUSERDATA);
}

TEST(ScriptApiGlobalsTest, GlobalsModeSetsPlainIntegersAScriptMayReplace)
{
    ScriptState state;
    openLibraries(state.L);
    // A null table name selects the globals mode.
    registerFunctions(state.L, latestVersion(), nullptr);
    EXPECT_EQ(latestVersion(), 12);
    // The same assignment that fails on a version table succeeds here: the old value 4 is read
    // first, then the new 9. math.type tells an integer from a float, which type() would not.
    ASSERT_EQ(state.run("local before = HASH_SHA256; HASH_SHA256 = 9; return before, HASH_SHA256, math.type(LOG_DEBUG)"),
              "");
    EXPECT_EQ(lua_tointeger(state.L, 1), 4);
    EXPECT_EQ(lua_tointeger(state.L, 2), 9);
    EXPECT_STREQ(lua_tostring(state.L, 3), "integer");
    ASSERT_EQ(state.run("return type(get_trigger_variable), type(Variant), type(DeviceId), type(time.get_sunrise)"), "");
    EXPECT_STREQ(lua_tostring(state.L, 1), "function");
    EXPECT_STREQ(lua_tostring(state.L, 2), "table");
    EXPECT_STREQ(lua_tostring(state.L, 3), "table");
    EXPECT_STREQ(lua_tostring(state.L, 4), "function");
    // Reading an undefined global gives nil without an error. No version table was made in this
    // mode, and OVERLAY_1 ended with version 2, so both are nil.
    ASSERT_EQ(state.run("return controllerV12, OVERLAY_1, TARGET_3, STATUS_ONLINE, BELOW_NORMAL_PRIORITY"), "");
    EXPECT_TRUE(lua_isnil(state.L, 1));
    EXPECT_TRUE(lua_isnil(state.L, 2));
    EXPECT_EQ(lua_tointeger(state.L, 3), 2);
    EXPECT_EQ(lua_tointeger(state.L, 4), 4);
    EXPECT_EQ(lua_tointeger(state.L, 5), -5);
}

} // namespace
