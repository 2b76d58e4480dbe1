/*
 * Loads one stored IO module into a Lua state of its own and runs the module script and the
 * scripts of its instances there, each in a separate sandbox. The module runtime owns the state;
 * an instance runtime only borrows it, so it must be destroyed while its module runtime is still
 * alive. Construction builds the trigger, condition, action and property objects, then runScript
 * executes the script, and after that the handlers can be called. Requests carry numeric type ids,
 * which an instance turns into a handler name and then into the object of that name. Script
 * objects reach a runtime through a shared link that its destructor sets to null.
 */
#include "io_modules/iom_runtime_module.h"

#include <mutex>

#include <lua.hpp>

#include "archive/typed_access.h"
#include "io/trigger_event.h"
#include "io/trigger_manager.h"
#include "io_modules/io_modules_api.h"
#include "io_modules/io_module.h"
#include "io_modules/iom_instance.h"
#include "io_modules/iom_lua_utils.h"
#include "io_modules/iom_trigger_data.h"
#include "naming/object_names.h"
#include "os/log_message.h"
#include "script/binding/lua_binding.h"
#include "script/script_api/script_api_registration.h"
#include "script/script_api/script_libraries.h"
#include "script/script_sandbox.h"
#include "io/lua_controller.h"
#include "io_modules/iom_lua_api.h"
#include "io_modules/iom_sandbox.h"
#include "io_modules/script_api_constants.h"

namespace iom_runtime_module_detail {

constexpr unsigned RUNTIME_MODULE_LOG = 5;

using ScriptApi::Binding::LuaRef;

// Registers the controller script API of every version and the IO-module API; false when
// the state cannot take them (its memory cap).
bool registerApis(lua_State* L)
{
    // Catches what the registration throws, so that the constructor gets a plain false and can
    // close the half-prepared state instead of leaking it.
    try {
        ScriptApi::openLibraries(L);
        // One state serves all supported versions: each is registered with a table name derived
        // from its version number.
        for (uint16_t version : ScriptApi::supportedVersions()) {
            const QByteArray table = ScriptApi::versionNamespaceName(version).toLatin1();
            ScriptApi::registerFunctions(L, version, table.constData());
        }
        IoMLuaApi::registerFunctions(L);
        return true;
    } catch (const std::exception& error) {
        logMessage(RUNTIME_MODULE_LOG, 1, "IO module Lua state could not be prepared: %s", error.what());
        return false;
    }
}

// Sets one field of the environment on top of the stack from what pushValue pushes.
template <class Push>
void setEnvironmentField(lua_State* L, const char* name, Push&& pushValue)
{
    // pushValue must leave exactly one value on the stack: only then is the environment at -2.
    // lua_setfield pops that value, so the environment is on top again and calls can follow one
    // another.
    pushValue();
    lua_setfield(L, -2, name);
}

// Compiles bytes under chunkName and runs them with a new script environment of the
// sandbox, under the state's run budget. Returns the Lua error message of the run, or an
// empty text; a chunk that does not compile is dropped without a message, as its reader
// has logged it already.
QByteArray runInSandbox(lua_State* L, const QUuid& sandbox, const QByteArray& bytes, bool scrambled,
                        const QString& chunkName)
{
    // The stack height on entry; both exits return to it, whatever the load, the environment or a
    // failed run left behind.
    const int top = lua_gettop(L);
    if (IoMLuaUtils::loadChunk(L, bytes, scrambled, chunkName) != LUA_OK) {
        lua_settop(L, top);
        return {};
    }
    // The stack goes from chunk to chunk, environment; the insert turns it into environment,
    // chunk, so that the environment can be named as -2 with the function on top. Removing -2
    // afterwards leaves the chunk alone, as lua_pcall with no arguments expects.
    IoMSandbox::pushScriptEnvironment(L, sandbox);
    lua_insert(L, -2);
    ScriptApi::setChunkEnvironment(L, -2);
    lua_remove(L, -2);
    refreshSharedLocalTime();
    int status = LUA_OK;
    {
        // The deadline lives only in this block, so it covers the run of the chunk but neither its
        // compilation nor the handling of the message.
        ScriptApi::ScopedRunDeadline deadline(L);
        status = lua_pcall(L, 0, 0, 0);
    }
    QByteArray message;
    if (status != LUA_OK) {
        // lua_tostring gives null when the error value is neither a string nor a number, as after
        // error({}), hence the substitute text. The message is copied because Lua owns the text
        // and may free it once lua_settop has popped it.
        const char* text = lua_tostring(L, -1);
        message = text ? QByteArray(text) : QByteArrayLiteral("error without a message");
    }
    lua_settop(L, top);
    return message;
}

// Runs a module or instance script in a new sandbox of the module's state, in place of
// the sandbox of an earlier run: fill sets the runtime's own entries ("module",
// "instance") in the environment on top of the stack, then "require" and "package"
// follow. A failure is logged with errorFormat (the package name, then the message).
template <class Fill>
void runInNewSandbox(lua_State* L, QUuid& sandbox, const IoMRuntimeModule& module, const QString& moduleFolder,
                     Fill&& fill, const QByteArray& bytes, bool scrambled, const QString& chunkName,
                     const char* errorFormat)
{
    const int top = lua_gettop(L);
    QByteArray error;
    try {
        // A null id means that no script has run yet. On a later run the old sandbox is released
        // first, so a runtime holds one sandbox at a time.
        if (!sandbox.isNull())
            IoMSandbox::release(L, sandbox);
        sandbox = IoMSandbox::create(L, module.apiVersion(), module.controllerApiVersion());
        // Leaves the environment on top of the stack, where fill and the two setters below expect
        // it; each of them has to leave it there for the next.
        IoMSandbox::push(L, sandbox);
        fill();
        setEnvironmentField(L, "require", [&] { IoMSandbox::pushRequire(L, moduleFolder, sandbox); });
        setEnvironmentField(L, "package", [&] { IoMSandbox::pushPackageTable(L, module.module()->package, sandbox); });
        lua_settop(L, top);
        error = runInSandbox(L, sandbox, bytes, scrambled, chunkName);
    } catch (const std::exception& failure) {
        // An exception can come from the middle of a push, so the stack is cut back here as well.
        // Its text then takes the same way to the log as a Lua error.
        lua_settop(L, top);
        error = failure.what();
    }
    if (!error.isEmpty())
        logMessage(RUNTIME_MODULE_LOG, 2, errorFormat, module.packageName().toUtf8().constData(), error.constData());
}

// Guards installedFactory. Callers get their own shared_ptr, so a factory in use stays alive when
// another one is installed.
std::mutex factoryMutex;
std::shared_ptr<IoMRuntimeFactory> installedFactory;

} // namespace iom_runtime_module_detail

