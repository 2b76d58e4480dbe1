// A Lua error raised in one of our functions jumps back to Lua's protected call. The thread
// sanitizer keeps a stack of its own of our functions, which must be unwound by that jump
// too: otherwise the raising frames stay on it, below the real frames of every later report
// of the thread, and a long run with many script errors grows it without end.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <cstring>

#include "sanitizer_stack.h"

namespace lua_error_unwind_test {

namespace {

[[maybe_unused]] __attribute__((noinline)) int raiseFromOurFunction(lua_State* state)
{
    return luaL_error(state, "raised on purpose");
}

} // namespace

TEST(LuaErrorJumpsDeathTest, LeaveNoFramesOfTheRaisingFunctionOnTheSanitizersStack)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "only the thread sanitizer keeps a stack of its own";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            lua_State* const state = luaL_newstate();
            if (!state)
                std::exit(1);
            for (int i = 0; i < 3; ++i) {
                lua_pushcfunction(state, &raiseFromOurFunction);
                if (lua_pcall(state, 0, 0, 0) != LUA_ERRRUN || std::strcmp(lua_tostring(state, -1), "raised on purpose"))
                    std::exit(1);
                lua_pop(state, 1);
            }
            lua_close(state);
            std::exit(korvel::test::raceOnPurpose());
        },
        testing::ExitedWithCode(66), korvel::test::RACE_CALLED_FROM_THE_TEST_BODY_ALONE);
#endif
}

} // namespace lua_error_unwind_test
