#include "io_modules/iom_sandbox.h"

#include <cstring>

#include <lua.hpp>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include "io/lua_controller.h"
#include "io_modules/iom_lua_api.h"
#include "io_modules/iom_lua_utils.h"
#include "io_modules/iom_package.h"
#include "io_modules/script_api_constants.h"
#include "script/script_sandbox.h"

namespace IoMSandbox {

namespace iom_sandbox_detail {

// From this API version on, scripts also get the restricted "io" and "utf8".
constexpr SoftwareVersion IO_LIBRARIES_VERSION{2, 4, 0};

// The base functions an environment offers, in the order they are copied.
const char* const BASE_FUNCTIONS[] = {
    "assert", "collectgarbage", "error",    "ipairs", "next",   "pairs",    "pcall",        "print",  "select",
    "tonumber", "tostring",     "type",     "_VERSION", "xpcall", "getmetatable", "setmetatable", "rawset", "rawget",
};

QByteArray idText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces).toLatin1();
}

QByteArray cacheKey(const char* idText)
{
    return QByteArray(idText) + "_LOADED";
}

// Copies the global called name into the environment under key. A table is offered as a
// read-only view, since the state's tables are shared by every sandbox of the module.
void copyEntry(lua_State* L, int env, int globals, int cache, const char* name, const char* key)
{
    lua_getfield(L, globals, name);
    if (lua_type(L, -1) == LUA_TTABLE) {
        ScriptApi::pushReadOnlyView(L, -1, cache);
        lua_remove(L, -2);
    }
    lua_setfield(L, env, key);
}