using namespace iom_runtime_module_detail;

// --- Module ------------------------------------------------------------------------------

IoMRuntimeModule::IoMRuntimeModule(uint32_t moduleId, const QString& moduleFolder)
    : m_moduleId(moduleId), m_moduleFolder(moduleFolder), m_module(Archive::get<IoModule>(Archive::ObjectId(moduleId))),
      m_link(std::make_shared<IoMRuntimeModule*>(this))
{
    // Each early return leaves a runtime without a Lua state, which createModule reads as failure.
    // The other methods check for the state before they use it.
    if (!m_module)
        return;
    m_state = ScriptApi::newScriptState();
    if (!m_state)
        return;
    // The budget is set before any script can run in the state.
    ScriptApi::setRunBudget(m_state, m_scriptBudget);
    if (!registerApis(m_state)) {
        ScriptApi::closeScriptState(m_state);
        m_state = nullptr;
        return;
    }
    // Gives the module an empty shared table from the start, so the reference is valid even if
    // runScript is never called; runScript puts a new table in its place.
    lua_newtable(m_state);
    m_sharedTable = LuaRef(m_state, -1);
    lua_pop(m_state, 1);
    // The module's property objects follow the keys of its stored properties, while an instance
    // takes the names from the declared templates.
    for (auto property = m_module->properties.cbegin(); property != m_module->properties.cend(); ++property)
        m_properties[property.key()] = std::make_shared<IoMPropertyObject>(moduleId, property.key(), m_state);
    // A module runtime has triggers only; conditions and actions exist per instance.
    for (const IoMTriggerConditionActionTemplate& entry :
         m_module->configuration.handlerTemplates(IoMRuntimeInstance::TRIGGER_HANDLER))
        m_triggers[entry.name] = std::make_shared<IoMRuntimeTrigger<IoModule>>(m_state, moduleId);
}

