#pragma once

struct lua_State;

// The string library's pattern functions (find, match, gmatch, gsub) with the results,
// errors and argument rules of Lua 5.3's own, but matched by our matcher, which looks at
// the run deadline while it backtracks. Lua's matcher runs inside one C call, where the
// deadline's instruction hook never fires, so a short hostile pattern could hold the
// thread for minutes; this one stops with the deadline's own error once the time is up,
// whatever the pattern.
namespace ScriptApi {

int patternFind(lua_State* L);
int patternMatch(lua_State* L);
int patternGmatch(lua_State* L);
int patternGsub(lua_State* L);

// Puts the four functions into the string table at stringTableIndex.
void installPatternFunctions(lua_State* L, int stringTableIndex);

} // namespace ScriptApi
