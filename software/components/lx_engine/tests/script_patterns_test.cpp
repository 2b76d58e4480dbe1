#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "script/script_api/script_patterns.h"
#include "script/script_sandbox.h"

namespace {

using namespace ScriptApi;

// Runs the same calls through Lua's own string library and through ours, with the
// subject, pattern and other arguments as globals, and answers what each gave as text
// (the results with their types, or the error).
class PatternComparison
{
public:
    PatternComparison()
        : lua(luaL_newstate())
        , ours(newScriptState())
    {
        luaL_openlibs(lua);
        luaL_openlibs(ours);
        lua_getglobal(ours, "string");
        installPatternFunctions(ours, -1);
        lua_pop(ours, 1);
        for (lua_State* L : {lua, ours})
            run(L, kSerialiser);
    }
    ~PatternComparison()
    {
        lua_close(lua);
        closeScriptState(ours);
    }

    struct Outcome
    {
        std::string lua;
        std::string ours;
    };

    Outcome compare(const std::string& subject, const std::string& pattern, const char* call)
    {
        Outcome outcome;
        outcome.lua = evaluate(lua, subject, pattern, call);
        outcome.ours = evaluate(ours, subject, pattern, call);
        return outcome;
    }

    lua_State* lua;
    lua_State* ours;

private:
    // ser(...) gives "type:value" of each value; each(f) collects a gmatch loop.
    static constexpr const char* kSerialiser =
        "function ser(...) local t = table.pack(...) local o = {} "
        "for i = 1, t.n do o[i] = type(t[i]) .. ':' .. tostring(t[i]) end return table.concat(o, ',') end "
        "function loop(it) local out = {} for i = 1, 50 do local r = table.pack(it()) "
        "if r[1] == nil then break end out[#out + 1] = ser(table.unpack(r, 1, r.n)) end "
        "return table.concat(out, '|') end";

    static std::string run(lua_State* L, const char* code)
    {
        if (luaL_loadstring(L, code) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
            std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            return "error: " + error;
        }
        std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return result;
    }

    static std::string evaluate(lua_State* L, const std::string& subject, const std::string& pattern, const char* call)
    {
        lua_pushlstring(L, subject.data(), subject.size());
        lua_setglobal(L, "s");
        lua_pushlstring(L, pattern.data(), pattern.size());
        lua_setglobal(L, "p");
        const std::string code = std::string("return ser(pcall(function() ") + call + " end))";
        return run(L, code.c_str());
    }
};

// The calls made for every subject and pattern: every function, with start positions,
// limits and each kind of replacement.
const char* const kCalls[] = {
    "return string.find(s, p)",
    "return string.find(s, p, 3)",
    "return string.find(s, p, -2)",
    "return string.find(s, p, 1, true)",
    "return string.match(s, p)",
    "return string.match(s, p, 2)",
    "return s:match(p, 100)",
    "return loop(string.gmatch(s, p))",
    "return string.gsub(s, p, '<%0>')",
    "return string.gsub(s, p, '[%1]', 2)",
    "return string.gsub(s, p, '%%')",
    "return string.gsub(s, p, function(...) return ser(...) end)",
    "return string.gsub(s, p, {a = 'A', [''] = 'E'})",
    "return string.gsub(s, p, function() return false end)",
};

// Patterns written to reach every rule: classes, sets, quantifiers, anchors, captures,
// back references, balances, frontiers, and the malformed ones with their errors.
TEST(ScriptPatterns, GiveLuasResultsAndErrors)
{
    const std::vector<std::string> subjects = {
        "", "a", "hello world", "key = value; x=1", "  trim me\t", "f(a(b)c) d)(", "THE (quick) fox",
        "aaa", "abcabcx", "x-12.5e3", "a]b^c$d%e", std::string("nul\0byte", 8), "\xe9t\xe9 \x80\xff", "a,b,,c",
        "1234 56", "aaab", "()()",
    };
    const std::vector<std::string> patterns = {
        "", "a", ".", "%a+", "%d+", "%s*(.-)%s*$", "^%s*(.-)%s*$", "(%w+)%s*=%s*(%w+)", "()ll()", "^a",
        "a*", "a-", "a?", "a+b", "^", "$", "^$", "x$y", "[%a%d]+", "[^,]+", "[]]", "[^]]", "[a-c]+", "[%-a]",
        "[a-]", "[-a]", "%b()", "%b((", ".-(%b())", "%f[%a]%a+", "%f[%A]", "%f[%z]", "(.-)%1", "(a*(.)%w(%s*))",
        "(a)(b)(c)", "%1", "(a%1)", "(()", "())", ")", "%", "[a", "[", "[^", "%b", "%ba", "%f", "%fa",
        "%g+", "%p", "%c", "%x+", "%u%l", "%W+", "%S+", "%z", "\\0", "[%z]", "[\x80-\xff]+", "%.", "%%",
        "[+-]?[%d.]+e?%d*", "a.-b", "^(a-)$", "(%d)(%d)(%d)(%d)", ".*", "(.*)%1", "^()", "()$", "^(.)",
    };
    PatternComparison comparison;
    for (const std::string& subject : subjects)
        for (const std::string& pattern : patterns)
            for (const char* call : kCalls) {
                const auto outcome = comparison.compare(subject, pattern, call);
                EXPECT_EQ(outcome.ours, outcome.lua) << call << " with s = '" << subject << "', p = '" << pattern << "'";
            }
}

// Random patterns over the pattern characters and random subjects over the bytes they
// name, with a fixed seed: the two matchers never differ.
TEST(ScriptPatterns, AgreeWithLuaOnRandomPatterns)
{
    std::mt19937 random(20261218);
    const std::string patternBytes = "ab()%.-*+?[]^$1fb";
    const std::string subjectBytes = "ab()ab ";
    auto text = [&](const std::string& bytes, size_t maxLength) {
        std::string s(std::uniform_int_distribution<size_t>(0, maxLength)(random), ' ');
        for (char& c : s)
            c = bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random)];
        return s;
    };
    PatternComparison comparison;
    for (int i = 0; i < 3000; ++i) {
        const std::string pattern = text(patternBytes, 8);
        const std::string subject = text(subjectBytes, 10);
        const char* call = kCalls[i % std::size(kCalls)];
        const auto outcome = comparison.compare(subject, pattern, call);
        EXPECT_EQ(outcome.ours, outcome.lua) << call << " with s = '" << subject << "', p = '" << pattern << "'";
    }
}