// Null for a name that has no trigger template.
std::shared_ptr<IoMRuntimeTrigger<IoModule>> IoMRuntimeModule::trigger(const QString& name) const
{
    const auto found = m_triggers.find(name);
    return found == m_triggers.end() ? nullptr : found->second;
}

std::shared_ptr<IoMPropertyObject> IoMRuntimeModule::propertyObject(const QString& name) const
{
    const auto found = m_properties.find(name);
    return found == m_properties.end() ? nullptr : found->second;
}

// The link is cleared first, so script objects that are still alive find no runtime. Everything
// that refers into Lua goes next, while the state is open: handlers, shared table, properties,
// triggers and sandbox. Closing the state earlier would leave those references to be released in a
// state that is gone.
IoMRuntimeModule::~IoMRuntimeModule()
{
    *m_link = nullptr;
    if (!m_state)
        return;
    releaseHandlers();
    m_sharedTable = LuaRef();
    m_properties.clear();
    m_triggers.clear();
    if (!m_sandbox.isNull())
        IoMSandbox::release(m_state, m_sandbox);
    // Lua runs the finalizer of an object in one full collection and frees its memory in a later
    // one, so the second pass frees what the first has finalized.
    lua_gc(m_state, LUA_GCCOLLECT, 0);
    lua_gc(m_state, LUA_GCCOLLECT, 0);
    ScriptApi::closeScriptState(m_state);
}

// The package getters work without a stored module too: they then give an empty name, a default
// version and 0.
QString IoMRuntimeModule::packageName() const
{
    return m_module ? m_module->package.name : QString();
}

SoftwareVersion IoMRuntimeModule::apiVersion() const
{
    return m_module ? m_module->package.apiVersion : SoftwareVersion();
}

uint16_t IoMRuntimeModule::controllerApiVersion() const
{
    return m_module ? m_module->package.controllerApiVersion() : 0;
}

// Keeps the budget in the member and also hands it to the state if there is one, so a change needs
// no reload.
void IoMRuntimeModule::setScriptBudget(std::chrono::milliseconds budget)
{
    m_scriptBudget = budget;
    if (m_state)
        ScriptApi::setRunBudget(m_state, budget);
}

void IoMRuntimeModule::runScript(const QByteArray& bytes, bool scrambled)
{
    if (!m_state)
        return;
    lua_State* L = m_state;
    // Runs with the new environment on top of the stack. The shared table is made afresh, so a
    // second run of the script does not see entries of the first; it is popped before "module" is
    // set, because setEnvironmentField needs the environment on top.
    const auto fill = [&] {
        lua_newtable(L);
        m_sharedTable = LuaRef(L, -1);
        lua_pop(L, 1);
        setEnvironmentField(L, "module", [&] { ScriptApi::Binding::pushObject(L, IoMModuleObject{m_link}); });
    };
    // The suffix gives the module script another chunk name than an instance script of the same
    // package: for a package named Clock the names are "Clock module script" and "Clock".
    runInNewSandbox(L, m_sandbox, *this, m_moduleFolder, fill, bytes, scrambled,
                    QStringLiteral("%1 module script").arg(packageName()),
                    "Error while running module Lua script for IO module %s [%s]");
}

// A step size of 0 asks Lua for one basic incremental step, which spreads the cost over many calls
// where a full collection would stop the thread for longer.
void IoMRuntimeModule::collectGarbageStep()
{
    if (m_state)
        lua_gc(m_state, LUA_GCSTEP, 0);
}

// --- Handlers ----------------------------------------------------------------------------

QString IoMHandlerOwner::handlerLogName(IoMHandler which)
{
    // Module and instance runtimes share these texts, so a log line that begins with "Module" can
    // also come from a handler of an instance.
    switch (which) {
    case IoMHandler::Initialise:
        return QStringLiteral("Module initialise handler");
    case IoMHandler::Cleanup:
        return QStringLiteral("Module cleanup handler");
    case IoMHandler::NetUp:
        return QStringLiteral("Module net_up handler");
    case IoMHandler::NetDown:
        return QStringLiteral("Module net_down handler");
    case IoMHandler::TimeChange:
        return QStringLiteral("Module time_change handler");
    case IoMHandler::BroadcastEvent:
        return QStringLiteral("Module broadcast_event handler");
    }
    return QString();
}

