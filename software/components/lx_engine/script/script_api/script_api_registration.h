#pragma once

#include <cstdint>

struct lua_State;

// Installs one version of the controller script API on a Lua state.
namespace ScriptApi {

// The version trigger scripts and quick scripts run against, and the version of the
// globals mode.
uint16_t latestVersion();

// Registers version apiVersion (1 to 12). tableName null: every function and constant
// becomes a global (constants are plain integers a script may overwrite). Otherwise
// everything goes into the global table of that name, created on first use and reused,
// whose constants are read-only. Throws LuaException when the state cannot take it (for
// instance when its memory cap is reached); the caller then discards the state.
void registerFunctions(lua_State* L, unsigned short apiVersion, const char* tableName);

} // namespace ScriptApi
