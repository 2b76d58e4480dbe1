// A Lua error raised in one of our functions jumps back to Lua's protected call. The thread
// sanitizer keeps a stack of its own of our functions, which must be unwound by that jump
// too: otherwise the raising frames stay on it, below the real frames of every later report
// of the thread, and a long run with many script errors grows it without end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#if defined(__SANITIZE_THREAD__)
// The sanitizer's own: prints its stack of the calling thread.
extern "C" void __sanitizer_print_stack_trace();
#endif

namespace lua_error_unwind_test {

namespace {

[[maybe_unused]] __attribute__((noinline)) int raiseFromOurFunction(lua_State* state)
{
    return luaL_error(state, "raised on purpose");
}

} // namespace

TEST(LuaErrorJumps, LeaveNoFramesOfTheRaisingFunctionOnTheSanitizersStack)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "only the thread sanitizer keeps a stack of its own";
#else
    lua_State* const state = luaL_newstate();
    ASSERT_NE(state, nullptr);
    for (int i = 0; i < 3; ++i) {
        lua_pushcfunction(state, &raiseFromOurFunction);
        EXPECT_EQ(lua_pcall(state, 0, 0, 0), LUA_ERRRUN);
        EXPECT_STREQ(lua_tostring(state, -1), "raised on purpose");
        lua_pop(state, 1);
    }
    lua_close(state);

    testing::internal::CaptureStderr();
    __sanitizer_print_stack_trace();
    const std::string stack = testing::internal::GetCapturedStderr();
    EXPECT_THAT(stack, testing::HasSubstr("LeaveNoFramesOfTheRaisingFunctionOnTheSanitizersStack"));
    EXPECT_THAT(stack, testing::Not(testing::HasSubstr("raiseFromOurFunction"))) << stack;
#endif
}

} // namespace lua_error_unwind_test
