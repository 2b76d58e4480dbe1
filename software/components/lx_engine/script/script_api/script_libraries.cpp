#include "script/script_api/script_libraries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <lua.hpp>

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>

#include "os/log_message.h"
#include "script/binding/lua_binding.h"
#include "script/script_api/script_patterns.h"
#include "script/script_sandbox.h"

namespace ScriptApi {

namespace script_libraries_detail {

constexpr unsigned scriptLogCategory = 6;
constexpr int severityNormal = 2;
constexpr int severityDebug = 5;

// The methods the hash functions accept: the seven the API names (MD4 to SHA-512) and
// the SHA-3 family that the same facility offers.
constexpr lua_Integer lastHashMethod = QCryptographicHash::RealSha3_512;

int errorTriple(lua_State* L, int error)
{
    lua_pushnil(L);
    lua_pushstring(L, std::strerror(error));
    lua_pushinteger(L, error);
    return 3;
}

int nameOfNoFile(lua_State* L)
{
    // No file object can exist in a script state, so nothing is a file.
    lua_pushnil(L);
    return 1;
}

// Checks the method argument at index and answers the digest length, raising
// "Invalid hash method" for a method the hash facility does not know.
int checkHashMethod(lua_State* L, int index, QCryptographicHash::Algorithm& algorithm)
{
    const lua_Integer method = luaL_checkinteger(L, index);
    if (method < 0 || method > lastHashMethod)
        return luaL_error(L, "Invalid hash method");
    algorithm = static_cast<QCryptographicHash::Algorithm>(method);
    const int length = QCryptographicHash::hashLength(algorithm);
    if (length <= 0)
        return luaL_error(L, "Invalid hash method");
    return length;
}

// Hashes size bytes into digest (room for 64) and answers the digest's length. Qt's
// objects are gone before Lua can raise an error in the caller.
size_t digestOf(const char* bytes, size_t size, QCryptographicHash::Algorithm algorithm, char* digest)
{
    const QByteArray result =
        QCryptographicHash::hash(QByteArrayView(bytes, static_cast<qsizetype>(size)), algorithm);
    const size_t length = std::min<size_t>(static_cast<size_t>(result.size()), 64);
    std::memcpy(digest, result.constData(), length);
    return length;
}

// setmetatable without finalizers: the collector runs __gc with hooks off (after a run's
// deadline is cleared, and when the state closes), so a script's finalizer would run
// unbounded on the thread that collects. Upvalue 1 is the base library's setmetatable.
int setMetatableWithoutFinalizer(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        const bool finalizer = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        if (finalizer)
            return luaL_error(L, "finalizers (__gc) are not available to scripts");
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// The message handler that xpcall hands to Lua in place of the script's (upvalue 1). Lua
// calls a handler where the error was raised; for the deadline's error that is inside the
// hook, with hooks off, where nothing would stop the script's handler. Once the time is up
// the error therefore goes through unchanged.
int messageHandlerWithinDeadline(lua_State* L)
{
    if (runDeadlinePassed(L))
        return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// xpcall(f, msgh, ...) whose message handler runs only within the run's deadline.
// Upvalue 1 is the base library's xpcall.
int xpcallWithinDeadline(lua_State* L)
{
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, &messageHandlerWithinDeadline, 1);
    lua_replace(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Replaces the global function name by wrapper, a closure over it. Opened again into the
// same state (a new project in the same runner), a function is wrapped once only.
void wrapGlobalFunction(lua_State* L, const char* name, lua_CFunction wrapper)
{
    lua_getglobal(L, name);
    if (lua_tocfunction(L, -1) == wrapper) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, wrapper, 1);
    lua_setglobal(L, name);
}

} // namespace script_libraries_detail

using namespace script_libraries_detail;

int refusedIoFunction(lua_State* L)
{
    return errorTriple(L, EPERM);
}

int sudoExecute(lua_State* L)
{
    return errorTriple(L, EINVAL);
}

int openRestrictedIoLibrary(lua_State* L)
{
    // The standard library is not opened at all: "lines", "input" and "output" open files
    // by name and "read" would block the engine on the process's standard input, so every
    // entry that reaches a file or a stream is refused like "open".
    static const char* const refused[] = {"close", "flush", "open", "lines", "input", "output", "read", "write", "tmpfile"};
    lua_createtable(L, 0, 10);
    for (const char* name : refused) {
        lua_pushcfunction(L, &refusedIoFunction);
        lua_setfield(L, -2, name);
    }
    lua_pushcfunction(L, &nameOfNoFile);
    lua_setfield(L, -2, "type");
    return 1;
}

int openSudoLibrary(lua_State* L)
{
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &sudoExecute);
    lua_setfield(L, -2, "execute");
    return 1;
}

void openLibraries(lua_State* L)
{
    Binding::installPanicHandler(L);
    luaL_requiref(L, "", &luaopen_base, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_TABLIBNAME, &luaopen_table, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_IOLIBNAME, &openRestrictedIoLibrary, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_STRLIBNAME, &luaopen_string, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_MATHLIBNAME, &luaopen_math, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_UTF8LIBNAME, &luaopen_utf8, 1);
    lua_pop(L, 1);
    luaL_requiref(L, "sudo", &openSudoLibrary, 1);
    lua_pop(L, 1);

    // What would let a script reach files or run bytecode.
    lua_pushnil(L);
    lua_setglobal(L, "dofile");
    lua_pushnil(L);
    lua_setglobal(L, "loadfile");
    // Without an environment of its own to load into (see safeLoad).
    lua_pushnil(L);
    lua_pushcclosure(L, &safeLoad, 1);
    lua_setglobal(L, "load");
    wrapGlobalFunction(L, "setmetatable", &setMetatableWithoutFinalizer);
    wrapGlobalFunction(L, "xpcall", &xpcallWithinDeadline);
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    installPatternFunctions(L, -1);
    lua_pop(L, 1);
    // Strings share one metatable whose __index is the real string table; hide it.
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) {
        lua_pushliteral(L, "string");
        lua_setfield(L, -2, "__metatable");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    lua_pushcfunction(L, &print);
    lua_setglobal(L, "print");
}

int print(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count == 0)
        return 0;
    luaL_Buffer line;
    luaL_buffinit(L, &line);
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            luaL_addchar(&line, '\t');
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&line);
    }
    luaL_pushresult(&line);
    logMessage(scriptLogCategory, severityDebug, "%s", lua_tostring(L, -1));
    lua_settop(L, count);
    return 0;
}

