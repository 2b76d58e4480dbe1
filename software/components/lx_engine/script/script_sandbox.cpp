#include "script/script_sandbox.h"

#include <cstdlib>
#include <cstring>

#include <lua.hpp>

#include "script/binding/lua_binding.h"

namespace ScriptApi {

namespace script_sandbox_detail {

using Clock = std::chrono::steady_clock;

// Instructions between two looks at the clock while a deadline is set.
constexpr int deadlineCheckInterval = 4096;

struct StateGuard
{
    size_t inUse = 0;
    size_t cap = 0;
    Clock::time_point deadline{};
    long long budgetMs = 0;
    bool deadlineSet = false;
    std::chrono::milliseconds runBudget = defaultRunBudget;
};

StateGuard* guardOf(lua_State* L)
{
    void* userData = nullptr;
    lua_getallocf(L, &userData);
    return static_cast<StateGuard*>(userData);
}

void* cappedAlloc(void* userData, void* block, size_t oldSize, size_t newSize)
{
    auto* guard = static_cast<StateGuard*>(userData);
    // Without a block, oldSize names the kind of object, not a size.
    const size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        guard->inUse -= held;
        return nullptr;
    }
    if (newSize > held && guard->inUse - held + newSize > guard->cap)
        return nullptr;  // Lua collects fully and retries once, then reports "not enough memory"
    void* moved = std::realloc(block, newSize);
    if (!moved)
        return nullptr;
    guard->inUse = guard->inUse - held + newSize;
    return moved;
}

void deadlineHook(lua_State* L, lua_Debug*)
{
    StateGuard* guard = guardOf(L);
    if (Clock::now() < guard->deadline)
        return;
    raiseRunDeadlineError(L);
}

// __index of a read-only view: upvalue 1 the viewed table, upvalue 2 the environment's
// cache of views (weak keys), so that a nested table is viewed by one proxy per
// environment and a rawset on a proxy reaches no other environment.
int pushView(lua_State* L, int tableIndex, int cacheIndex);

int viewIndex(lua_State* L)
{
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(1));
    if (lua_type(L, -1) != LUA_TTABLE)
        return 1;
    const int found = lua_gettop(L);
    lua_pushvalue(L, found);
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TTABLE)
        return 1;
    lua_pop(L, 1);
    pushView(L, found, lua_upvalueindex(2));
    return 1;
}

int viewNewIndex(lua_State* L)
{
    const char* name = lua_tostring(L, 2);
    return luaL_error(L, "'%s' is read-only", name ? name : "?");
}

// __call of a read-only view: upvalue 1 the viewed table, called in the view's place, so
// that a class table of the API stays callable (Variant(...)) through its view.
int viewCall(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int pushView(lua_State* L, int tableIndex, int cacheIndex)
{
    tableIndex = lua_absindex(L, tableIndex);
    cacheIndex = lua_absindex(L, cacheIndex);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushvalue(L, tableIndex);
    lua_pushvalue(L, cacheIndex);
    lua_pushcclosure(L, &viewIndex, 2);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &viewNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushvalue(L, tableIndex);
    lua_pushcclosure(L, &viewCall, 1);
    lua_setfield(L, -2, "__call");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, tableIndex);
    lua_pushvalue(L, -2);
    lua_rawset(L, cacheIndex);
    return 1;
}

} // namespace script_sandbox_detail

using namespace script_sandbox_detail;

lua_State* newScriptState(size_t memoryCap)
{
    auto* guard = new StateGuard;
    guard->cap = memoryCap;
    lua_State* L = lua_newstate(&cappedAlloc, guard);
    if (!L) {
        delete guard;
        return nullptr;
    }
    Binding::installPanicHandler(L);
    return L;
}

void closeScriptState(lua_State* L)
{
    if (!L)
        return;
    StateGuard* guard = guardOf(L);
    lua_close(L);
    delete guard;
}

size_t scriptMemoryInUse(lua_State* L)
{
    return guardOf(L)->inUse;
}

size_t scriptMemoryCap(lua_State* L)
{
    return guardOf(L)->cap;
}

bool reclaimScriptMemory(lua_State* L, size_t limitKb)
{
    if (static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) <= limitKb)
        return true;
    lua_gc(L, LUA_GCCOLLECT, 0);
    return static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) <= limitKb;
}

