#include "io_modules/iom_lua_api.h"

#include <string>
#include <vector>

#include <lua.hpp>

#include "io_modules/io_module.h"
#include "io_modules/iom_lua_objects.h"
#include "io_modules/iom_lua_services.h"
#include "io_modules/iom_lua_table_helpers.h"
#include "io_modules/iom_runtime_module.h"
#include "io_modules/script_api_constants.h"
#include "script/binding/lua_binding.h"

namespace IoMLuaApi {

namespace iom_lua_api_detail {

using namespace ScriptApi::Binding;

struct IoMInstanceProperty
{
    std::shared_ptr<IoMPropertyObject> object;
};
struct IoMModuleProperty
{
    std::shared_ptr<IoMPropertyObject> object;
};

using InstanceTrigger = IoMShared<IoMRuntimeTrigger<IoMInstance>>;
using ModuleTrigger = IoMShared<IoMRuntimeTrigger<IoModule>>;
using ConditionValue = IoMShared<IoMRuntimeCondition>;
using ActionValue = IoMShared<IoMRuntimeAction>;

// The first API versions of the gated members.
constexpr SoftwareVersion TIME_CHANGE_VERSION{2, 1, 0};
constexpr SoftwareVersion STATUS_AND_NAMES_VERSION{2, 2, 0};
constexpr SoftwareVersion PROPERTY_OBJECT_VERSION{2, 5, 0};
constexpr SoftwareVersion MODULE_TRIGGER_VERSION{2, 6, 0};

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
        std::vector<ScriptApi::Variant> values = IoMLuaUtils::variablesFromLuaAt(
            L, 2, QStringLiteral("Broadcast from IO module instance %1").arg(instance.name()));
        instance.broadcast(std::move(values));
        return 0;
    });
}

// property(name): the current value; a name the owner does not declare is an error.
template <class T>
int propertyValue(lua_State* L)
{
    return guardedCall(L, [&] {
        T& object = checkObject<T>(L, 1);
        const QString name = checkQString(L, 2);
        std::shared_ptr<IoMPropertyObject> property;
        LuaRef value;
        if constexpr (std::is_same_v<T, IoMModuleObject> || std::is_same_v<T, IoMInstanceEnvModule>) {
            property = moduleOf(object).propertyObject(name);
            if (property)
                value = property->moduleValue();
        } else {
            property = instanceOf(object).propertyObject(name);
            if (property)
                value = property->instanceValue();
        }
        if (!property)
            throw ScriptError("Missing property: " + name.toStdString());
        value.push(L);
        return 1;
    });
}

// property_object(name, skip): gated at 2.5.0 unless skip is true; nil for an unknown name.
template <class T>
int propertyObject(lua_State* L)
{
    return guardedCall(L, [&] {
        T& object = checkObject<T>(L, 1);
        const QString name = checkQString(L, 2);
        const bool skipGate = lua_toboolean(L, 3);
        if constexpr (std::is_same_v<T, IoMModuleObject>) {
            IoMRuntimeModule& module = moduleOf(object);
            if (!skipGate)
                checkGate(L, module.apiVersion(), PROPERTY_OBJECT_VERSION, "property_object");
            if (std::shared_ptr<IoMPropertyObject> property = module.propertyObject(name))
                return detail::pushResultProtected(L, IoMModuleProperty{std::move(property)});
        } else {
            IoMRuntimeInstance& instance = instanceOf(object);
            if (!skipGate)
                checkGate(L, instance.moduleRuntime().apiVersion(), PROPERTY_OBJECT_VERSION, "property_object");
            if (std::shared_ptr<IoMPropertyObject> property = instance.propertyObject(name))
                return detail::pushResultProtected(L, IoMInstanceProperty{std::move(property)});
        }
        lua_pushnil(L);
        return 1;
    });
}

