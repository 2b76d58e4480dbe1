#pragma once

#include <memory>

#include <lua.hpp>

#include "script/binding/lua_binding.h"

// The small pieces every class of the IO-module API is bound with: members given as plain
// Lua C functions, the object behind a shared handle, class arguments that refuse nil,
// and handler properties that keep any value.
namespace IoMLuaApi::Bind {

using namespace ScriptApi::Binding;

inline void addMethod(ClassBuilderBase& builder, const char* name, lua_CFunction function)
{
    lua_pushcfunction(builder.state(), function);
    builder.addMethodRaw(name);
}

inline void addGetter(ClassBuilderBase& builder, const char* name, lua_CFunction getter)
{
    lua_pushcfunction(builder.state(), getter);
    builder.addPropertyRaw(name);
}

inline void addProperty(ClassBuilderBase& builder, const char* name, lua_CFunction getter, lua_CFunction setter)
{
    addGetter(builder, name, getter);
    lua_pushcfunction(builder.state(), setter);
    builder.addSetterRaw(name);
}

// The object behind the shared handle H at index (the receiver by default).
template <class H>
auto& objectAt(lua_State* L, int index = 1)
{
    return *checkObject<H>(L, index).object;
}

// An object argument: nil or a missing one is refused before the class is checked.
template <class T>
T& referenceArgument(lua_State* L, int index)
{
    if (lua_isnoneornil(L, index))
        throw ScriptError("nil passed to reference");
    return checkObject<T>(L, index);
}

// The handler properties: any value is kept.
template <class H, class O, LuaRef O::*Member>
int getHandler(lua_State* L)
{
    return guardedCall(L, [&] {
        (objectAt<H>(L).*Member).push(L);
        return 1;
    });
}

template <class H, class O, LuaRef O::*Member>
int setHandler(lua_State* L)
{
    return guardedCall(L, [&] {
        objectAt<H>(L).*Member = LuaRef(L, 2);
        return 0;
    });
}

template <class H, class O, LuaRef O::*Member>
void addHandler(ClassBuilderBase& builder, const char* name)
{
    addProperty(builder, name, &getHandler<H, O, Member>, &setHandler<H, O, Member>);
}

} // namespace IoMLuaApi::Bind
