#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/object_ptr.h"
#include "core/software_version.h"
#include "io_modules/iom_instance_status.h"
#include "io_modules/iom_property_object.h"
#include "io_modules/iom_runtime_tca.h"
#include "script/binding/lua_binding.h"
#include "script/script_variant.h"

struct lua_State;
class IoModule;
class IoMInstance;
struct IoMTriggerData;
class TriggerEvent;

// The script handlers a module or an instance keeps: lifecycle calls of the runtime
// manager, and the values broadcast to an instance.
enum class IoMHandler
{
    Initialise,
    Cleanup,
    NetUp,
    NetDown,
    TimeChange,
    BroadcastEvent,  // instances only
};

// What module and instance runtimes share: the handlers their scripts set, and the
// lifecycle calls of the runtime manager through them, by the handler convention of
// IoMLuaUtils::callHandler. Initialise, cleanup and time change call theirs without an
// argument; net up and net down call theirs, with true, only when the flag is set.
class IoMHandlerOwner
{
public:
    virtual ~IoMHandlerOwner() = default;

    virtual void initialise();
    virtual void cleanup();
    virtual void netUp(bool flag);
    virtual void netDown(bool flag);
    virtual void timeChange();

    // The value a handler property holds (an empty reference holds nil).
    ScriptApi::Binding::LuaRef& handler(IoMHandler which) { return m_handlers[size_t(which)]; }
    // The handler names the log shows, shared by modules and instances.
    static QString handlerLogName(IoMHandler which);

protected:
    // The Lua state the handlers live in; null when there is none.
    virtual lua_State* handlerState() const = 0;
    // Drops every handler; before the state closes.
    void releaseHandlers();

private:
    void call(IoMHandler which);
    ScriptApi::Binding::LuaRef m_handlers[6];
};

// What runs an IO module and its instances inside the IO-module runtime. A module runtime
// owns one Lua state (memory cap, run deadline, text-only chunks) in which the controller
// script API of every version and the IO-module API of every version are registered; the
// module script runs there in a sandbox of its own, and every instance of the module runs
// its script in a further sandbox of the same state (iom_sandbox.h). Scripts reach their
// runtimes through the objects offered as "module" and "instance", whose handler
// properties the runtimes call when the runtime manager asks them to; every call follows
// the handler convention of IoMLuaUtils::callHandler.
//
// The runtime manager reaches them only through the virtual operations below; its tests
// plug in recording runtimes through the IoMRuntimeFactory. The trigger manager's requests
// reach the handlers the scripts set on the instance's trigger, condition and action
// objects (iom_runtime_tca.h); a request for a type the module does not define is logged.
class IoMRuntimeModule : public IoMHandlerOwner
{
public:
    // How long one run of module or instance code may take before it is stopped.
    static constexpr std::chrono::milliseconds SCRIPT_BUDGET{1000};

    // Reads the stored IoModule (array 40) and builds the Lua state with both APIs; without
    // a module or a state (the cap was reached) luaState() is null and the module runs
    // nothing.
    IoMRuntimeModule(uint32_t moduleId, const QString& moduleFolder);
    virtual ~IoMRuntimeModule();
    IoMRuntimeModule(const IoMRuntimeModule&) = delete;
    IoMRuntimeModule& operator=(const IoMRuntimeModule&) = delete;

    uint32_t moduleId() const { return m_moduleId; }
    const QString& moduleFolder() const { return m_moduleFolder; }
    const Archive::ConstObjectPtr<IoModule>& module() const { return m_module; }
    lua_State* luaState() const { return m_state; }
    // The package name, or a text naming the module when it has none.
    QString packageName() const;
    // The package's API versions; 0.0.0 and 0 without a module.
    SoftwareVersion apiVersion() const;
    uint16_t controllerApiVersion() const;
    // The sandbox of the module script; null until the script runs.
    const QUuid& sandbox() const { return m_sandbox; }

    // The budget of each run of module or instance code, handler calls included:
    // SCRIPT_BUDGET unless set.
    std::chrono::milliseconds scriptBudget() const { return m_scriptBudget; }
    void setScriptBudget(std::chrono::milliseconds budget);