// trigger(name), condition(name), action(name): the object, or nil.
template <class T, class V, auto Lookup>
int lookUpHandlerObject(lua_State* L)
{
    return guardedCall(L, [&] {
        T& object = checkObject<T>(L, 1);
        const QString name = checkQString(L, 2);
        auto found = [&] {
            if constexpr (std::is_same_v<T, IoMModuleObject>)
                return (moduleOf(object).*Lookup)(name);
            else
                return (instanceOf(object).*Lookup)(name);
        }();
        if (!found) {
            lua_pushnil(L);
            return 1;
        }
        return detail::pushResultProtected(L, V{std::move(found)});
    });
}

template <class V, class O, LuaRef O::*Member>
int getObjectHandler(lua_State* L)
{
    return guardedCall(L, [&] {
        ((*checkObject<V>(L, 1).object).*Member).push(L);
        return 1;
    });
}

template <class V, class O, LuaRef O::*Member>
int setObjectHandler(lua_State* L)
{
    return guardedCall(L, [&] {
        (*checkObject<V>(L, 1).object).*Member = LuaRef(L, 2);
        return 0;
    });
}

template <class V, class O, LuaRef O::*Member>
void addObjectHandler(ClassBuilder<V>& builder, const char* name)
{
    lua_State* L = builder.state();
    lua_pushcfunction(L, (&getObjectHandler<V, O, Member>));
    builder.addPropertyRaw(name);
    lua_pushcfunction(L, (&setObjectHandler<V, O, Member>));
    builder.addSetterRaw(name);
}

// Trigger:fire(value): refused with an error while the runtime is not ready.
int fireTrigger(lua_State* L)
{
    return guardedCall(L, [&] {
        const std::shared_ptr<IoMRuntimeTrigger<IoMInstance>> trigger = checkObject<InstanceTrigger>(L, 1).object;
        if (lua_gettop(L) < 2)
            lua_pushnil(L);
        if (trigger->fire(2) == IoMRuntimeTrigger<IoMInstance>::Fire::NotReady)
            throw ScriptError(scriptPosition(L) + "Ignoring trigger:fire while IO module manager is not ready");
        return 0;
    });
}

int getTestHandler(lua_State* L)
{
    return guardedCall(L, [&] {
        checkObject<InstanceTrigger>(L, 1).object->testHandler().push(L);
        return 1;
    });
}

int setTestHandler(lua_State* L)
{
    return guardedCall(L, [&] {
        checkObject<InstanceTrigger>(L, 1).object->setTestHandler(LuaRef(L, 2));
        return 0;
    });
}

void registerHandlerClasses(Namespace& target, const SoftwareVersion& version)
{
    {
        ClassBuilder<InstanceTrigger> trigger(target, "Trigger");
        lua_State* L = trigger.state();
        lua_pushcfunction(L, &fireTrigger);
        trigger.addMethodRaw("fire");
        lua_pushcfunction(L, &getTestHandler);
        trigger.addPropertyRaw("test");
        lua_pushcfunction(L, &setTestHandler);
        trigger.addSetterRaw("test");
        addObjectHandler<InstanceTrigger, IoMRuntimeTca, &IoMRuntimeTca::descriptionHandler>(trigger, "description_handler");
        addObjectHandler<InstanceTrigger, IoMRuntimeTca, &IoMRuntimeTca::issuesHandler>(trigger, "issues_handler");
    }
    {
        ClassBuilder<ConditionValue> condition(target, "Condition");
        addObjectHandler<ConditionValue, IoMRuntimeCondition, &IoMRuntimeCondition::handler>(condition, "handler");
        addObjectHandler<ConditionValue, IoMRuntimeTca, &IoMRuntimeTca::descriptionHandler>(condition, "description_handler");
        addObjectHandler<ConditionValue, IoMRuntimeTca, &IoMRuntimeTca::issuesHandler>(condition, "issues_handler");
    }
    {
        ClassBuilder<ActionValue> action(target, "Action");
        addObjectHandler<ActionValue, IoMRuntimeAction, &IoMRuntimeAction::handler>(action, "handler");
        addObjectHandler<ActionValue, IoMRuntimeTca, &IoMRuntimeTca::descriptionHandler>(action, "description_handler");
        addObjectHandler<ActionValue, IoMRuntimeTca, &IoMRuntimeTca::issuesHandler>(action, "issues_handler");
    }
    if (version >= MODULE_TRIGGER_VERSION) {
        ClassBuilder<ModuleTrigger> trigger(target, "ModuleTrigger");
        addObjectHandler<ModuleTrigger, IoMRuntimeTrigger<IoModule>, &IoMRuntimeTrigger<IoModule>::descriptionHandler>(
            trigger, "description_handler");
    }
}

