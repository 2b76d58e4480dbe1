#pragma once

#include <functional>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "script/binding/lua_binding.h"

struct lua_State;

// Reading and compiling IO-module script files. Scripts come inside project files from
// other people, so they compile as text only: a precompiled (binary) chunk is refused
// whether it comes plain or scrambled.
namespace IoMLuaUtils {

// Checks that the file exists, has the complete suffix "lua" (plain) or "lua.dat"
// (scrambled), can be read and compiles under chunkName. On success bytes holds the file
// as stored (still scrambled for a scrambled file); on failure error says why. The Lua
// stack is left as it was either way.
bool readScriptFile(const QString& path, bool scrambled, lua_State* L, QByteArray& bytes, QString& error,
                    const QString& chunkName);

// Compiles bytes (unscrambled first when scrambled) as a text chunk called chunkName and
// leaves the function, or the error message, on top of the stack. Lua's load status.
int loadChunk(lua_State* L, const QByteArray& bytes, bool scrambled, const QString& chunkName);

// Whether path, once links are followed, lies inside folder. Script names come from the
// project file and from scripts, so nothing may reach files outside the module's own
// folder. A path that does not exist counts as inside: the reader reports it missing.
bool liesInsideFolder(const QString& path, const QString& folder);

// --- Handler calls --------------------------------------------------------------------------
// Every IO-module service calls script handlers this way. A function is called in
// protected mode (under the state's run budget, the shared local time refreshed first)
// with no argument, the referenced value or a boolean, and exactly one result, which
// comes back as a new reference. A Lua error is logged as "Error calling <name>: <message>"
// and a value that is neither a function nor nil as "<name> must be a function." (category
// 5, severity 2); both give an empty reference. A nil handler is not called.
using LuaRef = ScriptApi::Binding::LuaRef;
LuaRef callHandler(lua_State* L, const LuaRef& handler, const QString& name);
LuaRef callHandlerWithValue(lua_State* L, const LuaRef& handler, const QString& name, const LuaRef& value);
LuaRef callHandlerWithFlag(lua_State* L, const LuaRef& handler, const QString& name, bool flag);
// The same with the arguments pushArguments pushes (it returns how many). A C++ error
// while they are pushed (an unregistered class) is logged as an error of the call.
LuaRef callHandlerWithArguments(lua_State* L, const LuaRef& handler, const QString& name,
                                const std::function<int(lua_State*)>& pushArguments);

} // namespace IoMLuaUtils
