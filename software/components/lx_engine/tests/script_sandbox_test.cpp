#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "script/binding/lua_binding.h"
#include "script/script_api/script_api_registration.h"
#include "script/script_api/script_libraries.h"
#include "script/script_sandbox.h"
#include "lua_controller_test_support.h"
#include "script_deadline_escapes.h"
#include "script_test_support.h"

using namespace ScriptApi;
using script_test::ScriptState;

namespace {

// One escape attempt: what a script tries and the error it must meet (null: the script
// answers true because what it tried was not there).
struct EscapeRow
{
    const char* name;
    const char* code;
    const char* error;
};

// The attempts every place that runs scripts must turn away.
const EscapeRow kCommonEscapes[] = {
    {"io.lines opens no file", "return io.lines('/etc/hostname') == nil", nullptr},
    {"io.output opens no file", "return io.output('/tmp/ferrix_escape') == nil", nullptr},
    {"package.loadlib", "package.loadlib('libc.so.6', 'system')", "global 'package'"},
    {"require", "require('os')", "global 'require'"},
    {"dofile", "dofile('/etc/hostname')", "global 'dofile'"},
    {"loadfile", "loadfile('/etc/hostname')", "global 'loadfile'"},
    {"string.dump", "return string.dump(print)", "field 'dump'"},
    {"load of bytecode",
     "local f, e = load('\\27LuaS\\0\\25\\147\\r\\n\\26\\n'); return f == nil and e:find('binary') ~= nil", nullptr},
    {"endless loop", "while true do end", "running longer than 100 ms"},
    {"endless loop that catches its error", "while true do pcall(function() while true do end end) end",
     "running longer than 100 ms"},
    {"string that grows without bound", "local s = 'x' while true do s = s .. s end", "not enough memory"},
    // The API's classes: their metatables stay hidden and locked, their class tables and
    // namespaces read-only.
    {"Variant's metatable", "return getmetatable(Variant(5, 255)) == false and getmetatable(Variant) == false", nullptr},
    {"Variant's constructor replaced", "Variant.new = print", "read-only"},
    {"Variant's member replaced", "local v = Variant(5, 255) v.is_integer = print", "No writable member 'is_integer'"},
    {"DateTime's metatable", "return getmetatable(time.get_current_time()) == false", nullptr},
    {"DateTime.new replaced", "DateTime.new = function() end", "read-only"},
    {"DeviceId's class table", "DeviceId.__index = print", "read-only"},
    {"time namespace", "time.get_sunrise = nil", "read-only"},
};

// The common attempts followed by those of one runner.
std::vector<EscapeRow> escapeRows(std::initializer_list<EscapeRow> own)
{
    std::vector<EscapeRow> rows(std::begin(kCommonEscapes), std::end(kCommonEscapes));
    rows.insert(rows.end(), own);
    return rows;
}

// A state as the trigger-script runner prepares it, with a small cap so that a runaway
// allocation is met quickly.
class ScriptSandboxTest : public ::testing::Test
{
protected:
    ScriptSandboxTest() : state(4u * 1024u * 1024u)
    {
        openLibraries(state.L);
        registerFunctions(state.L, latestVersion(), nullptr);
    }

    // Runs code in a fresh environment of its own; "" or the error text.
    std::string runInEnvironment(const std::string& code, int env = 0,
                                 std::chrono::milliseconds budget = script_test::ampleRunBudget)
    {
        lua_State* L = state.L;
        lua_settop(L, env);
        if (env == 0) {
            pushScriptEnvironment(L);
            env = 1;
        }
        if (loadTextChunk(L, code.data(), code.size(), "escape") != LUA_OK)
            return lua_tostring(L, -1);
        setChunkEnvironment(L, env);
        setRunDeadline(L, budget);
        const int status = lua_pcall(L, 0, 1, 0);
        clearRunDeadline(L);
        if (status != LUA_OK)
            return lua_tostring(L, -1) ? lua_tostring(L, -1) : "error without text";
        return lua_toboolean(L, -1) ? "" : "script answered false";
    }

