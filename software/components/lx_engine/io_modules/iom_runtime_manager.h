#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "archive/array_object_change.h"
#include "archive/object_ptr.h"
#include "io_modules/iom_gpio.h"
#include "io_modules/iom_instance_status.h"
#include "io_modules/iom_runtime_events.h"
#include "io_modules/iom_serial.h"
#include "io_modules/iom_timers.h"

class IoMHttp;
class IoModule;
class IoMInstance;
class IoMRdm;
class IoMRuntimeFactory;
class IoMRuntimeInstance;
class IoMRuntimeModule;
namespace Archive {
class ArrayChangeSignal;
}

// The runtimes of one loaded project; the next load replaces it whole. Its texts, engine
// time and run state are read by other threads and so live in the manager, beside it.
struct IoMRuntimeState
{
    enum RunState : int32_t
    {
        None = 0,
        Loaded = 1,
        Initialising = 2,
        Running = 3,
        Stopped = 4,
    };

    IoMRuntimeState();
    // Instances go first (each in the Lua state of its module), then the modules, each
    // in descending id and each after its cleanup.
    ~IoMRuntimeState();

    std::map<uint32_t, std::unique_ptr<IoMRuntimeInstance>> instances;
    std::map<uint32_t, std::unique_ptr<IoMRuntimeModule>> modules;
    // Shared by every instance; published once per engine cycle.
    IoMStatusPublisher status;
    // The services the IO-module API hands to scripts. The runtimes above go first, so
    // every script object (whose Lua state closes with its module) leaves these before
    // they go.
    IoMAlarmSet alarms;
    IoMGpioRegistry gpio;
    IoMSerialManager serial;
    IoMStopwatchSet stopwatches;
    IoMTimerSet timers;
    // HTTP goes after the instances and before the modules, so that the replies it holds
    // release their handlers while the modules' Lua states are still open.
    std::shared_ptr<IoMHttp> http;
    std::unique_ptr<IoMRdm> rdm;
};

// Runs every IO module of the active project on a thread of its own. No other thread
// calls into its runtimes: each request arrives as an event posted at high priority, and
// the questions (trigger match, condition test) and the engine-cycle refresh carry a
// promise their poster waits on. Waits are bounded: a runtime that does not answer in
// time counts as no match, a false condition or a finished refresh, with a log line, so
// a stuck IO module slows the engine cycle but never stops it.
class IoMRuntimeManager : public QObject
{
public:
    IoMRuntimeManager();
    ~IoMRuntimeManager() override;

    // --- Waits ----------------------------------------------------------------------------
    // How long a poster waits for an answer (2 s unless changed).
    static std::chrono::milliseconds answerTimeout();
    static void setAnswerTimeout(std::chrono::milliseconds timeout);

    // --- Runtime thread -------------------------------------------------------------------
    // Replaces the project state by a new one for the current database: modules (array
    // 40), then instances (array 41), each in ascending id; engine time 0, state Loaded.
    static void loadProject(IoMRuntimeManager* manager, const QString& modulesFolder, const QString& certificatePath,
                            const QString& keyPath);
    bool isReady() const;
    int32_t runState() const;
    bool hasState() const { return m_hasState.load(); }
    void addModule(uint32_t moduleId);
    void addInstance(uint32_t instanceId);
    // Which of a package's scripts compileMainScript reads: its main script (the instance
    // script from INSTANCE_SCRIPT_API_VERSION on) or the module's own main script.
    enum ScriptKind : int
    {
        PackageMainScript = 0,
        ModuleMainScript = 1,
    };
    // Reads and test-compiles the module's main script or instance script: the plain ".lua"
    // file, else the same path with ".dat" appended (scrambled).
    bool compileMainScript(lua_State* L, const IoModule& module, ScriptKind kind, QByteArray& bytes, bool& scrambled);
    void cleanup();
    // Replaces the runtimes of the modules and instances that changed since the last
    // call: removed ones go (net down first while running, then their cleanup), changed
    // ones are made again from the stored objects with the instances that use them, new
    // ones are added (initialised and brought up while running).
    void applyPendingChanges();

    // The services of the current state, for the IO-module API's objects; null when
    // there is none.
    IoMAlarmSet* alarmSet() const { return m_state ? &m_state->alarms : nullptr; }
    IoMGpioRegistry* gpioRegistry() const { return m_state ? &m_state->gpio : nullptr; }
    IoMSerialManager* serialManager() const { return m_state ? &m_state->serial : nullptr; }
    IoMStopwatchSet* stopwatchSet() const { return m_state ? &m_state->stopwatches : nullptr; }
    IoMTimerSet* timerSet() const { return m_state ? &m_state->timers : nullptr; }
    IoMHttp* http() const { return m_state ? m_state->http.get() : nullptr; }
    IoMRdm* rdm() const { return m_state ? m_state->rdm.get() : nullptr; }