// Arguments are checked as the string library checks them, and numbers are subjects and
// patterns as their text.
TEST(ScriptPatterns, ArgumentsAsTheStringLibraryTakesThem)
{
    PatternComparison comparison;
    const char* const calls[] = {
        "return string.find(nil, 'a')",
        "return string.find('a')",
        "return string.find(12345, 3)",
        "return string.match(12.5, '%d+')",
        "return string.gsub('abc', 'b', true)",
        "return string.gsub('abc', 'b')",
        "return string.gsub('abc', '%w', {b = {}})",
        "return string.gsub('abc', '%w', '%2')",
        "return string.gsub('abc', '(%w)', '%')",
        "return string.gsub('abc', '', '-')",
        "return string.gsub('abc', '%w', 'x', 0)",
        "return string.gsub('abc', '%w', 'x', -1)",
        "return string.gsub('abc', '%w', 12)",
        "return string.find('abc', 'b', 1.5)",
        "return string.find('abc', 'b', math.mininteger)",
        "return string.find('abc', '', 4)",
        "return string.find('abc', '', 5)",
        "return loop(string.gmatch('abc', ''))",
        "return loop(string.gmatch(123, '%d'))",
        "return string.match(('x'):rep(300), ('(x)'):rep(33))",
        "return string.match(('x'):rep(300), ('x?'):rep(250))",
    };
    for (const char* call : calls) {
        const auto outcome = comparison.compare("", "", call);
        EXPECT_EQ(outcome.ours, outcome.lua) << call;
    }
}

// The patterns that hold Lua's own matcher for seconds stop at the run deadline, with the
// deadline's error, in every function; without a deadline the matcher is not stopped.
TEST(ScriptPatterns, StopAtTheRunDeadline)
{
    const char* const hostile[] = {
        "return string.find(('('):rep(4000), '.-%b()x')",
        "return string.find(('a'):rep(1000), '[' .. ('b'):rep(999) .. 'a]*x')",
        "return string.find(('a'):rep(20000), '(.-)%1x')",
        "return string.match(('a'):rep(30), ('a*'):rep(30) .. 'b')",
        "for x in string.gmatch(('a'):rep(30), ('a-'):rep(30) .. 'b') do end",
        "return string.gsub(('a'):rep(30), ('a?'):rep(30) .. 'b', '')",
        "local s = ('a'):rep(400000) return s:find(('a'):rep(200000) .. 'b', 1, true)",
        "while true do pcall(string.find, ('a'):rep(30), ('a*'):rep(30) .. 'b') end",
    };
    lua_State* L = newScriptState();
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    lua_getglobal(L, "string");
    installPatternFunctions(L, -1);
    lua_pop(L, 1);
    for (const char* code : hostile) {
        ASSERT_EQ(luaL_loadstring(L, code), LUA_OK) << code;
        setRunDeadline(L, std::chrono::milliseconds(100));
        const int status = lua_pcall(L, 0, 0, 0);
        clearRunDeadline(L);
        ASSERT_NE(status, LUA_OK) << code;
        EXPECT_NE(std::string(lua_tostring(L, -1)).find("Script stopped after running longer than 100 ms"), std::string::npos)
            << code << ": " << lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    // Far from the deadline, a long but finite match runs to its end.
    ASSERT_EQ(luaL_loadstring(L, "return select(2, string.find(('a'):rep(300), '.-%b()x')) == nil"), LUA_OK);
    setRunDeadline(L, std::chrono::milliseconds(60000));
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK) << lua_tostring(L, -1);
    clearRunDeadline(L);
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    closeScriptState(L);
}

} // namespace
