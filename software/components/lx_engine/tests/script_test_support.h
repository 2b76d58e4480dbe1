#pragma once

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <lua.hpp>

#include "os/log_dispatch.h"
#include "script/script_sandbox.h"

namespace script_test {

// Run limits for tests. A test that is about the deadline runs a script that never ends
// under the short one, which stops it however fast the machine is; every other script runs
// under one far above what it needs, so that only the limit a test is about (memory, a
// pattern's cost) can stop it, also on a loaded machine.
inline constexpr std::chrono::milliseconds shortRunBudget{100};
inline constexpr std::chrono::milliseconds ampleRunBudget{60000};

// The budget for a script expected to fail with the error text (null: expected to end).
inline std::chrono::milliseconds runBudgetFor(const char* expectedError)
{
    return expectedError && std::strstr(expectedError, "running longer than") ? shortRunBudget : ampleRunBudget;
}

// The log lines written while it lives, with their level (category * 8 + severity + 130).
class LogCapture
{
public:
    struct Line
    {
        int32_t level;
        std::string text;
    };

    LogCapture() { addLogSink(sink()); }
    ~LogCapture() { removeLogSink(sink()); }

    static int32_t scriptLevel(int severity) { return 6 * 8 + severity + 130; }

    std::vector<Line> lines;

private:
    LogSink sink() { return LogSink{&collect, this}; }
    static void collect(int32_t level, int64_t, const char* text, void* userData)
    {
        static_cast<LogCapture*>(userData)->lines.push_back({level, text});
    }
};

// A sandboxed state closed at the end of the test.
class ScriptState
{
public:
    explicit ScriptState(size_t cap = ScriptApi::defaultScriptMemoryCap) : L(ScriptApi::newScriptState(cap)) {}
    ~ScriptState() { ScriptApi::closeScriptState(L); }
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;

    // Runs code as a text chunk; answers "" on success, else the error message. Results
    // stay on the stack.
    std::string run(const std::string& code, int results = LUA_MULTRET)
    {
        lua_settop(L, 0);
        if (ScriptApi::loadTextChunk(L, code.data(), code.size(), "test") != LUA_OK)
            return lua_tostring(L, -1);
        if (lua_pcall(L, 0, results, 0) != LUA_OK)
            return lua_tostring(L, -1) ? lua_tostring(L, -1) : "error without text";
        return {};
    }

    lua_State* L;
};

} // namespace script_test
