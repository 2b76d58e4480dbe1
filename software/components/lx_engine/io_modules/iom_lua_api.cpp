/*
 * Binds the IO-module runtimes to Lua: a namespace for each supported version, plus the module and
 * instance classes in "v1" and "v2". registerFunctions drives it, first the version namespaces in
 * ascending order, then the runtime classes; the order matters where a class is registered more
 * than once. When a script uses a member, the receiver's class is checked, its link or weak handle
 * is resolved to the runtime object, and for most members a vanished owner becomes a ScriptError.
 * Members that need a newer API version are bound anyway and refused by checkGate when used.
 * Handlers are stored in the runtime objects, not in the Lua values.
 */
#include "io_modules/iom_lua_api.h"

#include <initializer_list>
#include <string>
#include <vector>

#include <lua.hpp>

#include "io_modules/io_module.h"
#include "io_modules/iom_lua_objects.h"
#include "io_modules/iom_lua_services.h"
#include "io_modules/iom_net_lua_api.h"
#include "io_modules/iom_lua_table_helpers.h"
#include "io_modules/iom_runtime_module.h"
#include "io_modules/script_api_constants.h"
#include "script/binding/lua_binding.h"

namespace IoMLuaApi {

namespace iom_lua_api_detail {

using namespace ScriptApi::Binding;

// How scripts hold the runtime's objects: checked handles (iom_lua_objects.h). The
// property objects of an instance read the instance's values and carry the Lua class
// "ModuleProperty"; those of a module read the module's and carry "InstanceProperty".
using InstanceTrigger = IoMHandle<IoMRuntimeTrigger<IoMInstance>>;
using ModuleTrigger = IoMHandle<IoMRuntimeTrigger<IoModule>>;
using ConditionValue = IoMHandle<IoMRuntimeCondition>;
using ActionValue = IoMHandle<IoMRuntimeAction>;
// A type of its own rather than an IoMHandle, because instances and modules share
// IoMPropertyObject: the C++ type of the handle is what selects the Lua class, the side of the
// property that is read and the wording of the error.
struct InstancePropertyHandle
{
    std::weak_ptr<IoMPropertyObject> object;
};
struct ModulePropertyHandle
{
    std::weak_ptr<IoMPropertyObject> object;
};

// The first API versions of the gated members and classes.
constexpr SoftwareVersion TIME_CHANGE_VERSION{2, 1, 0};
// Gates get_status and set_status as well as the package texts name, version and api_version; the
// name of an instance is not gated.
constexpr SoftwareVersion STATUS_AND_NAMES_VERSION{2, 2, 0};
// Used in two places: property_object compares it with the module's API version, and
// registerVersionNamespace decides by it whether a namespace gets the two property classes.
constexpr SoftwareVersion PROPERTY_OBJECT_VERSION{2, 5, 0};
// Decides which namespaces get the ModuleTrigger class; the trigger lookup itself makes no version
// check.
constexpr SoftwareVersion MODULE_TRIGGER_VERSION{2, 6, 0};

// "source:line: " of the innermost script code on the stack, as Lua's own errors show it.
std::string scriptPosition(lua_State* L)
{
    lua_Debug frame;
    // Level 0 is the C function now running, so the search starts at its caller and moves outward.
    for (int level = 1; lua_getstack(L, level, &frame); ++level) {
        // C functions report -1 as their current line and are passed over. The first frame with a
        // real line gives, for example, "main.lua:12: ".
        if (lua_getinfo(L, "Sl", &frame) && frame.currentline > 0)
            return std::string(frame.short_src) + ":" + std::to_string(frame.currentline) + ": ";
    }
    // With no Lua code on the stack the prefix is empty and the caller's message stands alone.
    return {};
}

// A member that the module's API version does not have yet: a release of the gate's
// version or any later one passes, a pre-release of it does not.
void checkGate(lua_State* L, const SoftwareVersion& apiVersion, const SoftwareVersion& gate, const char* member)
{
    // For the gate 2.2.0, a module at 2.2.0 or 2.3.0 passes, while one at 2.1.0 gets "get_status
    // requires API version 2.2 or newer" behind the script position. The patch number is not part
    // of the text.
    if (apiVersion >= gate)
        return;
    throw ScriptError(scriptPosition(L) + member + " requires API version " + std::to_string(gate.major()) + "."
                      + std::to_string(gate.minor()) + " or newer");
}

// --- Whom an object reaches ------------------------------------------------------------------

// A module or an instance object whose runtime went (kept by a script past a module
// replacement or an instance removal) is refused; it never reaches the runtime.
template <class T>
IoMRuntimeModule& moduleOf(T& object)
{
    // The link has two levels: the object may have none, or have one whose target is already null.
    // Both tests must come before the double dereference, in this order.
    if (!object.link || !*object.link)
        throw ScriptError("The IO module no longer exists");
    return **object.link;
}

IoMRuntimeInstance& instanceOf(IoMInstanceObject& object)
{
    if (!object.link || !*object.link)
        throw ScriptError("The IO module instance no longer exists");
    return **object.link;
}

// The object behind a handle at index, held for the call; a released one is refused with
// the owner the script lost.
template <class H>
auto liveObject(lua_State* L, int index = 1)
{
    // lock() gives a strong reference. Callers keep it in a variable, or use it within one
    // expression, so that the object cannot go while they work on it; the weak link alone would
    // not prevent that.
    auto object = checkObject<H>(L, index).object.lock();
    if (!object) {
        // The wording is settled at compile time from the handle type: the two module-owned types
        // name the module, the other types name the instance.
        constexpr bool moduleOwned = std::is_same_v<H, ModuleTrigger> || std::is_same_v<H, ModulePropertyHandle>;
        throw ScriptError(moduleOwned ? "The IO module no longer exists" : "The IO module instance no longer exists");
    }
    return object;
}

// The handler a property names and the API version that gates it.
template <class T>
LuaRef& handlerOf(T& object, IoMHandler which, SoftwareVersion& apiVersion)
{
    // The version goes back through apiVersion so that accessHandler can apply a gate without
    // knowing the kind of owner. The returned reference points into the runtime, so it is good for
    // the current call and must not be kept.
    if constexpr (std::is_same_v<T, IoMModuleObject>) {
        apiVersion = moduleOf(object).apiVersion();
        return moduleOf(object).handler(which);
    } else {
        IoMRuntimeInstance& instance = instanceOf(object);
        // An instance is gated by the API version of its module.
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
        // Resolving the owner comes first, so a vanished runtime is reported before a version that
        // is too old. The handler is neither read nor replaced until the gate has passed.
        LuaRef& handler = handlerOf(checkObject<T>(L, 1), Which, apiVersion);
        if constexpr (Which == IoMHandler::TimeChange)
            checkGate(L, apiVersion, TIME_CHANGE_VERSION, "time_change");
        if constexpr (Set) {
            // Index 2 is the assigned value. Its type is not checked here, so nil or a value that
            // is no function is stored too.
            handler = LuaRef(L, 2);
            return 0;
        } else {
            handler.push(L);
            return 1;
        }
    });
}

// Binds one name for reading and writing. Each Raw call belongs to the C function pushed just
// before it, so a push and its call must stay together, here and in the other registrations.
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

int instanceName(lua_State* L)
{
    return guardedCall(L, [&] {
        return detail::pushResultProtected(L, instanceOf(checkObject<IoMInstanceObject>(L, 1)).name());
    });
}

int getStatus(lua_State* L)
{
    return guardedCall(L, [&] {
        IoMRuntimeInstance& instance = instanceOf(checkObject<IoMInstanceObject>(L, 1));
        // The gate comes before the arguments are read, so a module that is too old gets the
        // version error whatever it passed.
        checkGate(L, instance.moduleRuntime().apiVersion(), STATUS_AND_NAMES_VERSION, "get_status");
        QString value;
        // A false return becomes nil, which a script can tell from a status that is an empty text.
        if (!instance.getStatus(checkQString(L, 2), value)) {
            lua_pushnil(L);
            return 1;
        }
        return detail::pushResultProtected(L, value);
    });
}

int setStatus(lua_State* L)
{
    return guardedCall(L, [&] {
        IoMRuntimeInstance& instance = instanceOf(checkObject<IoMInstanceObject>(L, 1));
        checkGate(L, instance.moduleRuntime().apiVersion(), STATUS_AND_NAMES_VERSION, "set_status");
        instance.setStatus(checkQString(L, 2), checkQString(L, 3));
        return 0;
    });
}

int broadcast(lua_State* L)
{
    return guardedCall(L, [&] {
        IoMRuntimeInstance& instance = instanceOf(checkObject<IoMInstanceObject>(L, 1));
        // Values are taken from stack index 2 on, behind the receiver. The text passed along names
        // the sending instance.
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
        // Declared outside the branches so that the test for an unknown name below serves both
        // kinds of owner.
        std::shared_ptr<IoMPropertyObject> property;
        LuaRef value;
        // An instance reads the instance value of the property. The other two classes bound with
        // this function, the module object and the module as instance scripts see it, read the
        // module value.
        if constexpr (std::is_same_v<T, IoMInstanceObject>) {
            property = instanceOf(object).propertyObject(name);
            if (property)
                value = property->instanceValue();
        } else {
            property = moduleOf(object).propertyObject(name);
            if (property)
                value = property->moduleValue();
        }
        // property_object answers an unknown name with nil instead of an error, so that is the
        // call for probing whether a property exists.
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
        // A missing third argument counts as false, so the gate applies by default. By Lua's rules
        // 0 and "" are true and skip it.
        const bool skipGate = lua_toboolean(L, 3);
        if constexpr (std::is_same_v<T, IoMModuleObject>) {
            IoMRuntimeModule& module = moduleOf(object);
            if (!skipGate)
                checkGate(L, module.apiVersion(), PROPERTY_OBJECT_VERSION, "property_object");
            // The shared pointer is narrowed to the handle's weak one, so the value the script
            // gets does not keep the property alive. An unknown name falls through to the nil at
            // the end.
            if (std::shared_ptr<IoMPropertyObject> property = module.propertyObject(name))
                return detail::pushResultProtected(L, ModulePropertyHandle{property});
        } else {
            IoMRuntimeInstance& instance = instanceOf(object);
            if (!skipGate)
                checkGate(L, instance.moduleRuntime().apiVersion(), PROPERTY_OBJECT_VERSION, "property_object");
            if (std::shared_ptr<IoMPropertyObject> property = instance.propertyObject(name))
                return detail::pushResultProtected(L, InstancePropertyHandle{property});
        }
        lua_pushnil(L);
        return 1;
    });
}

// trigger(name), condition(name), action(name): a handle to the object, or nil.
template <class T, class H, auto Lookup>
int lookUpHandlerObject(lua_State* L)
{
    return guardedCall(L, [&] {
        T& object = checkObject<T>(L, 1);
        const QString name = checkQString(L, 2);
        // Lookup is a pointer to a member function of the owner's runtime. The lambda, called on
        // the spot, lets if constexpr pick the owner while found takes whatever pointer type that
        // lookup returns.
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
        return detail::pushResultProtected(L, H{found});
    });
}

// --- Handler objects -------------------------------------------------------------------------

template <class H, class O, LuaRef O::*Member>
int getObjectHandler(lua_State* L)
{
    return guardedCall(L, [&] {
        // The strong reference stays in a variable until the handler is on the stack, since Member
        // refers to a field inside the object.
        const auto object = liveObject<H>(L);
        ((*object).*Member).push(L);
        return 1;
    });
}

// The counterpart of getObjectHandler. Assigning nil replaces the former handler just as a
// function would; a released object raises an error and nothing is stored.
template <class H, class O, LuaRef O::*Member>
int setObjectHandler(lua_State* L)
{
    return guardedCall(L, [&] {
        const auto object = liveObject<H>(L);
        (*object).*Member = LuaRef(L, 2);
        return 0;
    });
}

// H is the handle type the script holds, O the class that declares the field. O may be a base of
// the object behind H, because a pointer to a base member also works on the derived object.
template <class H, class O, LuaRef O::*Member>
void addObjectHandler(ClassBuilder<H>& builder, const char* name)
{
    lua_State* L = builder.state();
    lua_pushcfunction(L, (&getObjectHandler<H, O, Member>));
    builder.addPropertyRaw(name);
    lua_pushcfunction(L, (&setObjectHandler<H, O, Member>));
    builder.addSetterRaw(name);
}

// The two fields are declared in IoMRuntimeTca, so one pair of member pointers serves triggers,
// conditions and actions of an instance.
template <class H>
void addDescriptionAndIssues(ClassBuilder<H>& builder)
{
    addObjectHandler<H, IoMRuntimeTca, &IoMRuntimeTca::descriptionHandler>(builder, "description_handler");
    addObjectHandler<H, IoMRuntimeTca, &IoMRuntimeTca::issuesHandler>(builder, "issues_handler");
}

// Trigger:fire(value): refused with an error while the runtime is not ready.
int fireTrigger(lua_State* L)
{
    return guardedCall(L, [&] {
        const std::shared_ptr<IoMRuntimeTrigger<IoMInstance>> trigger = liveObject<InstanceTrigger>(L);
        // fire reads its value from stack index 2, so trigger:fire() without a value needs a nil
        // put there first.
        if (lua_gettop(L) < 2)
            lua_pushnil(L);
        // NotReady is the one outcome that becomes a script error; after any other the call
        // returns nothing.
        if (trigger->fire(2) == IoMRuntimeTrigger<IoMInstance>::Fire::NotReady)
            throw ScriptError(scriptPosition(L) + "Ignoring trigger:fire while IO module manager is not ready");
        return 0;
    });
}

// The test handler is reached through functions of the trigger rather than a field, so
// addObjectHandler cannot bind it. The temporary strong reference lives until the whole expression
// has run, which covers the push.
int getTestHandler(lua_State* L)
{
    return guardedCall(L, [&] {
        liveObject<InstanceTrigger>(L)->testHandler().push(L);
        return 1;
    });
}

int setTestHandler(lua_State* L)
{
    return guardedCall(L, [&] {
        liveObject<InstanceTrigger>(L)->setTestHandler(LuaRef(L, 2));
        return 0;
    });
}

// --- Property objects ------------------------------------------------------------------------

// value: what the owner's project object holds now; nil once it, or its runtime, is gone.
template <class H>
int propertyObjectValue(lua_State* L)
{
    return guardedCall(L, [&] {
        // Locked directly rather than through liveObject, which would throw. A released property
        // therefore reads as nil here, while is_enabled and is_visible raise an error.
        const std::shared_ptr<IoMPropertyObject> property = checkObject<H>(L, 1).object.lock();
        LuaRef value;
        if (property)
            value = std::is_same_v<H, ModulePropertyHandle> ? property->moduleValue() : property->instanceValue();
        value.push(L);
        return 1;
    });
}

// Serves as getter (Set false) and setter (Set true) of a flag. The flag is a LuaRef, so a script
// reads back the value it assigned, without conversion to a boolean.
template <class H, LuaRef IoMPropertyObject::*Member, bool Set>
int propertyFlag(lua_State* L)
{
    return guardedCall(L, [&] {
        const std::shared_ptr<IoMPropertyObject> property = liveObject<H>(L);
        if constexpr (Set) {
            (*property).*Member = LuaRef(L, 2);
            return 0;
        } else {
            ((*property).*Member).push(L);
            return 1;
        }
    });
}

// Both property classes get the same members and differ in H alone. value has no setter and is
// read-only for scripts; the two flags can be assigned.
template <class H>
void registerPropertyClass(lua_State* L, const char* globalNamespace, const char* className)
{
    Namespace target(L, globalNamespace);
    ClassBuilder<H> builder(target, className);
    lua_pushcfunction(L, &propertyObjectValue<H>);
    builder.addPropertyRaw("value");
    lua_pushcfunction(L, (&propertyFlag<H, &IoMPropertyObject::isEnabled, false>));
    builder.addPropertyRaw("is_enabled");
    lua_pushcfunction(L, (&propertyFlag<H, &IoMPropertyObject::isEnabled, true>));
    builder.addSetterRaw("is_enabled");
    lua_pushcfunction(L, (&propertyFlag<H, &IoMPropertyObject::isVisible, false>));
    builder.addPropertyRaw("is_visible");
    lua_pushcfunction(L, (&propertyFlag<H, &IoMPropertyObject::isVisible, true>));
    builder.addSetterRaw("is_visible");
}

// --- Members shared by the module and instance classes ---------------------------------------

template <class T>
void addPropertyMembers(ClassBuilder<T>& builder)
{
    lua_State* L = builder.state();
    lua_pushcfunction(L, &propertyValue<T>);
    builder.addMethodRaw("property");
    // propertyObject has branches for module and instance objects only, so the module as instance
    // scripts see it offers property() and no property objects.
    if constexpr (!std::is_same_v<T, IoMInstanceEnvModule>) {
        lua_pushcfunction(L, &propertyObject<T>);
        builder.addMethodRaw("property_object");
    }
}

// The handler properties modules and instances share.
template <class T>
void addLifecycleHandlers(ClassBuilder<T>& builder)
{
    // Both spellings reach the same stored handler: a function assigned to initialize is read back
    // from initialise, and the later assignment wins.
    addHandlerProperty<T, IoMHandler::Initialise>(builder, "initialise");
    addHandlerProperty<T, IoMHandler::Initialise>(builder, "initialize");
    addHandlerProperty<T, IoMHandler::Cleanup>(builder, "cleanup");
    addHandlerProperty<T, IoMHandler::NetUp>(builder, "net_up");
    addHandlerProperty<T, IoMHandler::NetDown>(builder, "net_down");
    addHandlerProperty<T, IoMHandler::TimeChange>(builder, "time_change");
}

template <class T>
int sharedTable(lua_State* L)
{
    // The property has no setter, so scripts can change what is in the table but cannot put
    // another table in its place.
    return guardedCall(L, [&] {
        moduleOf(checkObject<T>(L, 1)).sharedTable().push(L);
        return 1;
    });
}

// The values 0, 1 and 2 index the names array in packageText, so both lists must keep the same
// order.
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
        // Without a module behind the runtime the text stays empty, and the script gets an empty
        // string rather than an error.
        if (module.module()) {
            const IoMPackage& package = module.module()->package;
            text = Which == PackageText::Name      ? package.name
                 : Which == PackageText::Version ? package.version.toString()
                                                 : package.apiVersion.toString();
        }
        return detail::pushResultProtected(L, text);
    });
}