void setRunDeadline(lua_State* L, std::chrono::milliseconds budget)
{
    StateGuard* guard = guardOf(L);
    guard->budgetMs = budget.count();
    guard->deadline = Clock::now() + budget;
    guard->deadlineSet = true;
    lua_sethook(L, &deadlineHook, LUA_MASKCOUNT, deadlineCheckInterval);
}

void clearRunDeadline(lua_State* L)
{
    guardOf(L)->deadlineSet = false;
    lua_sethook(L, nullptr, 0, 0);
}

bool hasRunDeadline(lua_State* L)
{
    return guardOf(L)->deadlineSet;
}

void setRunBudget(lua_State* L, std::chrono::milliseconds budget)
{
    guardOf(L)->runBudget = budget;
}

std::chrono::milliseconds runBudget(lua_State* L)
{
    return guardOf(L)->runBudget;
}

ScopedRunDeadline::ScopedRunDeadline(lua_State* L) : m_state(L)
{
    if (hasRunDeadline(L))
        return;
    setRunDeadline(L, runBudget(L));
    m_set = true;
}

ScopedRunDeadline::~ScopedRunDeadline()
{
    if (m_set)
        clearRunDeadline(m_state);
}

bool runDeadlinePassed(lua_State* L)
{
    const StateGuard* guard = guardOf(L);
    return guard->deadlineSet && Clock::now() >= guard->deadline;
}

int raiseRunDeadlineError(lua_State* L)
{
    StateGuard* guard = guardOf(L);
    // From here on every instruction fails, so a pcall that swallowed the first error
    // fails again at its next step.
    lua_sethook(L, &deadlineHook, LUA_MASKCOUNT, 1);
    return luaL_error(L, "Script stopped after running longer than %d ms", static_cast<int>(guard->budgetMs));
}

int loadTextChunk(lua_State* L, const char* text, size_t size, const char* name)
{
    return luaL_loadbufferx(L, text, size, name, "t");
}

void setChunkEnvironment(lua_State* L, int envIndex)
{
    envIndex = lua_absindex(L, envIndex);
    lua_pushvalue(L, envIndex);
    // A main chunk has exactly one upvalue, its _ENV.
    if (!lua_setupvalue(L, -2, 1))
        lua_pop(L, 1);
}

int safeLoad(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING) {
        lua_pushnil(L);
        lua_pushstring(L, "load accepts only a text chunk given as a string");
        return 2;
    }
    size_t size = 0;
    const char* text = lua_tolstring(L, 1, &size);
    const char* name = luaL_optstring(L, 2, text);
    const char* mode = luaL_optstring(L, 3, "bt");
    if (!std::strchr(mode, 't')) {
        lua_pushnil(L);
        lua_pushfstring(L, "attempt to load a text chunk (mode is '%s')", mode);
        return 2;
    }
    const bool hasEnv = !lua_isnone(L, 4);
    if (loadTextChunk(L, text, size, name) != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (hasEnv) {
        setChunkEnvironment(L, 4);
    } else if (lua_type(L, lua_upvalueindex(1)) == LUA_TTABLE) {
        setChunkEnvironment(L, lua_upvalueindex(1));
    } else {
        // The global table's own load: a script reaches it through its read-only view
        // once it drops its environment's load, so it never hands out the global table.
        pushScriptEnvironment(L);
        if (!lua_setupvalue(L, -2, 1))
            lua_pop(L, 1);
    }
    return 1;
}

void pushViewCache(lua_State* L)
{
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
}

void pushReadOnlyView(lua_State* L, int tableIndex, int cacheIndex)
{
    tableIndex = lua_absindex(L, tableIndex);
    cacheIndex = lua_absindex(L, cacheIndex);
    lua_pushvalue(L, tableIndex);
    if (lua_rawget(L, cacheIndex) == LUA_TTABLE)
        return;
    lua_pop(L, 1);
    pushView(L, tableIndex, cacheIndex);
}

void pushScriptEnvironment(lua_State* L)
{
    lua_newtable(L);
    const int env = lua_gettop(L);

    pushViewCache(L);
    const int cache = lua_gettop(L);

    lua_newtable(L);  // metatable of the environment
    lua_pushglobaltable(L);
    pushView(L, -1, cache);
    lua_remove(L, -2);
    lua_setfield(L, -2, "__index");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, env);

    lua_pushvalue(L, env);
    lua_setfield(L, env, "_G");
    lua_pushvalue(L, env);
    lua_pushcclosure(L, &safeLoad, 1);
    lua_setfield(L, env, "load");

    lua_settop(L, env);
}

} // namespace ScriptApi
