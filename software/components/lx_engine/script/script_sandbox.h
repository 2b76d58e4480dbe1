#pragma once

#include <chrono>
#include <cstddef>

struct lua_State;

// Scripts come inside project files written by other people, so they are untrusted code
// that runs on the playback and IO-module threads. These helpers give every Lua state
// that runs them the same guards: an allocator with a hard cap, a deadline that stops a
// script that runs too long, text-only chunk loading and per-script environments over a
// read-only view of the API.
namespace ScriptApi {

// The hard cap of a script state when its owner names none. Above the 8,192 KB at which
// the trigger-script runner refuses new runs, so that the refusal is what users meet.
inline constexpr size_t defaultScriptMemoryCap = 16u * 1024u * 1024u;

// A state whose allocations fail beyond memoryCap bytes (a script that eats memory gets
// Lua's "not enough memory" error) and whose panic throws LuaException. Null when even
// the empty state does not fit.
lua_State* newScriptState(size_t memoryCap = defaultScriptMemoryCap);
// Closes a state made by newScriptState and frees its guard.
void closeScriptState(lua_State* L);

// Bytes the state holds now.
size_t scriptMemoryInUse(lua_State* L);
size_t scriptMemoryCap(lua_State* L);

// True when the state holds at most limitKb kilobytes, running a full collection first
// when it holds more. A runner calls it before a run and refuses the run when false.
bool reclaimScriptMemory(lua_State* L, size_t limitKb);

// From now on a script that runs past budget fails with the Lua error
// "Script stopped after running longer than %d ms" (checked every few thousand
// instructions, and at every instruction once the time is up, so that a script cannot
// catch the error and go on). clearRunDeadline removes the check.
void setRunDeadline(lua_State* L, std::chrono::milliseconds budget);
void clearRunDeadline(lua_State* L);
bool hasRunDeadline(lua_State* L);

// The budget a ScopedRunDeadline gives each run of the state: 1 s unless set.
inline constexpr std::chrono::milliseconds defaultRunBudget{1000};
void setRunBudget(lua_State* L, std::chrono::milliseconds budget);
std::chrono::milliseconds runBudget(lua_State* L);

// Sets the state's run budget as deadline for its lifetime, unless a deadline is set
// already (a run inside a run: require from a script, a handler a script calls), which
// then stays and goes on counting.
class ScopedRunDeadline
{
public:
    explicit ScopedRunDeadline(lua_State* L);
    ~ScopedRunDeadline();
    ScopedRunDeadline(const ScopedRunDeadline&) = delete;
    ScopedRunDeadline& operator=(const ScopedRunDeadline&) = delete;

private:
    lua_State* m_state;
    bool m_set = false;
};
// True while a deadline is set and the time is up. Lua runs a message handler for an
// error raised in the deadline's hook with hooks off, where nothing could stop it: the
// libraries' xpcall asks this before it lets a script's handler run.
bool runDeadlinePassed(lua_State* L);
// Raises the deadline's error, as the deadline's hook does, for C functions that run long
// inside one call (the pattern matcher) and look at the clock themselves.
int raiseRunDeadlineError(lua_State* L);

// Loads text as a Lua chunk called name; binary chunks are refused. Leaves the function,
// or the error message, on the stack; returns Lua's load status.
int loadTextChunk(lua_State* L, const char* text, size_t size, const char* name);

// Pushes a new environment table: reads fall through to a read-only view of the global
// table (tables inside it are viewed read-only as well), writes stay in the environment,
// "_G" names the environment itself and "load" loads text chunks into it. One script
// cannot change what another sees.
void pushScriptEnvironment(lua_State* L);
// Pushes a new cache for read-only views (weak keys): the views made with one cache share
// their nested views, so a table is seen through one proxy per cache.
void pushViewCache(lua_State* L);
// Pushes a read-only view of the table at tableIndex: reads fall through (nested tables
// are viewed read-only as well, callable tables stay callable), writes raise
// "'name' is read-only" and its metatable cannot be had. A rawset on the view reaches the
// view alone, never the table behind it.
void pushReadOnlyView(lua_State* L, int tableIndex, int cacheIndex);

// Makes the table at envIndex the environment of the loaded chunk on top of the stack.
void setChunkEnvironment(lua_State* L, int envIndex);

// The text-only "load" of the base library: load(text [, chunkname [, mode [, env]]]).
// Without env the chunk gets upvalue 1 of the closure (a script's environment); the
// global table's own load has none and gives each chunk a new environment. Readers (a function as chunk) and binary chunks are refused with nil and
// a message.
int safeLoad(lua_State* L);

} // namespace ScriptApi
