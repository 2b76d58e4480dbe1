/*
 * Loads IO-module scripts and runs their handlers in protected mode. A script file passes name and
 * type checks first, then a trial compile through loadChunk whose function is dropped; callers get
 * the stored bytes and compile them again when they want to run them. The four handler calls
 * differ just in a small pusher function and an untyped pointer to its argument, while callWith
 * does the shared work of type check, clock refresh, push, deadline, call and logging. Once
 * callWith has noted the stack top, its returns put the stack back to it.
 */
#include "io_modules/iom_lua_utils.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <lua.hpp>

#include "core/encrypted_file.h"
#include "io/lua_controller.h"
#include "os/log_message.h"
#include "script/script_sandbox.h"

namespace IoMLuaUtils {

namespace iom_lua_utils_detail {

QString trText(const char* text)
{
    return QCoreApplication::translate("IoMLuaUtils", text);
}

QByteArray unscrambled(const QByteArray& bytes)
{
    // QBuffer works on a QByteArray it can write to and does not own, so it gets a local copy that
    // outlives it.
    QByteArray stored = bytes;
    QBuffer buffer(&stored);
    BasicEncryptedFile file(&buffer);
    if (!file.openRead())
        return {};
    return file.read(stored.size());
}

constexpr unsigned HANDLER_LOG = 5;

// Pushes the argument of a handler call; the number of arguments pushed.
using ArgumentPusher = int (*)(lua_State* L, const void* argument);

// The argument pointer is used only while pushArgument runs, so the wrappers may pass the address
// of their own parameter.
LuaRef callWith(lua_State* L, const LuaRef& handler, const QString& name, ArgumentPusher pushArgument,
                const void* argument)
{
    if (!L)
        return {};
    const int top = lua_gettop(L);
    handler.push(L);
    const int type = lua_type(L, -1);
    // The raw type decides: a table with a __call metamethod is refused as well. nil stays silent
    // because a handler is optional.
    if (type != LUA_TFUNCTION) {
        lua_settop(L, top);
        if (type != LUA_TNIL)
            logMessage(HANDLER_LOG, 2, "%s must be a function.", name.toUtf8().constData());
        return {};
    }
    refreshSharedLocalTime();
    int count = 0;
    try {
        count = pushArgument(L, argument);
    } catch (const std::exception& error) {
        // Drops the handler and whatever arguments were pushed before the error.
        lua_settop(L, top);
        logMessage(HANDLER_LOG, 2, "Error calling %s: %s", name.toUtf8().constData(), error.what());
        return {};
    }
    int status = LUA_OK;
    {
        // The scope ends right after the call, so the deadline covers the handler's run and not
        // the logging below.
        ScriptApi::ScopedRunDeadline deadline(L);
        status = lua_pcall(L, count, 1, 0);
    }
    if (status != LUA_OK) {
        const char* text = lua_tostring(L, -1);
        // The text is copied before the stack is cut, because Lua may free a string that is no
        // longer on it. An error value such as a table has no text and gets the fixed message.
        const QByteArray message = text ? QByteArray(text) : QByteArray("(error object is not a string)");
        lua_settop(L, top);
        logMessage(HANDLER_LOG, 2, "Error calling %s: %s", name.toUtf8().constData(), message.constData());
        return {};
    }
    // Taken before the stack is cut, since it refers to the top slot.
    LuaRef result(L, -1);
    lua_settop(L, top);
    return result;
}

int pushNothing(lua_State*, const void*)
{
    return 0;
}

int pushReferenced(lua_State* L, const void* argument)
{
    static_cast<const LuaRef*>(argument)->push(L);
    return 1;
}

int pushFlag(lua_State* L, const void* argument)
{
    lua_pushboolean(L, *static_cast<const bool*>(argument));
    return 1;
}

int pushByFunction(lua_State* L, const void* argument)
{
    return (*static_cast<const std::function<int(lua_State*)>*>(argument))(L);
}

} // namespace iom_lua_utils_detail

using namespace iom_lua_utils_detail;

int loadChunk(lua_State* L, const QByteArray& bytes, bool scrambled, const QString& chunkName)
{
    const QByteArray text = scrambled ? unscrambled(bytes) : bytes;
    const QByteArray name = chunkName.toUtf8();
    return ScriptApi::loadTextChunk(L, text.constData(), size_t(text.size()), name.constData());
}

bool liesInsideFolder(const QString& path, const QString& folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalPath.isEmpty())
        return true;
    return canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

LuaRef callHandler(lua_State* L, const LuaRef& handler, const QString& name)
{
    return callWith(L, handler, name, &pushNothing, nullptr);
}

LuaRef callHandlerWithValue(lua_State* L, const LuaRef& handler, const QString& name, const LuaRef& value)
{
    return callWith(L, handler, name, &pushReferenced, &value);
}

LuaRef callHandlerWithFlag(lua_State* L, const LuaRef& handler, const QString& name, bool flag)
{
    return callWith(L, handler, name, &pushFlag, &flag);
}

LuaRef callHandlerWithArguments(lua_State* L, const LuaRef& handler, const QString& name,
                                const std::function<int(lua_State*)>& pushArguments)
{
    return callWith(L, handler, name, &pushByFunction, &pushArguments);
}

bool readScriptFile(const QString& path, bool scrambled, lua_State* L, QByteArray& bytes, QString& error,
                    const QString& chunkName)
{
    bytes.clear();
    const QString expectedSuffix = scrambled ? QStringLiteral("lua.dat") : QStringLiteral("lua");
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        error = trText("File could not be found");
        return false;
    }
    // The complete suffix starts at the first dot of the name: "a.lua" passes as plain, "a.b.lua"
    // has "b.lua" and is refused.
    if (info.completeSuffix() != expectedSuffix) {
        error = trText("File must be in the .lua format");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = trText("File could not be opened");
        return false;
    }
    const QByteArray stored = file.readAll();
    const int top = lua_gettop(L);
    const int status = loadChunk(L, stored, scrambled, chunkName);
    if (status != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        error = trText("Failed to load %1: %2").arg(chunkName, QString::fromUtf8(message ? message : ""));
        lua_settop(L, top);
        return false;
    }
    lua_settop(L, top);
    // Set only after the compile succeeded; on failure bytes stays empty from the clear above.
    bytes = stored;
    return true;
}

} // namespace IoMLuaUtils