// Shared by "Module" and "InstanceEnvModule" in "v2". What differs between them, such as the
// lifecycle handlers, is added by their own registrations.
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

// Condition and Action: the handler the trigger manager's requests call, with the
// description and issues handlers.
template <class H, class O, LuaRef O::*Handler>
void registerHandlerClass(lua_State* L, const char* globalNamespace, const char* className)
{
    Namespace target(L, globalNamespace);
    ClassBuilder<H> builder(target, className);
    addObjectHandler<H, O, Handler>(builder, "handler");
    addDescriptionAndIssues(builder);
}

// The first versions of the classes a version namespace gains along the way.
constexpr SoftwareVersion DEVICES_VERSION{2, 0, 0};
// The thresholds are inclusive: the namespace of 2.1.0 itself already has the TLS classes.
constexpr SoftwareVersion TLS_VERSION{2, 1, 0};
constexpr SoftwareVersion RDM_VERSION{2, 3, 0};
constexpr SoftwareVersion ICMP_VERSION{2, 4, 0};

using VersionRegistration = void (*)(Namespace&, const SoftwareVersion&);

// Registrations that take the version's namespace, run in the order given.
void registerEach(lua_State* L, const char* versionNamespace, const SoftwareVersion& version,
                  std::initializer_list<VersionRegistration> registrations)
{
    // The namespace is opened once and stays open for the whole list; each registration also gets
    // the version, so it can vary its members by it.
    Namespace target(L, versionNamespace);
    for (VersionRegistration registration : registrations)
        registration(target, version);
}

} // namespace iom_lua_api_detail