// handlerState decides where the handler runs; an instance answers with the state of its module.
void IoMHandlerOwner::call(IoMHandler which)
{
    IoMLuaUtils::callHandler(handlerState(), handler(which), handlerLogName(which));
}

void IoMHandlerOwner::initialise()
{
    call(IoMHandler::Initialise);
}

void IoMHandlerOwner::cleanup()
{
    call(IoMHandler::Cleanup);
}

// A false flag is ignored without a call, so a net_up handler only ever receives true.
void IoMHandlerOwner::netUp(bool flag)
{
    if (flag)
        IoMLuaUtils::callHandlerWithFlag(handlerState(), handler(IoMHandler::NetUp), handlerLogName(IoMHandler::NetUp), true);
}

// Here too true is the only value passed on: it reports that the net went down, not its new state.
void IoMHandlerOwner::netDown(bool flag)
{
    if (flag)
        IoMLuaUtils::callHandlerWithFlag(handlerState(), handler(IoMHandler::NetDown),
                                         handlerLogName(IoMHandler::NetDown), true);
}

void IoMHandlerOwner::timeChange()
{
    call(IoMHandler::TimeChange);
}

// Replaces each reference by an empty one. This has to happen while the Lua state is open, so both
// destructors call it before their final collections.
void IoMHandlerOwner::releaseHandlers()
{
    for (LuaRef& handler : m_handlers)
        handler = LuaRef();
}

// --- Instance ----------------------------------------------------------------------------

IoMRuntimeInstance::IoMRuntimeInstance(IoMRuntimeModule& module, uint32_t instanceId, const QString& moduleFolder,
                                       IoMStatusPublisher& publisher)
    : m_moduleRuntime(module), m_instanceId(instanceId), m_moduleFolder(moduleFolder),
      m_instance(Archive::get<IoMInstance>(Archive::ObjectId(instanceId))), m_publisher(publisher),
      m_status(IoMInstanceStatus::build(instanceId)), m_link(std::make_shared<IoMRuntimeInstance*>(this))
{
    // Without a stored module the instance keeps its status and link but has no handlers or
    // properties, and every lookup by name or type id comes back empty.
    const Archive::ConstObjectPtr<IoModule>& stored = module.module();
    if (!stored)
        return;
    for (uint32_t kind : {TRIGGER_HANDLER, CONDITION_HANDLER, ACTION_HANDLER}) {
        const IoMHandlerTemplates& templates = stored->configuration.handlerTemplates(kind);
        for (size_t i = 0; i < templates.size(); ++i) {
            // Stored data refers to a handler by type id, not by its position among the templates.
            // A template without an id is left out and so can be found neither by id nor by name.
            const uint16_t typeId = stored->typeIdFor(kind, uint16_t(i));
            if (typeId == IoModule::NONE)
                continue;
            const QString& name = templates[i].name;
            // The kind is part of the key because a trigger, a condition and an action may have
            // the same type id. With kind ACTION_HANDLER, id 3 and name "Play", runAction for type
            // 3 finds "Play" here and then m_actions["Play"]. If a name occurs twice within a
            // kind, the later object replaces the earlier and both ids lead to it.
            m_handlerNames[{kind, typeId}] = name;
            lua_State* L = module.luaState();
            if (kind == TRIGGER_HANDLER)
                m_triggers[name] = std::make_shared<IoMRuntimeTrigger<IoMInstance>>(L, instanceId, typeId, name, stored->name);
            else if (kind == CONDITION_HANDLER)
                m_conditions[name] = std::make_shared<IoMRuntimeCondition>(L, instanceId, typeId, name, stored->name);
            else
                m_actions[name] = std::make_shared<IoMRuntimeAction>(L, instanceId, typeId, name, stored->name);
        }
    }
    for (const IoMPropertyTemplate& declared : stored->configuration.propertyTemplates)
        m_properties[declared.name] = std::make_shared<IoMPropertyObject>(instanceId, declared.name, module.luaState());
}

namespace iom_runtime_module_detail {

// Gives null for an unknown name. The methods that start from a type id rely on this, since
// handlerName returns an empty name for an id it does not know.
template <class T>
std::shared_ptr<T> findByName(const std::map<QString, std::shared_ptr<T>>& objects, const QString& name)
{
    const auto found = objects.find(name);
    return found == objects.end() ? nullptr : found->second;
}

} // namespace iom_runtime_module_detail