    ScriptState state;
};

// Every attempt either raises an error that names why or answers true because the thing
// it tried was not there; the state keeps working afterwards.
TEST_F(ScriptSandboxTest, EscapeAttemptsFailCleanly)
{
    const std::vector<EscapeRow> rows = escapeRows({
        {"io.open opens no file", "return io.open('/etc/hostname', 'r') == nil", nullptr},
        {"io.popen is gone", "return io.popen == nil", nullptr},
        {"load with binary mode only", "local f, e = load('return 1', 'x', 'b'); return f == nil", nullptr},
        {"os.execute", "os.execute('true')", "global 'os'"},
        {"debug library", "debug.getregistry()", "global 'debug'"},
        {"string metatable", "return getmetatable('') == 'string'", nullptr},
        {"table that grows without bound", "local t = {} local i = 1 while true do t[i] = i i = i + 1 end",
         "not enough memory"},
        // Backtracking inside one call of the matcher.
        {"string.find of an exponential pattern", "return string.find(('a'):rep(22), ('a*'):rep(22) .. 'b')",
         "running longer than 100 ms"},
        {"match as a method", "return ('a'):rep(23):match(('a-'):rep(23) .. 'b')",
         "running longer than 100 ms"},
        {"gmatch loop", "for x in string.gmatch(('a'):rep(24), ('a?'):rep(24) .. ('a'):rep(24) .. 'b') do end",
         "running longer than 100 ms"},
        {"gsub as a method", "return (('x'):rep(25)):gsub(('x*'):rep(25) .. 'y', '')",
         "running longer than 100 ms"},
        {"find from a start position", "local s = ('a'):rep(40) return s:find(('.*'):rep(20) .. 'b', 15)",
         "running longer than 100 ms"},
        {"pattern function taken from the string metatable's index", "return ('').gsub(('x'):rep(27), ('x-'):rep(27) .. 'y', '')",
         "running longer than 100 ms"},
    });
    for (const EscapeRow& row : rows) {
        const std::string result = runInEnvironment(row.code, 0, script_test::runBudgetFor(row.error));
        if (row.error) {
            EXPECT_NE(result.find(row.error), std::string::npos) << row.name << ": " << result;
        } else {
            EXPECT_EQ(result, "") << row.name;
        }
        EXPECT_EQ(runInEnvironment("return 1 + 1 == 2"), "") << "after " << row.name;
    }
}

// What real scripts do with patterns still gives the string library's results, also on
// subjects of 10 KB, and plain finds are never refused.
TEST_F(ScriptSandboxTest, OrdinaryPatternsKeepTheirResults)
{
    struct Row
    {
        const char* name;
        const char* code;  // answers true
    };
    const Row rows[] = {
        {"split on a separator",
         "local t = {} for p in ('a,b,,c'):gmatch('[^,]+') do t[#t + 1] = p end "
         "return #t == 3 and t[1] == 'a' and t[2] == 'b' and t[3] == 'c'"},
        {"trim", "return ('  hi there \t'):match('^%s*(.-)%s*$') == 'hi there'"},
        {"digits through gsub with a function",
         "local s, n = ('id=42;x=7'):gsub('%d+', function(d) return tonumber(d) * 2 end) return s == 'id=84;x=14' and n == 2"},
        {"captures and anchors",
         "local k, v = ('key = value'):match('^(%w+)%s*=%s*(%w+)$') return k == 'key' and v == 'value' "
         "and ('key = value'):match('^(%w+)$') == nil"},
        {"position captures", "local a, b, c, d = ('hello'):find('()ll()') return a == 3 and b == 4 and c == 3 and d == 5"},
        {"anchored gsub replaces once", "local s, n = ('aaa'):gsub('^a', 'b') return s == 'baa' and n == 1"},
        {"balance and frontier",
         "local s, n = ('THE (quick) fox'):gsub('%f[%a]%a+', 'W') "
         "return ('f(a(b)c) d'):match('%b()') == '(a(b)c)' and s == 'W (W) W' and n == 3"},
        {"sets, ranges and optional items",
         "return ('x-12.5e3'):match('^[+-]?[%d.]+e?%d*', 3) == '12.5e3' and ('a]b'):find('[]]') == 2 "
         "and ('+1'):match('^[+-]?%d+$') == '+1'"},
        {"numbers as subject", "local a, b = string.find(12345, '%d+') return a == 1 and b == 5"},
        {"key and value of a 10 KB line",
         "local k, v = (('k'):rep(5000) .. '=' .. ('v'):rep(5239)):match('^(.-)=(.*)$') "
         "return #k == 5000 and #v == 5239"},
        {"pairs over 10 KB",
         "local n = 0 for k, v in (('key=value '):rep(1000)):gmatch('(%w+)=(%w+)') do n = n + 1 end return n == 1000"},
        {"split of 10 KB without a separator",
         "local n = 0 for p in ('x'):rep(10000):gmatch('[^,]+') do n = n + #p end return n == 10000"},
        {"plain find of pattern characters",
         "local a, b = (('a*'):rep(5000)):find(('a*'):rep(20), 3, true) return a == 3 and b == 42"},
        {"find without special characters", "return (('ab'):rep(5000) .. 'c'):find('bc') == 10000"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(runInEnvironment(row.code), "") << row.name;
}

// A message handler runs only while the deadline holds: neither the handler of the
// deadline's own error nor one that loops runs on, and the state keeps working. Within
// the deadline xpcall keeps its results and its argument check.
TEST_F(ScriptSandboxTest, MessageHandlersStopAtTheDeadline)
{
    for (const script_test::DeadlineEscape& row : script_test::kDeadlineEscapes) {
        const std::string result = runInEnvironment(row.code, 0, script_test::shortRunBudget);
        EXPECT_NE(result.find("longer than 100 ms"), std::string::npos) << row.name << ": " << result;
        EXPECT_EQ(runInEnvironment("return 1 + 1 == 2"), "") << "after " << row.name;
    }
    struct Row
    {
        const char* name;
        const char* code;  // answers true
    };
    const Row rows[] = {
        {"handler result", "local ok, m = xpcall(error, function(m) return 'handled ' .. m end, 'x') "
                           "return not ok and m == 'handled x'"},
        {"results and arguments", "local ok, a, b = xpcall(function(x, y) return y, x end, print, 1, 2) "
                                  "return ok and a == 2 and b == 1"},
        {"handler that fails", "local ok, m = xpcall(error, function() error('again') end) return not ok"},
        {"nested", "return select(2, xpcall(function() return select(2, xpcall(error, function() return 7 end)) end, print)) == 7"},
        {"missing handler", "local ok, m = pcall(function() return xpcall(print) end) "
                            "return not ok and m:find(\"bad argument #2 to 'xpcall'\", 1, true) ~= nil"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(runInEnvironment(row.code), "") << row.name;
}

// Patterns whose one step scans the subject (%b, a back reference), long sets and plain
// searches that compare for long stop at the deadline like any other script; the same
// steps on short subjects still run.
TEST_F(ScriptSandboxTest, PatternsThatScanStopAtTheDeadline)
{
    const EscapeRow refused[] = {
        {"balance after a lazy item", "return string.find(('('):rep(4000), '.-%b()x')",
         "running longer than 100 ms"},
        {"balance at every start", "return string.find(('('):rep(200000), '%b()')",
         "running longer than 100 ms"},
        {"set of 1,000 bytes", "return string.find(('a'):rep(1000), '[' .. ('b'):rep(999) .. 'a]*x')",
         "running longer than 100 ms"},
        {"back reference", "return string.find(('a'):rep(20000), '(.-)%1x')",
         "running longer than 100 ms"},
        {"gsub with a back reference", "return (('a'):rep(20000)):gsub('(a-)%1b', '')",
         "running longer than 100 ms"},
        {"plain search that compares long", "local s = ('a'):rep(400000) return s:find(('a'):rep(200000) .. 'b', 1, true)",
         "running longer than 100 ms"},
        {"search without special characters", "local s = ('a'):rep(400000) return s:find(('a'):rep(200000) .. 'b')",
         "running longer than 100 ms"},
    };
    for (const EscapeRow& row : refused) {
        const std::string result = runInEnvironment(row.code, 0, script_test::runBudgetFor(row.error));
        EXPECT_NE(result.find(row.error), std::string::npos) << row.name << ": " << result;
    }
    const char* const allowed[] = {
        "return ('f(a(b)c) d'):match('.-(%b())') == '(a(b)c)'",
        "return ('abcabcx'):match('(.-)%1x') == 'abc'",
        "return ('xyz'):find('[' .. ('b'):rep(999) .. 'y]+') == 2",
        "return (('word '):rep(2000)):gsub('%b()', '') ~= nil",
        "return (('a'):rep(10000) .. 'b'):find(('a'):rep(20) .. 'b', 1, true) == 9981",
        "local n = 0 for p in ('x'):rep(10000):gmatch('[^,;]+') do n = n + #p end return n == 10000",
    };
    for (const char* code : allowed)
        EXPECT_EQ(runInEnvironment(code), "") << code;
}

// The collector runs finalizers with hooks off, after the run and when the state closes:
// a script's __gc would run past every deadline (an endless one would hang the thread).
TEST_F(ScriptSandboxTest, ScriptsCannotSetFinalizers)
{
    lua_State* L = state.L;
    const std::string result = runInEnvironment("setmetatable({}, {__gc = function() ran = true end}) return true");
    EXPECT_NE(result.find("__gc"), std::string::npos) << result;
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_getfield(L, 1, "ran");
    EXPECT_TRUE(lua_isnil(L, -1)) << "the finalizer ran";

    // Metatables without one still work, and protected ones stay protected.
    EXPECT_EQ(runInEnvironment("local t = setmetatable({}, {__index = function() return 7 end}) return t.x == 7"), "");
    EXPECT_NE(runInEnvironment("setmetatable(string, {})").find("protected metatable"), std::string::npos);

    // Opening the libraries again wraps the base library's function once only.
    openLibraries(L);
    lua_settop(L, 0);
    lua_getglobal(L, "setmetatable");
    ASSERT_NE(lua_getupvalue(L, -1, 1), nullptr);
    EXPECT_EQ(lua_getupvalue(L, -1, 1), nullptr) << "a wrapper of the wrapper";
    lua_settop(L, 0);
    EXPECT_NE(runInEnvironment("setmetatable({}, {__gc = print})").find("__gc"), std::string::npos);
}

TEST_F(ScriptSandboxTest, OneScriptCannotChangeWhatAnotherSees)
{
    lua_State* L = state.L;
    pushScriptEnvironment(L);
    pushScriptEnvironment(L);
    const auto inEnv = [&](int env, const std::string& code) {
        lua_settop(L, 2);
        if (loadTextChunk(L, code.data(), code.size(), "env") != LUA_OK)
            return std::string(lua_tostring(L, -1));
        setChunkEnvironment(L, env);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK)
            return std::string(lua_tostring(L, -1));
        return std::string(lua_toboolean(L, -1) ? "" : "false");
    };

    EXPECT_NE(inEnv(1, "string.upper = nil").find("'upper' is read-only"), std::string::npos);
    EXPECT_NE(inEnv(1, "_G[''].log = nil").find("'log' is read-only"), std::string::npos);
    EXPECT_EQ(inEnv(1, "rawset(string, 'upper', 1); print = false; shared = 1; _G.mine = 2; return true"), "");
    EXPECT_EQ(inEnv(1, "return string.upper == 1 and print == false and mine == 2"), "");
    EXPECT_EQ(inEnv(2, "return string.upper('a') == 'A' and print ~= nil and shared == nil and mine == nil"), "");
    EXPECT_EQ(inEnv(2, "return LOG_DEBUG == 5 and HASH_SHA256 == 4"), "");

    // load inside an environment runs in that environment, never in the global table.
    EXPECT_EQ(inEnv(1, "load('loaded = 3')(); return loaded == 3"), "");
    EXPECT_EQ(inEnv(2, "return loaded == nil"), "");
    lua_getglobal(L, "loaded");
    EXPECT_TRUE(lua_isnil(L, -1));

    // A script that drops its own load reads the global table's through the read-only
    // view; what that one loads must not run in the global table either.
    inEnv(1, "load = nil; local f = load('print = nil; leaked = 4'); if f then f() end; return true");
    EXPECT_EQ(inEnv(2, "return print ~= nil and leaked == nil"), "");
    lua_getglobal(L, "leaked");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_getglobal(L, "print");
    EXPECT_TRUE(lua_isfunction(L, -1));
}

TEST(ScriptMemoryTest, FullCollectionIsTriedBeforeRunsAreRefused)
{
    ScriptState state(64u * 1024u * 1024u);
    openLibraries(state.L);
    // About 2 MB of garbage, and then 2 MB that stays.
    ASSERT_EQ(state.run("local t = {} for i = 1, 2 * 1024 do t[i] = string.rep('x', 1000) .. i end t = nil"), "");
    ASSERT_EQ(state.run("kept = {} for i = 1, 2 * 1024 do kept[i] = string.rep('y', 1000) .. i end"), "");
    EXPECT_GE(scriptMemoryInUse(state.L), 2u * 1024u * 1024u);
    EXPECT_TRUE(reclaimScriptMemory(state.L, 3 * 1024));
    EXPECT_LT(static_cast<size_t>(lua_gc(state.L, LUA_GCCOUNT, 0)), 3u * 1024u);
    EXPECT_FALSE(reclaimScriptMemory(state.L, 1024));
    ASSERT_EQ(state.run("kept = nil"), "");
    EXPECT_TRUE(reclaimScriptMemory(state.L, 1024));
}

TEST(ScriptMemoryTest, AllocationsBeyondTheCapFailAndTheStateGoesOn)
{
    ScriptState state(2u * 1024u * 1024u);
    openLibraries(state.L);
    EXPECT_NE(state.run("return string.rep('x', 4 * 1024 * 1024)").find("not enough memory"), std::string::npos);
    EXPECT_LE(scriptMemoryInUse(state.L), scriptMemoryCap(state.L));
    EXPECT_EQ(state.run("return #string.rep('x', 1024)"), "");
    EXPECT_EQ(lua_tointeger(state.L, 1), 1024);
}

TEST(ScriptMemoryTest, RegistrationIntoAFullStateThrows)
{
    ScriptState state(24u * 1024u);
    luaL_requiref(state.L, "", &luaopen_base, 1);
    lua_pop(state.L, 1);
    try {
        for (int v = 1; v <= 12; ++v)
            registerFunctions(state.L, static_cast<unsigned short>(v),
                              ("controllerV" + std::to_string(v)).c_str());
        FAIL() << "registration fitted into 24 KB";
    } catch (const LuaException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Unable to continue registration", 0), 0u) << e.what();
    }
}

} // namespace

namespace script_sandbox_controller_test {

using lua_controller_test_support::ControllerFixture;

// The same escape attempts made by trigger scripts through the controller that runs them
// on the playback thread: each fails with a logged reason or finds nothing to use, and the
// next script still runs.
TEST_F(ControllerFixture, EscapeAttemptsOfTriggerScriptsFailCleanly)
{
    const std::vector<EscapeRow> rows = escapeRows({
        {"redefining the API for others", "_G.enqueue_trigger = nil; return rawget(_G, 'enqueue_trigger') == nil", nullptr},
        {"string.find of an exponential pattern", "return string.find(('a'):rep(22), ('a*'):rep(22) .. 'b')",
         "running longer than 100 ms"},
        {"find as a method", "local s = ('a'):rep(23) return s:find(('a*'):rep(23) .. 'b')",
         "running longer than 100 ms"},
        {"gmatch loop", "for x in string.gmatch(('a'):rep(24), ('a-'):rep(24) .. 'b') do end",
         "running longer than 100 ms"},
        {"gsub", "return string.gsub(('a'):rep(25), ('a*'):rep(25) .. 'b', '')",
         "running longer than 100 ms"},
    });
    std::vector<Archive::ObjectId> ids;
    for (const EscapeRow& row : rows)
        ids.push_back(addScript(int32_t(ids.size()) + 1, row.code));
    const auto healthy = addScript(100, "return type(enqueue_trigger) == 'function' and 1 + 1 == 2");
    controller().compileScripts();

    for (size_t i = 0; i < ids.size(); ++i) {
        const EscapeRow& row = rows[i];
        log.lines.clear();
        controller().setRunBudget(script_test::runBudgetFor(row.error));
        const bool result = run(LuaController::TRIGGER_SCRIPT, ids[i]);
        if (row.error) {
            EXPECT_FALSE(result) << row.name;
            bool found = false;
            for (const auto& line : log.lines)
                found = found || (line.text.rfind("ACTION Run Script: Failed to run script ", 0) == 0
                                  && line.text.find(row.error) != std::string::npos);
            EXPECT_TRUE(found) << row.name;
        } else {
            EXPECT_TRUE(result) << row.name;
        }
        EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, healthy)) << "after " << row.name;
    }
}

// Trigger scripts and the quick scripts of Script conditions and Run Script actions all
// stop at the deadline, message handlers included, and the next script still runs.
TEST_F(ControllerFixture, MessageHandlersOfEveryKindOfScriptStopAtTheDeadline)
{
    std::vector<std::pair<int32_t, Archive::ObjectId>> scripts;
    int32_t number = 0;
    for (const script_test::DeadlineEscape& row : script_test::kDeadlineEscapes) {
        ++number;
        scripts.emplace_back(LuaController::TRIGGER_SCRIPT, addScript(number, row.code));
        scripts.emplace_back(LuaController::CONDITION_QUICK_SCRIPT, addScriptCondition(number, row.code));
        scripts.emplace_back(LuaController::ACTION_QUICK_SCRIPT, addRunScriptAction(number + 50, row.code));
    }
    const auto healthy = addScript(100, "return 1 + 1 == 2");
    controller().compileScripts();
    controller().setRunBudget(std::chrono::milliseconds(100));

    for (size_t i = 0; i < scripts.size(); ++i) {
        const auto& [kind, id] = scripts[i];
        const char* name = script_test::kDeadlineEscapes[i / 3].name;
        log.lines.clear();
        EXPECT_FALSE(run(kind, id)) << name << " (kind " << kind << ")";
        bool found = false;
        for (const auto& line : log.lines)
            found = found || line.text.find("longer than 100 ms") != std::string::npos;
        EXPECT_TRUE(found) << name << " (kind " << kind << ")";
        EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, healthy)) << "after " << name;
    }
}

// A project whose script text is a binary chunk never gets it loaded.
TEST_F(ControllerFixture, BinaryChunksInTheProjectDoNotCompile)
{
    const auto id = addScript(1, QString::fromLatin1("\x1bLuaS\x00\x19\x93\r\n\x1a\n", 12));
    controller().compileScripts();
    const auto compiled = controller().compiledScript(LuaController::TRIGGER_SCRIPT, int32_t(id));
    ASSERT_TRUE(compiled);
    EXPECT_FALSE(compiled->hasCode());
    EXPECT_TRUE(compiled->error.contains("attempt to load a binary chunk")) << compiled->error.toStdString();
}

} // namespace script_sandbox_controller_test