using namespace iom_lua_api_detail;

// --- Registrations ---------------------------------------------------------------------------

void registerModuleTable(lua_State* L, const char* globalNamespace, const char* className)
{
    // Runs twice per state, as "v1.Module" and as "v2.Instance". Both names bind the same C++
    // class, so a member added here appears on instance objects of both generations.
    Namespace target(L, globalNamespace);
    ClassBuilder<IoMInstanceObject> builder(target, className);
    addPropertyMembers(builder);
    lua_pushcfunction(L, (&lookUpHandlerObject<IoMInstanceObject, InstanceTrigger, &IoMRuntimeInstance::trigger>));
    builder.addMethodRaw("trigger");
    lua_pushcfunction(L, (&lookUpHandlerObject<IoMInstanceObject, ConditionValue, &IoMRuntimeInstance::condition>));
    builder.addMethodRaw("condition");
    lua_pushcfunction(L, (&lookUpHandlerObject<IoMInstanceObject, ActionValue, &IoMRuntimeInstance::action>));
    builder.addMethodRaw("action");
    lua_pushcfunction(L, &broadcast);
    builder.addMethodRaw("broadcast");
    lua_pushcfunction(L, &instanceName);
    builder.addPropertyRaw("name");
    addLifecycleHandlers(builder);
    addHandlerProperty<IoMInstanceObject, IoMHandler::BroadcastEvent>(builder, "broadcast_event");
    lua_pushcfunction(L, &getStatus);
    builder.addMethodRaw("get_status");
    lua_pushcfunction(L, &setStatus);
    builder.addMethodRaw("set_status");
}