std::shared_ptr<IoMRuntimeTrigger<IoMInstance>> IoMRuntimeInstance::trigger(const QString& name) const
{
    return findByName(m_triggers, name);
}

std::shared_ptr<IoMRuntimeCondition> IoMRuntimeInstance::condition(const QString& name) const
{
    return findByName(m_conditions, name);
}

std::shared_ptr<IoMRuntimeAction> IoMRuntimeInstance::action(const QString& name) const
{
    return findByName(m_actions, name);
}

std::shared_ptr<IoMPropertyObject> IoMRuntimeInstance::propertyObject(const QString& name) const
{
    const auto found = m_properties.find(name);
    return found == m_properties.end() ? nullptr : found->second;
}

// Uses the state of the module runtime, which must therefore still exist. The state stays open for
// the module and its other instances, so this instance has to take its own objects, sandbox and
// handlers out of it.
IoMRuntimeInstance::~IoMRuntimeInstance()
{
    *m_link = nullptr;
    lua_State* L = m_moduleRuntime.luaState();
    if (!L)
        return;
    m_triggers.clear();
    m_conditions.clear();
    m_actions.clear();
    if (!m_sandbox.isNull())
        IoMSandbox::release(L, m_sandbox);
    releaseHandlers();
    m_properties.clear();
    // Collects now what this instance has left in the shared state; two passes for the same reason
    // as in the module's destructor.
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
}

QString IoMRuntimeInstance::handlerName(uint32_t kind, uint16_t typeId) const
{
    const auto found = m_handlerNames.find({kind, typeId});
    return found == m_handlerNames.end() ? QString() : found->second;
}

void IoMRuntimeInstance::runScript(const QByteArray& bytes, bool scrambled)
{
    lua_State* L = m_moduleRuntime.luaState();
    const Archive::ConstObjectPtr<IoModule>& module = m_moduleRuntime.module();
    if (!L || !module)
        return;
    const auto fill = [&] {
        // The meaning of "module" depends on the package. If its main script is not an instance
        // script, "module" is the instance object itself and "instance" is not set; otherwise
        // "module" stands for the shared module runtime and "instance" for this one.
        if (!module->package.mainScriptIsInstanceScript()) {
            setEnvironmentField(L, "module", [&] { ScriptApi::Binding::pushObject(L, IoMInstanceObject{m_link}); });
            return;
        }
        setEnvironmentField(L, "module", [&] { ScriptApi::Binding::pushObject(L, IoMInstanceEnvModule{m_moduleRuntime.link()}); });
        setEnvironmentField(L, "instance", [&] { ScriptApi::Binding::pushObject(L, IoMInstanceObject{m_link}); });
    };
    // The state is shared with the module, but m_sandbox belongs to this instance, so running its
    // script again leaves the sandboxes of the module and the other instances in place.
    runInNewSandbox(L, m_sandbox, m_moduleRuntime, m_moduleFolder, fill, bytes, scrambled, m_moduleRuntime.packageName(),
                    "Error while running instance Lua script for IO module %s [%s]");
}

lua_State* IoMRuntimeInstance::handlerState() const
{
    return m_moduleRuntime.luaState();
}

// Goes from type id to name to object. An action that is not found is logged and dropped; the
// caller is not told.
void IoMRuntimeInstance::runAction(const IoMTriggerData& action, const TriggerEvent& event)
{
    const std::shared_ptr<IoMRuntimeAction> runtime = this->action(handlerName(ACTION_HANDLER, action.typeId));
    if (!runtime) {
        logMessage(RUNTIME_MODULE_LOG, 1, "Unable to find action.");
        return;
    }
    runtime->run(action.properties, event.variables);
}

// A type id without a trigger counts as no match and leaves variables as they were.
bool IoMRuntimeInstance::matchTrigger(int32_t matchKey, const IoMTriggerData& trigger,
                                      std::vector<ScriptApi::Variant>& variables)
{
    const std::shared_ptr<IoMRuntimeTrigger<IoMInstance>> runtime = this->trigger(handlerName(TRIGGER_HANDLER, trigger.typeId));
    if (!runtime) {
        logMessage(RUNTIME_MODULE_LOG, 1, "Unable to find a trigger matching the type fired.");
        return false;
    }
    return runtime->callTestHandler(matchKey, trigger.properties, variables);
}

