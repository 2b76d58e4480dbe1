#include "io_modules/iom_lua_api.h"

#include <string>
#include <vector>

#include <lua.hpp>

#include "io_modules/io_module.h"
#include "io_modules/iom_runtime_module.h"
#include "io_modules/script_api_constants.h"
#include "script/binding/lua_binding.h"

namespace IoMLuaApi {

namespace iom_lua_api_detail {

using namespace ScriptApi::Binding;

// The first API versions of the gated members.
constexpr SoftwareVersion TIME_CHANGE_VERSION{2, 1, 0};
constexpr SoftwareVersion STATUS_AND_NAMES_VERSION{2, 2, 0};

// "source:line: " of the innermost script code on the stack, as Lua's own errors show it.
std::string scriptPosition(lua_State* L)
{
    lua_Debug frame;
    for (int level = 1; lua_getstack(L, level, &frame); ++level) {
        if (lua_getinfo(L, "Sl", &frame) && frame.currentline > 0)
            return std::string(frame.short_src) + ":" + std::to_string(frame.currentline) + ": ";
    }
    return {};
}

// A member that the module's API version does not have yet: a release of the gate's
// version or any later one passes, a pre-release of it does not.
void checkGate(lua_State* L, const SoftwareVersion& apiVersion, const SoftwareVersion& gate, const char* member)
{
    if (apiVersion >= gate)
        return;
    throw ScriptError(scriptPosition(L) + member + " requires API version " + std::to_string(gate.major()) + "."
                      + std::to_string(gate.minor()) + " or newer");
}

// --- Whom an object reaches ------------------------------------------------------------------

IoMRuntimeModule& moduleOf(IoMModuleObject& object)
{
    return *object.module;
}

IoMRuntimeModule& moduleOf(IoMInstanceEnvModule& object)
{
    return *object.module;
}

template <class T>
IoMRuntimeInstance& instanceOf(T& object)
{
    if (!object.link || !*object.link)
        throw ScriptError("The IO module instance no longer exists");
    return **object.link;
}

// The handler a property names and the API version that gates it.
template <class T>
LuaRef& handlerOf(T& object, IoMHandler which, SoftwareVersion& apiVersion)
{
    if constexpr (std::is_same_v<T, IoMModuleObject>) {
        apiVersion = moduleOf(object).apiVersion();
        return moduleOf(object).handler(which);
    } else {
        IoMRuntimeInstance& instance = instanceOf(object);
        apiVersion = instance.moduleRuntime().apiVersion();
        return instance.handler(which);
    }
}

// The getter (Set false: pushes the handler) and the setter (Set true: keeps any value)
// of a handler property.
template <class T, IoMHandler Which, bool Set>
int accessHandler(lua_State* L)
{
    return guardedCall(L, [&] {
        SoftwareVersion apiVersion;
        LuaRef& handler = handlerOf(checkObject<T>(L, 1), Which, apiVersion);
        if constexpr (Which == IoMHandler::TimeChange)
            checkGate(L, apiVersion, TIME_CHANGE_VERSION, "time_change");
        if constexpr (Set) {
            handler = LuaRef(L, 2);
            return 0;
        } else {
            handler.push(L);
            return 1;
        }
    });
}

template <class T, IoMHandler Which>
void addHandlerProperty(ClassBuilder<T>& builder, const char* name)
{
    lua_State* L = builder.state();
    lua_pushcfunction(L, (&accessHandler<T, Which, false>));
    builder.addPropertyRaw(name);
    lua_pushcfunction(L, (&accessHandler<T, Which, true>));
    builder.addSetterRaw(name);
}

// --- Instance members ------------------------------------------------------------------------

template <class T>
int instanceName(lua_State* L)
{
    return guardedCall(L, [&] { return detail::pushResultProtected(L, instanceOf(checkObject<T>(L, 1)).name()); });
}

template <class T>
int getStatus(lua_State* L)
{
    return guardedCall(L, [&] {
        IoMRuntimeInstance& instance = instanceOf(checkObject<T>(L, 1));
        checkGate(L, instance.moduleRuntime().apiVersion(), STATUS_AND_NAMES_VERSION, "get_status");
        QString value;
        if (!instance.getStatus(checkQString(L, 2), value)) {
            lua_pushnil(L);
            return 1;
        }
        return detail::pushResultProtected(L, value);
    });
}

template <class T>
int setStatus(lua_State* L)
{
    return guardedCall(L, [&] {
        IoMRuntimeInstance& instance = instanceOf(checkObject<T>(L, 1));
        checkGate(L, instance.moduleRuntime().apiVersion(), STATUS_AND_NAMES_VERSION, "set_status");
        instance.setStatus(checkQString(L, 2), checkQString(L, 3));
        return 0;
    });
}

template <class T>
int broadcast(lua_State* L)
{
    return guardedCall(L, [&] {
        IoMRuntimeInstance& instance = instanceOf(checkObject<T>(L, 1));
        if (lua_type(L, 2) != LUA_TTABLE)
            throw ArgumentError(2, "table expected, got " + typeName(L, 2));
        std::vector<ScriptApi::Variant> values;
        const lua_Integer count = lua_Integer(lua_rawlen(L, 2));
        for (lua_Integer i = 1; i <= count; ++i) {
            lua_rawgeti(L, 2, i);
            values.push_back(ScriptApi::Variant::fromLua(L, -1));
            lua_pop(L, 1);
        }
        instance.broadcast(std::move(values));
        return 0;
    });
}

// The handler properties modules and instances share.
template <class T>
void addLifecycleHandlers(ClassBuilder<T>& builder)
{
    addHandlerProperty<T, IoMHandler::Initialise>(builder, "initialise");
    addHandlerProperty<T, IoMHandler::Initialise>(builder, "initialize");
    addHandlerProperty<T, IoMHandler::Cleanup>(builder, "cleanup");
    addHandlerProperty<T, IoMHandler::NetUp>(builder, "net_up");
    addHandlerProperty<T, IoMHandler::NetDown>(builder, "net_down");
    addHandlerProperty<T, IoMHandler::TimeChange>(builder, "time_change");
}

template <class T>
void addInstanceMembers(ClassBuilder<T>& builder)
{
    lua_State* L = builder.state();
    lua_pushcfunction(L, &instanceName<T>);
    builder.addPropertyRaw("name");
    lua_pushcfunction(L, &getStatus<T>);
    builder.addMethodRaw("get_status");
    lua_pushcfunction(L, &setStatus<T>);
    builder.addMethodRaw("set_status");
    lua_pushcfunction(L, &broadcast<T>);
    builder.addMethodRaw("broadcast");
    addLifecycleHandlers(builder);
    addHandlerProperty<T, IoMHandler::BroadcastEvent>(builder, "broadcast_event");
}

// --- Module members --------------------------------------------------------------------------

template <class T>
int sharedTable(lua_State* L)
{
    return guardedCall(L, [&] {
        moduleOf(checkObject<T>(L, 1)).sharedTable().push(L);
        return 1;
    });
}

enum class PackageText
{
    Name,
    Version,
    ApiVersion,
};

template <class T, PackageText Which>
int packageText(lua_State* L)
{
    static constexpr const char* names[] = {"name", "version", "api_version"};
    return guardedCall(L, [&] {
        IoMRuntimeModule& module = moduleOf(checkObject<T>(L, 1));
        checkGate(L, module.apiVersion(), STATUS_AND_NAMES_VERSION, names[int(Which)]);
        QString text;
        if (module.module()) {
            const IoMPackage& package = module.module()->package;
            text = Which == PackageText::Name      ? package.name
                 : Which == PackageText::Version ? package.version.toString()
                                                 : package.apiVersion.toString();
        }
        return detail::pushResultProtected(L, text);
    });
}

template <class T>
void addModuleMembers(ClassBuilder<T>& builder)
{
    lua_State* L = builder.state();
    lua_pushcfunction(L, &sharedTable<T>);
    builder.addPropertyRaw("shared_table");
    lua_pushcfunction(L, (&packageText<T, PackageText::Name>));
    builder.addPropertyRaw("name");
    lua_pushcfunction(L, (&packageText<T, PackageText::Version>));
    builder.addPropertyRaw("version");
    lua_pushcfunction(L, (&packageText<T, PackageText::ApiVersion>));
    builder.addPropertyRaw("api_version");
}

} // namespace iom_lua_api_detail

using namespace iom_lua_api_detail;

const std::set<SoftwareVersion>& supportedVersions()
{
    static const std::set<SoftwareVersion> versions = [] {
        std::set<SoftwareVersion> all;
        for (const ScriptApi::IoModuleApiVersion& version : ScriptApi::supportedIoModuleVersions())
            all.insert(SoftwareVersion(version.major, version.minor, version.patch));
        return all;
    }();
    return versions;
}

QString versionNamespaceName(const SoftwareVersion& version)
{
    return ScriptApi::IoModuleApiVersion{version.major(), version.minor(), version.patch()}.namespaceName();
}

void registerFunctions(lua_State* L)
{
    for (const SoftwareVersion& version : supportedVersions()) {
        const QByteArray name = versionNamespaceName(version).toLatin1();
        Namespace versionNamespace(L, name.constData());
    }
    {
        Namespace v1(L, "v1");
        ClassBuilder<IoMInstanceObjectV1> instance(v1, "Module");
        addInstanceMembers(instance);
    }
    Namespace v2(L, "v2");
    {
        ClassBuilder<IoMModuleObject> module(v2, "Module");
        addModuleMembers(module);
        addLifecycleHandlers(module);
    }
    {
        ClassBuilder<IoMInstanceEnvModule> envModule(v2, "InstanceEnvModule");
        addModuleMembers(envModule);
    }
    {
        ClassBuilder<IoMInstanceObjectV2> instance(v2, "Instance");
        addInstanceMembers(instance);
    }
}

} // namespace IoMLuaApi