// Module objects look up triggers, but have no conditions, actions or broadcast. Their triggers
// come back as ModuleTrigger handles, a different class from the triggers of an instance.
void registerModuleTableV2(lua_State* L, const char* globalNamespace, const char* className)
{
    Namespace target(L, globalNamespace);
    ClassBuilder<IoMModuleObject> builder(target, className);
    addModuleMembers(builder);
    addLifecycleHandlers(builder);
    lua_pushcfunction(L, (&lookUpHandlerObject<IoMModuleObject, ModuleTrigger, &IoMRuntimeModule::trigger>));
    builder.addMethodRaw("trigger");
}

// Instance scripts get the shared table, the package texts and property() of their module, but
// neither its lifecycle handlers nor its triggers.
void registerInstanceEnvModule(lua_State* L, const char* globalNamespace, const char* className)
{
    Namespace target(L, globalNamespace);
    ClassBuilder<IoMInstanceEnvModule> builder(target, className);
    addModuleMembers(builder);
}

void registerTrigger(lua_State* L, const char* globalNamespace, const char* className)
{
    Namespace target(L, globalNamespace);
    ClassBuilder<InstanceTrigger> builder(target, className);
    lua_pushcfunction(L, &fireTrigger);
    builder.addMethodRaw("fire");
    lua_pushcfunction(L, &getTestHandler);
    builder.addPropertyRaw("test");
    lua_pushcfunction(L, &setTestHandler);
    builder.addSetterRaw("test");
    addDescriptionAndIssues(builder);
}