// A condition that cannot be found counts as false.
bool IoMRuntimeInstance::testCondition(const IoMTriggerData& condition, TriggerEvent& event)
{
    const std::shared_ptr<IoMRuntimeCondition> runtime = this->condition(handlerName(CONDITION_HANDLER, condition.typeId));
    if (!runtime) {
        logMessage(RUNTIME_MODULE_LOG, 1, "Unable to find a condition.");
        return false;
    }
    return runtime->test(condition.properties, event.variables);
}

// An unknown trigger is passed over without a log line, as there is nothing to clear.
void IoMRuntimeInstance::clearMatchData(uint16_t triggerId, int32_t matchKey)
{
    if (const auto runtime = trigger(handlerName(TRIGGER_HANDLER, triggerId)))
        runtime->clearMatchData(matchKey);
}

void IoMRuntimeInstance::broadcastEvent(const std::vector<ScriptApi::Variant>& values)
{
    lua_State* L = m_moduleRuntime.luaState();
    // Without a handler the values need not be turned into a Lua table at all.
    if (!L || handler(IoMHandler::BroadcastEvent).isEmpty())
        return;
    const int top = lua_gettop(L);
    LuaRef array;
    try {
        // The last value is the sender's instance id that broadcast appends, and the handler does
        // not get it. With 7, "go" and id 3 the size is 3, so count is 2 and the table holds 7 and
        // "go". The test for empty keeps the unsigned subtraction from wrapping round to a huge
        // count.
        const size_t count = values.empty() ? 0 : values.size() - 1;
        lua_createtable(L, int(count), 0);
        for (size_t i = 0; i < count; ++i) {
            ScriptApi::Binding::pushObject(L, values[i]);
            // Lua arrays start at 1, hence i + 1. The call pops the value, which leaves the table
            // on top for the next round.
            lua_rawseti(L, -2, lua_Integer(i + 1));
        }
        // The reference keeps the table alive after the stack is cut back below.
        array = LuaRef(L, -1);
    } catch (const std::exception& error) {
        logMessage(RUNTIME_MODULE_LOG, 2, "Error calling %s: %s",
                   IoMRuntimeModule::handlerLogName(IoMHandler::BroadcastEvent).toUtf8().constData(), error.what());
    }
    lua_settop(L, top);
    // Still empty if a value could not be pushed; the handler is then skipped rather than called
    // with part of the values.
    if (!array.isEmpty())
        IoMLuaUtils::callHandlerWithValue(L, handler(IoMHandler::BroadcastEvent),
                                          IoMRuntimeModule::handlerLogName(IoMHandler::BroadcastEvent), array);
}

void IoMRuntimeInstance::refresh(uint64_t)
{
}

// True only if the event was queued. A refusal returns false with no log line from here, while a
// manager that is not ready is logged.
bool IoMRuntimeInstance::fireTrigger(uint16_t typeId, int valueIndex)
{
    const auto runtime = trigger(handlerName(TRIGGER_HANDLER, typeId));
    if (!runtime) {
        logMessage(RUNTIME_MODULE_LOG, 1, "Unable to find a trigger matching the type fired.");
        return false;
    }
    switch (runtime->fire(valueIndex)) {
    case IoMRuntimeTrigger<IoMInstance>::Fire::Queued:
        return true;
    case IoMRuntimeTrigger<IoMInstance>::Fire::NotReady:
        logMessage(RUNTIME_MODULE_LOG, 2, "Ignoring trigger:fire while IO module manager is not ready");
        return false;
    case IoMRuntimeTrigger<IoMInstance>::Fire::Refused:
        return false;
    }
    return false;
}

