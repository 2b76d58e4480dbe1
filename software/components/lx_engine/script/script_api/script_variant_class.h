#pragma once

#include <optional>

#include "script/script_variant.h"

namespace ScriptApi {

namespace Binding {
class Namespace;
}

// The Lua class "Variant" in the target: the type tests, the typed properties (a getter
// whose conversion fails logs why and answers 0 or nil), the constructor call
// Variant(value [, range]) and the arithmetic, concatenation and text metamethods.
void registerVariantClass(Binding::Namespace& target);

// The operators of the class. Both operands become Variants as arguments do; when either
// is a real the result is a Lua number (sums and differences cut toward zero), otherwise
// a 32-bit integer that wraps. An integer division by zero (or by a value that is no
// integer) is a script error.
int variantAdd(lua_State* L);
int variantSubtract(lua_State* L);
int variantMultiply(lua_State* L);
int variantDivide(lua_State* L);
int variantConcatenate(lua_State* L);

// get_trigger_variable(i): a copy of captured variable i (from 1) of the trigger event
// being served; nil with a log line when i is no integer or out of range.
std::optional<Variant> getTriggerVariable(Variant index);

} // namespace ScriptApi
