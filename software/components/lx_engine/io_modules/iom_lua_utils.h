#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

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

} // namespace IoMLuaUtils