template <class T>
void addPropertyMembers(ClassBuilder<T>& builder)
{
    lua_State* L = builder.state();
    lua_pushcfunction(L, &propertyValue<T>);
    builder.addMethodRaw("property");
    if constexpr (!std::is_same_v<T, IoMInstanceEnvModule>) {
        lua_pushcfunction(L, &propertyObject<T>);
        builder.addMethodRaw("property_object");
    }
}

// The classes of the property objects: value, is_enabled, is_visible.
template <class T, LuaRef IoMPropertyObject::*Member, bool Set>
int propertyFlag(lua_State* L)
{
    return guardedCall(L, [&] {
        IoMPropertyObject& property = *checkObject<T>(L, 1).object;
        if constexpr (Set) {
            property.*Member = LuaRef(L, 2);
            return 0;
        } else {
            (property.*Member).push(L);
            return 1;
        }
    });
}

template <class T>
void registerPropertyClass(Namespace& target, const char* name)
{
    ClassBuilder<T> builder(target, name);
    lua_State* L = builder.state();
    lua_pushcfunction(L, [](lua_State* S) {
        return guardedCall(S, [&] {
            IoMPropertyObject& property = *checkObject<T>(S, 1).object;
            const LuaRef value = std::is_same_v<T, IoMModuleProperty> ? property.moduleValue() : property.instanceValue();
            value.push(S);
            return 1;
        });
    });
    builder.addPropertyRaw("value");
    lua_pushcfunction(L, (&propertyFlag<T, &IoMPropertyObject::isEnabled, false>));
    builder.addPropertyRaw("is_enabled");
    lua_pushcfunction(L, (&propertyFlag<T, &IoMPropertyObject::isEnabled, true>));
    builder.addSetterRaw("is_enabled");
    lua_pushcfunction(L, (&propertyFlag<T, &IoMPropertyObject::isVisible, false>));
    builder.addPropertyRaw("is_visible");
    lua_pushcfunction(L, (&propertyFlag<T, &IoMPropertyObject::isVisible, true>));
    builder.addSetterRaw("is_visible");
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
    addPropertyMembers(builder);
    lua_pushcfunction(L, (&lookUpHandlerObject<T, InstanceTrigger, &IoMRuntimeInstance::trigger>));
    builder.addMethodRaw("trigger");
    lua_pushcfunction(L, (&lookUpHandlerObject<T, ConditionValue, &IoMRuntimeInstance::condition>));
    builder.addMethodRaw("condition");
    lua_pushcfunction(L, (&lookUpHandlerObject<T, ActionValue, &IoMRuntimeInstance::action>));
    builder.addMethodRaw("action");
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
    addPropertyMembers(builder);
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
        registerServices(versionNamespace, version);
        registerHandlerClasses(versionNamespace, version);
        if (version >= PROPERTY_OBJECT_VERSION) {
            registerPropertyClass<IoMInstanceProperty>(versionNamespace, "InstanceProperty");
            registerPropertyClass<IoMModuleProperty>(versionNamespace, "ModuleProperty");
        }
    }
    {
        Namespace v1(L, "v1");
        ClassBuilder<IoMInstanceObjectV1> instance(v1, "Module");
        addInstanceMembers(instance);
    }
    Namespace v2(L, "v2");
    // Property objects reach scripts of every version (property_object with skip).
    registerPropertyClass<IoMInstanceProperty>(v2, "InstanceProperty");
    registerPropertyClass<IoMModuleProperty>(v2, "ModuleProperty");
    {
        ClassBuilder<IoMModuleObject> module(v2, "Module");
        addModuleMembers(module);
        lua_pushcfunction(L, (&lookUpHandlerObject<IoMModuleObject, ModuleTrigger, &IoMRuntimeModule::trigger>));
        module.addMethodRaw("trigger");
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