int log(lua_State* L)
{
    int count = lua_gettop(L);
    int severity = severityNormal;
    int message = 1;
    if (count == 2) {
        if (!lua_isnumber(L, 1)) {
            const char* shown = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : luaL_typename(L, 1);
            logMessage(scriptLogCategory, severityNormal, "%sInvalid log level [%s].", scriptLogPrefix, shown);
            return 0;
        }
        // A float without an exact integer value reads as 0.
        severity = Binding::narrowInteger(lua_tointeger(L, 1));
        message = 2;
    } else if (count == 0) {
        lua_settop(L, 1);
        count = 1;
    }
    size_t size = 0;
    const char* text = luaL_tolstring(L, message, &size);
    logMessage(scriptLogCategory, severity, "%s", size == 0 ? "\n" : text);
    lua_settop(L, count);
    return 0;
}

int getLogLevel(lua_State* L)
{
    lua_pushinteger(L, severityDebug);
    return 1;
}

int setLogLevel(lua_State* L)
{
    luaL_checkinteger(L, 1);
    return 0;
}

int formatRawData(lua_State* L)
{
    size_t size = 0;
    const char* bytes = luaL_checklstring(L, 1, &size);
    size_t separatorSize = 0;
    const char* separator = lua_gettop(L) >= 2 ? luaL_checklstring(L, 2, &separatorSize) : "";
    luaL_Buffer text;
    luaL_buffinit(L, &text);
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < size; ++i) {
        if (i > 0)
            luaL_addlstring(&text, separator, separatorSize);
        const auto byte = static_cast<unsigned char>(bytes[i]);
        luaL_addchar(&text, digits[byte >> 4]);
        luaL_addchar(&text, digits[byte & 0x0f]);
    }
    luaL_pushresult(&text);
    return 1;
}

int hashString(lua_State* L)
{
    QCryptographicHash::Algorithm algorithm{};
    checkHashMethod(L, 2, algorithm);
    size_t size = 0;
    const char* bytes = lua_isstring(L, 1) ? lua_tolstring(L, 1, &size) : "";
    char digest[64];
    const size_t length = digestOf(bytes, size, algorithm, digest);
    lua_pushlstring(L, digest, length);
    return 1;
}

int hashTable(lua_State* L)
{
    QCryptographicHash::Algorithm algorithm{};
    checkHashMethod(L, 2, algorithm);
    if (!lua_istable(L, 1))
        return luaL_error(L, "Argument #1 not a table");

    lua_Integer count = 0;
    while (lua_rawgeti(L, 1, count + 1) == LUA_TNUMBER) {
        lua_pop(L, 1);
        ++count;
    }
    lua_pop(L, 1);

    // The message lives in a userdata, so an error on the way leaks nothing.
    auto* message = static_cast<char*>(lua_newuserdata(L, static_cast<size_t>(count)));
    for (lua_Integer i = 0; i < count; ++i) {
        lua_rawgeti(L, 1, i + 1);
        int isInteger = 0;
        const lua_Integer value = lua_tointegerx(L, -1, &isInteger);
        if (!isInteger)
            return luaL_error(L, "number has no integer representation");
        message[i] = static_cast<char>(value & 0xff);
        lua_pop(L, 1);
    }
    char digest[64];
    const size_t length = digestOf(message, static_cast<size_t>(count), algorithm, digest);
    lua_createtable(L, static_cast<int>(length), 0);
    for (size_t i = 0; i < length; ++i) {
        lua_pushinteger(L, static_cast<unsigned char>(digest[i]));
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

} // namespace ScriptApi
