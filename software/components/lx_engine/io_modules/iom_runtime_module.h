#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "archive/object_ptr.h"
#include "io_modules/iom_instance_status.h"
#include "script/script_variant.h"

struct lua_State;
class IoModule;
class IoMInstance;
struct IoMTriggerData;
class TriggerEvent;

// What runs an IO module and its instances inside the IO-module runtime. A module runtime
// owns one sandboxed Lua state (memory cap, run deadline, text-only chunks, the restricted
// libraries of the controller script API, which is registered under "controllerV1" ...
// "controllerV12") and runs the module script in an environment of its own; every instance
// of the module runs its script in a further environment of the same state.
//
// The runtime manager reaches them only through the virtual operations below, so the IO
// module Lua API (the objects through which scripts define lifecycle handlers, triggers,
// conditions and actions) plugs in by subclassing and installing its IoMRuntimeFactory.
// Until then no script can set a handler, and requests behave as they do for handlers that
// were never set: a trigger whose type the module defines matches, a condition does not
// hold, an action and a broadcast do nothing. A request for a type the module does not
// define logs as the runtime does for a script that lacks the handler. What the API's
// trigger fire and instance broadcast do is here already (fireTrigger, broadcast): they
// raise the events that the trigger manager matches and hands back.
class IoMRuntimeModule
{
public:
    // How long one run of module or instance code may take before it is stopped.
    static constexpr std::chrono::milliseconds SCRIPT_BUDGET{1000};

    // Reads the stored IoModule (array 40) and builds the Lua state; without a module or a
    // state (the cap was reached) luaState() is null and the module runs nothing.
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

    // The budget of each run of module or instance code: SCRIPT_BUDGET unless set.
    std::chrono::milliseconds scriptBudget() const { return m_scriptBudget; }
    void setScriptBudget(std::chrono::milliseconds budget) { m_scriptBudget = budget; }

    // Runs the module script in its own environment; errors are logged, never raised.
    virtual void runScript(const QByteArray& bytes, bool scrambled);
    // One incremental collection step of the Lua state, once per engine cycle.
    virtual void collectGarbageStep();

    // Lifecycle calls of the runtime manager; nothing to call until scripts can set
    // handlers.
    virtual void initialise() {}
    virtual void cleanup() {}
    virtual void netUp(bool) {}
    virtual void netDown(bool) {}
    virtual void timeChange() {}

private:
    uint32_t m_moduleId;
    QString m_moduleFolder;
    Archive::ConstObjectPtr<IoModule> m_module;
    lua_State* m_state = nullptr;
    int m_environment = -2;  // LUA_NOREF
    std::chrono::milliseconds m_scriptBudget = SCRIPT_BUDGET;
};

class IoMRuntimeInstance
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

    // Runs the instance script in its own environment in the module's state.
    virtual void runScript(const QByteArray& bytes, bool scrambled);

    // Requests of the runtime manager.
    virtual void runAction(const IoMTriggerData& action, const TriggerEvent& event);
    virtual bool matchTrigger(int32_t matchKey, const IoMTriggerData& trigger, std::vector<ScriptApi::Variant>& variables);
    virtual bool testCondition(const IoMTriggerData& condition, TriggerEvent& event);
    virtual void clearMatchData(uint16_t triggerId, int32_t matchKey);
    // Values broadcast to this instance; the last one names the sender.
    virtual void broadcastEvent(const std::vector<ScriptApi::Variant>& values);
    // The new engine time of each engine cycle.
    virtual void refresh(uint64_t engineTime);

    virtual void initialise() {}
    virtual void cleanup() {}
    virtual void netUp(bool) {}
    virtual void netDown(bool) {}
    virtual void timeChange() {}

    // --- Events the instance raises (on the runtime thread) ---------------------------------
    // Keys of match values waiting for the trigger manager, per trigger type: 1 to 99999.
    static constexpr int32_t MAX_MATCH_KEY = 99999;

    // Fires the instance's trigger of a type: keeps the Lua value at valueIndex of the
    // module's state (nil, a number, a string or a table; anything else is logged and
    // kept as nil) under a new match key and queues a type-33 event for the trigger
    // manager, stamped with the runtime's engine time. False, with a log line, while the
    // runtime is not ready, for a type the module does not define, while every key of
    // the type waits for matching, or when the trigger manager's queue refuses the event.
    bool fireTrigger(uint16_t typeId, int valueIndex);
    // Queues the values, followed by this instance's id, as a broadcast event; the trigger
    // manager hands them back to the instance the last value names. False when no event
    // record could be had.
    bool broadcast(std::vector<ScriptApi::Variant> values);
    // Pushes the match value kept for a fired event (nil when there is none).
    void pushMatchValue(uint16_t typeId, int32_t matchKey) const;
    size_t waitingMatchCount(uint16_t typeId) const;

    // The instance's name as its log lines show it.
    QString name() const;
    // A declared status variable's value; false, with a log line, for an undeclared one.
    bool getStatus(const QString& key, QString& value) const;
    // Sets a declared status variable and hands the change to the publisher; false, with
    // a log line and no change, for an undeclared one.
    bool setStatus(const QString& key, const QString& value);

protected:
    // Drops the match value of a fired event and frees its key.
    void releaseMatchValue(uint16_t typeId, int32_t matchKey);

private:
    IoMRuntimeModule& m_moduleRuntime;
    uint32_t m_instanceId;
    QString m_moduleFolder;
    Archive::ConstObjectPtr<IoMInstance> m_instance;
    std::map<std::pair<uint32_t, uint16_t>, QString> m_handlerNames;
    IoMStatusPublisher& m_publisher;
    IoMInstanceStatus m_status;
    // Per trigger type: match key to the registry reference of its match value.
    std::map<uint16_t, std::map<int32_t, int>> m_matchValues;
    int m_environment = -2;  // LUA_NOREF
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
