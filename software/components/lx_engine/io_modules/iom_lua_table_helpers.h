#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QVariant>

#include "script/binding/lua_binding.h"
#include "script/script_variant.h"

struct lua_State;

// The conversions between the property maps and captured variables of IO modules and
// Lua: values, plain and resolved property tables, tables back to property maps, variable
// arrays both ways, and the read-only views through which handlers see their tables.
// Problems are logged (category 5, severity 2) and leave the entry out.
namespace IoMLuaUtils {

using LuaRef = ScriptApi::Binding::LuaRef;
using Variables = std::vector<ScriptApi::Variant>;

// Allowed value types of createPropertyMap.
enum PropertyValueTypes : uint8_t
{
    BOOLEAN_VALUES = 2,
    NUMBER_VALUES = 4,
    STRING_VALUES = 8,
    TABLE_VALUES = 16,
};

// bool, int, double, lists, texts and the resource keys; anything else gives nil and is
// reported as a program error.
LuaRef qVariantToLuaValue(lua_State* L, const QVariant& value);
void setTableValue(lua_State* L, const LuaRef& table, const QString& key, const QVariant& value);
LuaRef propertyTable(lua_State* L, const QVariantMap& properties);
// Placeholders (IoMVariable values) take the captured value of their variable, converted
// to the type they expect; ok reports whether every one could.
LuaRef resolvedPropertyTable(lua_State* L, const QVariantMap& properties, const Variables& variables,
                             const QString& name, bool& ok);
// An empty table that reads through to source and refuses every assignment.
LuaRef readOnlyTable(lua_State* L, const LuaRef& source, const QString& name);
QVariantMap createPropertyMap(lua_State* L, const LuaRef& table, uint8_t allowedTypes, const QString& name,
                              bool quiet);
// An array of Variant objects; omitLast leaves the last variable out.
LuaRef variablesToLua(lua_State* L, const Variables& variables, bool omitLast);
// The array's values from key 1 on, read with Variant::fromLua; name prefixes the
// messages about keys and values it refuses.
Variables variablesFromLua(lua_State* L, const LuaRef& table, const QString& name);
// Reads the values of the table at index as variablesFromLua does.
Variables variablesFromLuaAt(lua_State* L, int index, const QString& name);
// The new variables start with the old ones (more may follow).
bool variablesExtend(const Variables& newVariables, const Variables& oldVariables);

} // namespace IoMLuaUtils