    // Runs the module script in a new sandbox; errors are logged, never raised.
    virtual void runScript(const QByteArray& bytes, bool scrambled);
    // One incremental collection step of the Lua state, once per engine cycle.
    virtual void collectGarbageStep();

    // The shared table of the "module" object, a table every sandbox of the module can
    // reach. (Its handler properties are those of IoMHandlerOwner but broadcast_event.)
    const ScriptApi::Binding::LuaRef& sharedTable() const { return m_sharedTable; }

    // What the Lua objects of this module point through; cleared when it goes, so an object
    // a script kept fails cleanly instead of reaching a dead runtime.
    const std::shared_ptr<IoMRuntimeModule*>& link() const { return m_link; }

    // The module-level trigger of a name; null when there is none.
    std::shared_ptr<IoMRuntimeTrigger<IoModule>> trigger(const QString& name) const;

    // The property objects of the module's own properties, by name; null for a name the
    // module does not have.
    std::shared_ptr<IoMPropertyObject> propertyObject(const QString& name) const;

protected:
    lua_State* handlerState() const override { return m_state; }

private:
    uint32_t m_moduleId;
    QString m_moduleFolder;
    Archive::ConstObjectPtr<IoModule> m_module;
    lua_State* m_state = nullptr;
    QUuid m_sandbox;
    ScriptApi::Binding::LuaRef m_sharedTable;
    std::chrono::milliseconds m_scriptBudget = SCRIPT_BUDGET;
    std::map<QString, std::shared_ptr<IoMPropertyObject>> m_properties;
    std::map<QString, std::shared_ptr<IoMRuntimeTrigger<IoModule>>> m_triggers;
    std::shared_ptr<IoMRuntimeModule*> m_link;
};

class IoMRuntimeInstance : public IoMHandlerOwner
{
public:
    // Handler kinds: the arrays of the project objects they serve.
    static constexpr uint32_t TRIGGER_HANDLER = 16;
    static constexpr uint32_t CONDITION_HANDLER = 17;
    static constexpr uint32_t ACTION_HANDLER = 18;

    // Reads the stored IoMInstance (array 41), names the module's handlers by kind and type
    // id and builds the status table the module declares; status changes go to publisher.
    IoMRuntimeInstance(IoMRuntimeModule& module, uint32_t instanceId, const QString& moduleFolder,
                       IoMStatusPublisher& publisher);
    virtual ~IoMRuntimeInstance();
    IoMRuntimeInstance(const IoMRuntimeInstance&) = delete;
    IoMRuntimeInstance& operator=(const IoMRuntimeInstance&) = delete;

    uint32_t instanceId() const { return m_instanceId; }
    IoMRuntimeModule& moduleRuntime() const { return m_moduleRuntime; }
    // The name of the module's handler of a kind and type id; empty when it has none.
    QString handlerName(uint32_t kind, uint16_t typeId) const;

    // Runs the instance script in a new sandbox of the module's state: before API 2.0.0
    // the instance object is "module"; from 2.0.0 "module" is the module's
    // InstanceEnvModule object and the instance object is "instance".
    virtual void runScript(const QByteArray& bytes, bool scrambled);

    // Requests of the runtime manager.
    virtual void runAction(const IoMTriggerData& action, const TriggerEvent& event);
    virtual bool matchTrigger(int32_t matchKey, const IoMTriggerData& trigger, std::vector<ScriptApi::Variant>& variables);
    virtual bool testCondition(const IoMTriggerData& condition, TriggerEvent& event);
    virtual void clearMatchData(uint16_t triggerId, int32_t matchKey);
    // Values broadcast to this instance; the last one names the sender and is left out of
    // the array the broadcast_event handler gets.
    virtual void broadcastEvent(const std::vector<ScriptApi::Variant>& values);
    // The new engine time of each engine cycle.
    virtual void refresh(uint64_t engineTime);

    const QUuid& sandbox() const { return m_sandbox; }
    // What the Lua objects of this instance point through; cleared when it goes, so an
    // object a script kept elsewhere fails cleanly instead of reaching a dead runtime.
    const std::shared_ptr<IoMRuntimeInstance*>& link() const { return m_link; }