bool IoMRuntimeInstance::broadcast(std::vector<ScriptApi::Variant> values)
{
    // The allocation can fail, in which case the broadcast is dropped and the script gets false.
    TriggerEventPtr event(TriggerEvent::allocate());
    if (!event) {
        logMessage(RUNTIME_MODULE_LOG, 1, "Ignoring broadcast: no trigger event could be had");
        return false;
    }
    // Puts the sender behind the script's own values; broadcastEvent counts on it being last and
    // cuts it off again.
    values.push_back(ScriptApi::Variant::integer(int32_t(m_instanceId), -1));
    event->initialise();
    event->type = TRIGGER_IO_MODULE;
    event->setIoModuleTriggerId(TriggerEvent::IO_MODULE_BROADCAST);
    // A broadcast is not addressed to one instance, so instance id and match key are both -1 and
    // the sender is known only from the last variable.
    event->setIoModuleInstanceId(-1);
    event->setIoModuleMatchKey(-1);
    event->variables = std::move(values);
    event->time = IoModulesApi::engineTime();
    // Ownership passes to the trigger manager, so the event must be complete before this and is
    // not touched after it. The true that follows means handed over, not that a handler has run.
    TriggerManager::instance().enqueueEvent(std::move(event));
    return true;
}

void IoMRuntimeInstance::pushMatchValue(uint16_t typeId, int32_t matchKey) const
{
    // An unknown type id pushes nil, so the caller finds a value on the stack in this case too.
    if (const auto runtime = trigger(handlerName(TRIGGER_HANDLER, typeId)))
        runtime->pushMatchValue(matchKey);
    else
        lua_pushnil(m_moduleRuntime.luaState());
}

size_t IoMRuntimeInstance::waitingMatchCount(uint16_t typeId) const
{
    const auto runtime = trigger(handlerName(TRIGGER_HANDLER, typeId));
    return runtime ? runtime->waitingMatchCount() : 0;
}

QString IoMRuntimeInstance::name() const
{
    return ObjectNames::ioModuleInstanceName(m_moduleRuntime.module(), m_instance);
}

// The valid keys are those IoMInstanceStatus::build set up for this instance. For any other key
// value keeps what the caller had in it.
bool IoMRuntimeInstance::getStatus(const QString& key, QString& value) const
{
    if (!m_status.contains(key)) {
        logMessage(RUNTIME_MODULE_LOG, 2, "instance:get_status called on %s with invalid key %s",
                   name().toUtf8().constData(), key.toUtf8().constData());
        return false;
    }
    value = m_status.value(key);
    return true;
}

// Changes existing keys only and never adds one.
bool IoMRuntimeInstance::setStatus(const QString& key, const QString& value)
{
    if (!m_status.contains(key)) {
        logMessage(RUNTIME_MODULE_LOG, 2, "instance:set_status called on %s with invalid key %s",
                   name().toUtf8().constData(), key.toUtf8().constData());
        return false;
    }
    // The local copy is what getStatus reads, so a script sees its own change at once; the
    // publisher gets the same value under the instance id.
    m_status.setValue(key, value);
    m_publisher.setStatus(int32_t(m_instanceId), key, value);
    return true;
}

// --- Factory -----------------------------------------------------------------------------

std::unique_ptr<IoMRuntimeModule> IoMRuntimeFactory::createModule(uint32_t moduleId, const QString& moduleFolder)
{
    auto module = std::make_unique<IoMRuntimeModule>(moduleId, moduleFolder);
    // A runtime without a Lua state is of no use to a caller. It is destroyed on return, and its
    // destructor copes with the missing state.
    if (!module->luaState())
        return nullptr;
    return module;
}

std::unique_ptr<IoMRuntimeInstance> IoMRuntimeFactory::createInstance(IoMRuntimeModule& module, uint32_t instanceId,
                                                                      const QString& moduleFolder,
                                                                      IoMStatusPublisher& publisher)
{
    // The instance keeps references to the module runtime and the publisher, so both must outlive
    // it. Unlike createModule this does not check the result: an instance of a module without
    // stored data is still returned.
    return std::make_unique<IoMRuntimeInstance>(module, instanceId, moduleFolder, publisher);
}

std::shared_ptr<IoMRuntimeFactory> IoMRuntimeFactory::installed()
{
    std::lock_guard lock(factoryMutex);
    // The default factory is made on first use, under the lock, so two threads asking at once get
    // the same one.
    if (!installedFactory)
        installedFactory = std::make_shared<IoMRuntimeFactory>();
    return installedFactory;
}

// Affects later calls of installed only; runtimes already made stay as they are. Installing null
// brings back a default factory at the next call.
void IoMRuntimeFactory::install(std::shared_ptr<IoMRuntimeFactory> factory)
{
    std::lock_guard lock(factoryMutex);
    installedFactory = std::move(factory);
}