void registerCondition(lua_State* L, const char* globalNamespace, const char* className)
{
    registerHandlerClass<ConditionValue, IoMRuntimeCondition, &IoMRuntimeCondition::handler>(L, globalNamespace, className);
}

void registerAction(lua_State* L, const char* globalNamespace, const char* className)
{
    registerHandlerClass<ActionValue, IoMRuntimeAction, &IoMRuntimeAction::handler>(L, globalNamespace, className);
}

void registerModuleTrigger(lua_State* L, const char* globalNamespace, const char* className)
{
    Namespace target(L, globalNamespace);
    ClassBuilder<ModuleTrigger> builder(target, className);
    // A module's trigger offers its description handler and nothing else; fire, test and
    // issues_handler belong to the triggers of instances.
    addObjectHandler<ModuleTrigger, IoMRuntimeTrigger<IoModule>, &IoMRuntimeTrigger<IoModule>::descriptionHandler>(
        builder, "description_handler");
}

void registerModuleProperty(lua_State* L, const char* globalNamespace, const char* className)
{
    registerPropertyClass<InstancePropertyHandle>(L, globalNamespace, className);
}

void registerInstanceProperty(lua_State* L, const char* globalNamespace, const char* className)
{
    registerPropertyClass<ModulePropertyHandle>(L, globalNamespace, className);
}