    // --- Events the instance raises (on the runtime thread) ---------------------------------
    // Keys of match values waiting for the trigger manager, per trigger type: 1 to 99999.
    static constexpr int32_t MAX_MATCH_KEY = 99999;

    // Fires the instance's trigger of a type (IoMRuntimeTrigger::fire). False, with a log
    // line, while the runtime is not ready, for a type the module does not define, while
    // every key of the type waits for matching, or when the trigger manager's queue
    // refuses the event.
    bool fireTrigger(uint16_t typeId, int valueIndex);
    // Queues the values, followed by this instance's id, as a broadcast event; the trigger
    // manager hands them back to the instance the last value names. False when no event
    // record could be had.
    bool broadcast(std::vector<ScriptApi::Variant> values);
    // Pushes the match value kept for a fired event (nil when there is none).
    void pushMatchValue(uint16_t typeId, int32_t matchKey) const;
    size_t waitingMatchCount(uint16_t typeId) const;

    // The instance's trigger, condition and action of a name; null when there is none.
    std::shared_ptr<IoMRuntimeTrigger<IoMInstance>> trigger(const QString& name) const;
    std::shared_ptr<IoMRuntimeCondition> condition(const QString& name) const;
    std::shared_ptr<IoMRuntimeAction> action(const QString& name) const;

    // The property objects of the properties the module declares for its instances.
    std::shared_ptr<IoMPropertyObject> propertyObject(const QString& name) const;

    // The instance's name as its log lines show it.
    QString name() const;
    // A declared status variable's value; false, with a log line, for an undeclared one.
    bool getStatus(const QString& key, QString& value) const;
    // Sets a declared status variable and hands the change to the publisher; false, with
    // a log line and no change, for an undeclared one.
    bool setStatus(const QString& key, const QString& value);

protected:
    lua_State* handlerState() const override;

private:
    IoMRuntimeModule& m_moduleRuntime;
    uint32_t m_instanceId;
    QString m_moduleFolder;
    Archive::ConstObjectPtr<IoMInstance> m_instance;
    std::map<std::pair<uint32_t, uint16_t>, QString> m_handlerNames;
    IoMStatusPublisher& m_publisher;
    IoMInstanceStatus m_status;
    // The module's handlers of this instance, by name; the scripts set their functions.
    std::map<QString, std::shared_ptr<IoMRuntimeTrigger<IoMInstance>>> m_triggers;
    std::map<QString, std::shared_ptr<IoMRuntimeCondition>> m_conditions;
    std::map<QString, std::shared_ptr<IoMRuntimeAction>> m_actions;
    QUuid m_sandbox;
    std::shared_ptr<IoMRuntimeInstance*> m_link;
    std::map<QString, std::shared_ptr<IoMPropertyObject>> m_properties;
};

// The Lua objects through which scripts reach their runtimes (registered by
// IoMLuaApi::registerFunctions). Each goes through its runtime's link, which the runtime
// clears as it goes: a script never holds a plain pointer to a runtime.
struct IoMModuleObject
{
    std::shared_ptr<IoMRuntimeModule*> link;
};
struct IoMInstanceEnvModule
{
    std::shared_ptr<IoMRuntimeModule*> link;
};
// The instance object: "module" of scripts before API 2.0.0, "instance" from 2.0.0 on.
// One class registered twice ("v1.Module", then "v2.Instance"); objects carry the
// members of the later registration.
struct IoMInstanceObject
{
    std::shared_ptr<IoMRuntimeInstance*> link;
};

// Makes the runtimes of the runtime manager. One factory is installed for the process;
// the manager takes the one installed when it is created.
class IoMRuntimeFactory
{
public:
    virtual ~IoMRuntimeFactory() = default;

    // Null when the module cannot run (no stored module, no Lua state).
    virtual std::unique_ptr<IoMRuntimeModule> createModule(uint32_t moduleId, const QString& moduleFolder);
    virtual std::unique_ptr<IoMRuntimeInstance> createInstance(IoMRuntimeModule& module, uint32_t instanceId,
                                                               const QString& moduleFolder,
                                                               IoMStatusPublisher& publisher);

    static std::shared_ptr<IoMRuntimeFactory> installed();
    // Null puts the plain factory back.
    static void install(std::shared_ptr<IoMRuntimeFactory> factory);
};