    // The runtimes of the current state; null when there is none.
    IoMRuntimeModule* moduleRuntime(uint32_t moduleId) const;
    IoMRuntimeInstance* instanceRuntime(uint32_t instanceId) const;

    // --- Any thread -----------------------------------------------------------------------
    // Keeps the changes of a commit to the IO modules (array 40) or their instances (array
    // 41) until applyPendingChanges; other arrays are ignored. Changes of several commits
    // fold into one per object (first previous, last current).
    void queueChanges(const Archive::ArrayChangeSignal& signal);
    bool hasPendingChanges() const;
    void setModulesDirectory(const QString& folder);
    QString modulesDirectory() const;
    // Members of the current state; empty, 0 or false without one.
    uint64_t engineTime() const;
    QString certificatePath() const;
    QString keyPath() const;
    bool isCloudConnected() const;

    // --- Posting (any thread) -------------------------------------------------------------
    static void postActionEvent(IoMRuntimeManager* manager, std::shared_ptr<const IoMTriggerData> action,
                                const TriggerEvent& event);
    static void postBroadcastEvent(IoMRuntimeManager* manager, std::vector<ScriptApi::Variant> values);
    static void postClearMatchDataEvent(IoMRuntimeManager* manager, int32_t instanceId, uint16_t triggerId,
                                        int32_t matchKey);
    static void postApplyChanges(IoMRuntimeManager* manager);

    // The waiting requests, each as a post that hands back the future and a wait on it,
    // so that a caller can post under its own lock and wait outside it.
    static bool matchTrigger(IoMRuntimeManager* manager, int32_t instanceId, int32_t matchKey,
                             std::shared_ptr<const IoMTriggerData> trigger, std::vector<ScriptApi::Variant>& variables);
    static std::future<IoMMatchEvent::Answer> postMatchEvent(IoMRuntimeManager* manager, int32_t instanceId,
                                                             int32_t matchKey, std::shared_ptr<const IoMTriggerData> trigger,
                                                             std::vector<ScriptApi::Variant> variables);
    // False on time-out; variables then stay as they were.
    static bool awaitMatch(std::future<IoMMatchEvent::Answer> answer, std::vector<ScriptApi::Variant>& variables);

    static bool testCondition(IoMRuntimeManager* manager, std::shared_ptr<const IoMTriggerData> condition,
                              const TriggerEvent& event, bool invert);
    static std::future<bool> postTestConditionEvent(IoMRuntimeManager* manager,
                                                    std::shared_ptr<const IoMTriggerData> condition,
                                                    const TriggerEvent& event, bool invert);
    static bool awaitCondition(std::future<bool> answer);

    // True when the runtime refreshed in time.
    static bool postRefreshEvent(IoMRuntimeManager* manager, uint64_t engineTime);
    static std::future<void> postRefresh(IoMRuntimeManager* manager, uint64_t engineTime);
    static bool awaitRefresh(std::future<void> done);

protected:
    bool event(QEvent* event) override;

private:
    void handle(IoMEvent& event);
    void handleRefresh(IoMRefreshEvent& event);
    void handleAction(IoMActionEvent& event);
    void handleBroadcast(IoMBroadcastEvent& event);
    void handleClearMatchData(IoMClearMatchDataEvent& event);
    void handleMatch(IoMMatchEvent& event);
    void handleTestCondition(IoMTestConditionEvent& event);
    QString moduleFolderOf(const IoModule& module) const;
    // Destroys a runtime after its cleanup; while running it goes down first.
    void removeInstanceRuntime(uint32_t instanceId);
    void removeModuleRuntime(uint32_t moduleId);

    // Guards the pending changes (each set holds the current and previous stored objects
    // by id); held only to add or take them, never while scripts run.
    mutable std::mutex m_mutex;
    Archive::ArrayChangeSet m_pendingModules;
    Archive::ArrayChangeSet m_pendingInstances;
    std::unique_ptr<IoMRuntimeState> m_state;
    std::atomic<bool> m_hasState{false};
    std::atomic<int32_t> m_runState{IoMRuntimeState::None};
    std::atomic<uint64_t> m_engineTime{0};
    bool m_cloudConnected = false;

    // The modules folder is written by the GUI thread while the runtime thread reads it;
    // the TLS paths are read by scripts' objects. Guards the three texts.
    mutable std::mutex m_folderMutex;
    QString m_modulesFolder;
    QString m_certificatePath;
    QString m_keyPath;
    std::shared_ptr<IoMRuntimeFactory> m_factory;
};