const std::set<SoftwareVersion>& supportedVersions()
{
    // Filled on the first call and kept for the life of the program, so the returned reference
    // stays valid. The set sorts the versions and drops duplicates, whatever order the source list
    // has.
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

void registerVersionNamespace(lua_State* L, const SoftwareVersion& version)
{
    // target points into this array, so name has to outlive every registration below.
    const QByteArray name = versionNamespaceName(version).toLatin1();
    const char* target = name.constData();
    // In the order the classes came into the API: bases before the classes derived from
    // them, the classes of each later version after those of the earlier ones.
    registerTrigger(L, target, "Trigger");
    registerCondition(L, target, "Condition");
    registerAction(L, target, "Action");
    registerEach(L, target, version, {&registerMailgun});
    registerStream(L, target, "Stream");
    registerTimer(L, target, "Timer");
    registerEach(L, target, version,
                 {&registerPayload, &registerResponse, &registerHttp, &registerTcpSocket, &registerUdpSocket,
                  &registerTcpServer, &registerSslSocket, &registerSslServer});
    // The conditions are separate and cumulative: 2.3.0 gets the device, TLS and RDM classes, but
    // not ICMP, the property classes or ModuleTrigger.
    if (version >= DEVICES_VERSION) {
        registerAlarm(L, target, "Alarm");
        registerSerial(L, target, "Serial");
        registerStopwatch(L, target, "Stopwatch");
        registerInputsAndOutputs(L, target);
    }
    if (version >= TLS_VERSION)
        registerEach(L, target, version, {&registerSslCertificate, &registerSslConfiguration, &registerSslEncoding, &registerSslKey});
    if (version >= RDM_VERSION) {
        registerEach(L, target, version,
                     {&registerDeviceId, &registerDeviceInfo, &registerUniverseKey, &registerDiscoveryResponse,
                      &registerRdmResponse, &registerRdm, &registerCloud});
    }
    if (version >= ICMP_VERSION)
        registerEach(L, target, version, {&registerIcmp});
    if (version >= PROPERTY_OBJECT_VERSION) {
        registerInstanceProperty(L, target, "InstanceProperty");
        registerModuleProperty(L, target, "ModuleProperty");
    }
    if (version >= MODULE_TRIGGER_VERSION)
        registerModuleTrigger(L, target, "ModuleTrigger");
}

void registerFunctions(lua_State* L)
{
    // The set iterates upward, so where versions register different members for a class, those of
    // the newest version are the ones that remain on its objects.
    for (const SoftwareVersion& version : supportedVersions())
        registerVersionNamespace(L, version);
    registerModuleTable(L, "v1", "Module");
    registerModuleTableV2(L, "v2", "Module");
    registerInstanceEnvModule(L, "v2", "InstanceEnvModule");
    // Last: the members instance objects carry, whichever of the two names they go by.
    registerModuleTable(L, "v2", "Instance");
}

} // namespace IoMLuaApi
