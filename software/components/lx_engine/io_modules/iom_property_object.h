#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "script/binding/lua_binding.h"

struct lua_State;

// One property that a module or an instance offers its script: reads the current stored
// value by name, and keeps the is_enabled and is_visible values the script assigns.
class IoMPropertyObject
{
public:
    IoMPropertyObject(uint32_t ownerId, const QString& name, lua_State* L) : m_ownerId(ownerId), m_name(name), m_state(L) {}

    uint32_t ownerId() const { return m_ownerId; }
    const QString& name() const { return m_name; }
    // The current value of the property of the stored instance (array 41) or IO module
    // (array 40); nil when the owner no longer exists.
    ScriptApi::Binding::LuaRef instanceValue() const;
    ScriptApi::Binding::LuaRef moduleValue() const;

    ScriptApi::Binding::LuaRef isEnabled;
    ScriptApi::Binding::LuaRef isVisible;

private:
    uint32_t m_ownerId;
    QString m_name;
    lua_State* m_state;
};
