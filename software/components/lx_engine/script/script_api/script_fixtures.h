#pragma once

#include <cstdint>

#include "script/binding/lua_binding.h"

// The fixtures scripts can look up (API version 12): a table describing one fixture, and
// the numbers of the fixtures of a status. Reported state (status, issues, patch, time of
// the last report) has the fixed contents of a program without controllers.
namespace ScriptApi {

// A patch point of a fixture: its universe key and start address.
struct PatchPoint
{
    uint32_t universeKey = 0;
    uint16_t startAddress = 0;
};

} // namespace ScriptApi

namespace ScriptFixtures {

// The fixture's custom property texts, as a table pushed on the stack; inside a protected
// call, as ScriptApi::pushCustomPropertiesTable.
void pushCustomPropertiesTable(lua_State* L, int32_t fixtureId);

void registerFunctions(ScriptApi::Binding::Namespace& target);
void registerConstants(ScriptApi::Binding::Namespace& target);
void registerPatchPoint(ScriptApi::Binding::Namespace& target);

} // namespace ScriptFixtures