// collectgarbage whose "stop" answers as Lua does but leaves the collector running: a
// stopped collector would stay stopped for every later run of the module's state.
// Upvalue 1 is the base library's collectgarbage.
int collectGarbageKeepingCollector(lua_State* L)
{
    const char* option = luaL_optstring(L, 1, "collect");
    if (std::strcmp(option, "stop") == 0) {
        lua_pushinteger(L, 0);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Pushes the sandbox's module cache, made empty when it does not exist yet.
void pushModuleCache(lua_State* L, const char* idText)
{
    lua_pushfstring(L, "%s_LOADED", idText);
    lua_pushvalue(L, -1);
    if (lua_rawget(L, LUA_REGISTRYINDEX) == LUA_TTABLE) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_remove(L, -2);
}

// --- require ---------------------------------------------------------------------------------
// Lua raises errors with longjmp, which skips C++ destructors: the helpers below hold the
// C++ objects and hand their results over on the Lua stack; require itself holds none
// when it raises.

int pushTextUnprotected(lua_State* L)
{
    const auto* text = static_cast<const QByteArray*>(lua_touserdata(L, 1));
    lua_pushlstring(L, text->constData(), size_t(text->size()));
    return 1;
}

// Pushes text; false when the state could not take it (nothing pushed).
bool pushText(lua_State* L, const QByteArray& text)
{
    lua_pushcfunction(L, &pushTextUnprotected);
    lua_pushlightuserdata(L, const_cast<QByteArray*>(&text));
    if (lua_pcall(L, 1, 1, 0) == LUA_OK)
        return true;
    lua_pop(L, 1);
    return false;
}

int raiseRequireError(lua_State* L, const char* name, const char* text)
{
    lua_pushfstring(L, "require \"%s\": %s", name, text);
    return lua_error(L);
}

bool isSandboxId(const char* text)
{
    return !QUuid::fromString(QLatin1String(text)).isNull();
}

bool folderHasEntries(const char* folder)
{
    const QDir dir(QString::fromUtf8(folder));
    return dir.exists() && !dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

// A regular file (links followed) inside the module folder.
bool isModuleFile(const QString& path, const QString& canonicalFolder)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    return info.canonicalFilePath().startsWith(canonicalFolder + QLatin1Char('/'));
}

// A substituted pattern that names a place outside the folder by its form; what is left
// is checked once resolved.
bool isRefusedName(const QString& name)
{
    return QDir::isAbsolutePath(name) || name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// Pushes the absolute path of the module file and answers 1, or pushes the not-found
// text and answers 0; -1 when nothing could be pushed.
int locateModule(lua_State* L, const char* folderText, const char* pathText, const char* nameText)
{
    const QString folder = QString::fromUtf8(folderText);
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QDir dir(folder);
    QString modulePart = QString::fromUtf8(nameText);
    if (modulePart.endsWith(QStringLiteral(".lua"), Qt::CaseInsensitive))
        modulePart.chop(4);
    modulePart.replace(QLatin1Char('.'), QLatin1Char('/'));

    QStringList tried;
    const QStringList patterns = QString::fromUtf8(pathText).split(QLatin1Char(';'));
    for (const QString& pattern : patterns) {
        QString substituted = pattern;
        substituted.replace(QLatin1Char('?'), modulePart);
        if (!canonicalFolder.isEmpty() && !isRefusedName(substituted)) {
            const QString candidate = QDir::cleanPath(dir.absoluteFilePath(substituted));
            if (isModuleFile(candidate, canonicalFolder))
                return pushText(L, candidate.toUtf8()) ? 1 : -1;
            const QString scrambled = candidate + QStringLiteral(".dat");
            if (isModuleFile(scrambled, canonicalFolder))
                return pushText(L, scrambled.toUtf8()) ? 1 : -1;
        }
        tried << QStringLiteral("no file %1").arg(substituted);
    }
    const QString text = QStringLiteral("Module not found: \r\n\t%1").arg(tried.join(QStringLiteral("\r\n\t")));
    return pushText(L, text.toUtf8()) ? 0 : -1;
}

// Reads, checks and compiles the module file: answers true with the chunk on top, false
// with the error text on top.
bool loadModuleFile(lua_State* L, const char* pathText)
{
    const QString path = QString::fromUtf8(pathText);
    const QFileInfo info(path);
    const bool scrambled = info.suffix() == QLatin1String(ScriptApi::ioModuleDataSuffix);
    const QString fileName = info.fileName();
    QByteArray bytes;
    QString error;
    if (!IoMLuaUtils::readScriptFile(path, scrambled, L, bytes, error, fileName)) {
        if (!pushText(L, QStringLiteral("The module could not be compiled [%1]").arg(error).toUtf8()))
            lua_pushliteral(L, "not enough memory");
        return false;
    }
    if (IoMLuaUtils::loadChunk(L, bytes, scrambled, fileName) != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        const QByteArray text = QByteArray("Error while loading the module: [") + (message ? message : "") + "]";
        lua_pop(L, 1);
        if (!pushText(L, text))
            lua_pushliteral(L, "not enough memory");
        return false;
    }
    return true;
}

} // namespace iom_sandbox_detail

using namespace iom_sandbox_detail;

void createEnvironment(lua_State* L, const SoftwareVersion& ioModuleApiVersion, uint16_t controllerApiVersion)
{
    const int env = lua_gettop(L);
    ScriptApi::pushViewCache(L);
    const int cache = lua_gettop(L);
    lua_pushglobaltable(L);
    const int globals = lua_gettop(L);

    copyEntry(L, env, globals, cache, LUA_MATHLIBNAME, LUA_MATHLIBNAME);
    copyEntry(L, env, globals, cache, LUA_STRLIBNAME, LUA_STRLIBNAME);
    copyEntry(L, env, globals, cache, LUA_TABLIBNAME, LUA_TABLIBNAME);
    if (ioModuleApiVersion >= IO_LIBRARIES_VERSION) {
        copyEntry(L, env, globals, cache, LUA_IOLIBNAME, LUA_IOLIBNAME);
        copyEntry(L, env, globals, cache, LUA_UTF8LIBNAME, LUA_UTF8LIBNAME);
    }
    const QByteArray ioModules = IoMLuaApi::versionNamespaceName(ioModuleApiVersion).toLatin1();
    copyEntry(L, env, globals, cache, ioModules.constData(), "iomodules");
    const QByteArray controller = ScriptApi::versionNamespaceName(controllerApiVersion).toLatin1();
    copyEntry(L, env, globals, cache, controller.constData(), "controller");
    for (const char* name : BASE_FUNCTIONS)
        copyEntry(L, env, globals, cache, name, name);

    lua_getfield(L, env, "collectgarbage");
    if (lua_isfunction(L, -1)) {
        lua_pushcclosure(L, &collectGarbageKeepingCollector, 1);
        lua_setfield(L, env, "collectgarbage");
    } else {
        lua_pop(L, 1);
    }
    lua_settop(L, env);
}

QUuid create(lua_State* L, const SoftwareVersion& ioModuleApiVersion, uint16_t controllerApiVersion)
{
    lua_newtable(L);
    createEnvironment(L, ioModuleApiVersion, controllerApiVersion);
    const QUuid id = QUuid::createUuid();
    lua_setglobal(L, idText(id).constData());
    return id;
}

void push(lua_State* L, const QUuid& id)
{
    lua_getglobal(L, idText(id).constData());
}

void release(lua_State* L, const QUuid& id)
{
    const QByteArray text = idText(id);
    lua_pushnil(L);
    lua_setglobal(L, text.constData());
    // The loaded modules' chunks hold the environment; without their cache the released
    // sandbox is collected instead of staying in the state until it closes.
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, cacheKey(text.constData()).constData());
}

void pushScriptEnvironment(lua_State* L, const QUuid& id)
{
    lua_newtable(L);
    lua_newtable(L);
    push(L, id);
    lua_setfield(L, -2, "__index");
    push(L, id);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setmetatable(L, -2);
}

QStringList searchPatterns(const IoMPackage& package)
{
    QStringList patterns{QStringLiteral("?"), QStringLiteral("?.lua")};
    for (const QString& path : package.fileNames) {
        const QFileInfo info(path);
        const QString fileName = info.fileName();
        if (fileName.isEmpty())
            continue;
        QString pattern = path;
        pattern.replace(fileName, QStringLiteral("?"));
        patterns << pattern << pattern + QLatin1Char('.') + info.completeSuffix();
    }
    patterns.removeDuplicates();
    patterns.sort(Qt::CaseSensitive);
    return patterns;
}

void pushPackageTable(lua_State* L, const IoMPackage& package, const QUuid& id)
{
    const QByteArray path = searchPatterns(package).join(QLatin1Char(';')).toUtf8();
    const QByteArray text = idText(id);
    lua_createtable(L, 0, 2);
    lua_pushlstring(L, path.constData(), size_t(path.size()));
    lua_setfield(L, -2, "path");
    pushModuleCache(L, text.constData());
    lua_setfield(L, -2, "loaded");
}

void pushRequire(lua_State* L, const QString& moduleFolder, const QUuid& id)
{
    const QByteArray folder = moduleFolder.toUtf8();
    const QByteArray text = idText(id);
    lua_pushlstring(L, folder.constData(), size_t(folder.size()));
    lua_pushlstring(L, text.constData(), size_t(text.size()));
    lua_pushcclosure(L, &require, 2);
}

int require(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    if (lua_type(L, lua_upvalueindex(1)) != LUA_TSTRING || lua_type(L, lua_upvalueindex(2)) != LUA_TSTRING)
        return raiseRequireError(L, name, "Internal error: require cannot locate the IoM");
    const char* folder = lua_tostring(L, lua_upvalueindex(1));
    const char* id = lua_tostring(L, lua_upvalueindex(2));
    if (!isSandboxId(id))
        return raiseRequireError(L, name, "Internal error: require could not locate the IoM sandbox");
    if (!folderHasEntries(folder))
        return raiseRequireError(L, name, "Internal error: require could not locate the IoM directory");

    lua_getglobal(L, id);  // 2: the environment
    lua_pushfstring(L, "%s_LOADED", id);
    lua_rawget(L, LUA_REGISTRYINDEX);  // 3: the cache
    if (lua_type(L, 3) == LUA_TTABLE) {
        lua_pushvalue(L, 1);
        lua_rawget(L, 3);
        if (lua_toboolean(L, -1))
            return 1;
        lua_pop(L, 1);
    }
    // A released sandbox fails here, indexing its nil environment.
    lua_getfield(L, 2, "package");
    if (!lua_istable(L, -1) || lua_getfield(L, -1, "path") != LUA_TSTRING)
        return raiseRequireError(L, name, "package.path not found or not a string, nothing to search");
    const int found = locateModule(L, folder, lua_tostring(L, -1), name);
    if (found < 0)
        return raiseRequireError(L, name, "not enough memory");
    if (found == 0)
        return raiseRequireError(L, name, lua_tostring(L, -1));
    if (!loadModuleFile(L, lua_tostring(L, -1)))
        return raiseRequireError(L, name, lua_tostring(L, -1));

    // The module chunk runs in the sandbox's environment itself.
    lua_pushvalue(L, 2);
    if (!lua_setupvalue(L, -2, 1))
        lua_pop(L, 1);
    refreshSharedLocalTime();
    int status = LUA_OK;
    {
        ScriptApi::ScopedRunDeadline deadline(L);
        status = lua_pcall(L, 0, 1, 0);
    }
    if (status != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        lua_pushfstring(L, "Error while running compiled Lua code [%s]", message ? message : "");
        return raiseRequireError(L, name, lua_tostring(L, -1));
    }
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushboolean(L, 1);
    }
    if (lua_type(L, 3) != LUA_TTABLE) {
        pushModuleCache(L, id);
        lua_replace(L, 3);
    }
    lua_pushvalue(L, 1);
    lua_insert(L, -2);
    lua_rawset(L, 3);
    lua_pushvalue(L, 1);
    lua_rawget(L, 3);
    return 1;
}

} // namespace IoMSandbox
