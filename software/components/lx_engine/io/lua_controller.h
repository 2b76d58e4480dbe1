#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include <QtCore/QByteArray>
#include <QtCore/QEvent>
#include <QtCore/QString>

#include "core/date_time.h"

struct lua_State;
class TriggerEvent;

// Runs the project's Lua code that belongs to triggers: the trigger scripts (array 29) and
// the quick scripts typed into Script conditions (array 17) and Run Script actions (array
// 18). Every script is compiled once when a project is activated and run on request of the
// trigger manager, which takes the script's truth value.
//
// Scripts come inside project files written by other people, so they run sandboxed: one
// capped Lua state, chunks loaded as text only and kept as loaded functions (never as
// bytecode), each script in an environment of its own over a read-only view of the API, a
// deadline on every run, and runs refused once the state holds more than MEMORY_LIMIT_KB
// after a full collection.
//
// One controller exists in the process (instance()); a test may make its own.
class LuaController
{
public:
    // The array that holds the script text names the kind of a script.
    static constexpr int32_t CONDITION_QUICK_SCRIPT = 17;
    static constexpr int32_t ACTION_QUICK_SCRIPT = 18;
    static constexpr int32_t TRIGGER_SCRIPT = 29;

    // Above this the state is collected fully before a run, and the run is refused when
    // that does not bring it back under.
    static constexpr int MEMORY_LIMIT_KB = 8192;
    // Above this a full collection follows every run.
    static constexpr int COLLECT_AFTER_RUN_KB = 100;
    // How long one run may take before it is stopped: a script runs on the playback thread.
    static constexpr std::chrono::milliseconds DEFAULT_RUN_BUDGET{500};

    // (kind, object id), ordered by kind, then object id.
    using ScriptKey = std::pair<int32_t, int32_t>;

    // A script as compiled: its loaded function (a reference into the state's registry),
    // or the error text when it did not compile.
    struct CompiledScript
    {
        // LUA_NOREF (-2) when compilation failed.
        int function = -2;
        QString error;

        bool hasCode() const { return function >= 0; }
    };

    // The key of a universe lookup: kind, then a 32-bit and a 16-bit field; see operator<.
    struct UniverseLookupKey
    {
        uint16_t kind = 0;
        uint32_t field32 = 0;
        uint16_t field16 = 0;

        bool operator<(const UniverseLookupKey& other) const;
    };

    // What a script's "push_to_web" asks the application to pass outward. Nothing in this
    // program handles it; the application's event handling drops it.
    class LuaPushRequestEvent : public QEvent
    {
    public:
        LuaPushRequestEvent(const QString& key, const QString& value);
        static QEvent::Type eventType();

        QString key;
        QString value;
    };

    LuaController();
    ~LuaController();
    LuaController(const LuaController&) = delete;
    LuaController& operator=(const LuaController&) = delete;

    static LuaController& instance();

    // Project activation: makes the state when there is none, opens the script libraries,
    // registers the newest script API and compiles every script of the current database.
    void compileScripts();
    // Project deactivation: closes the state and empties every table.
    void clearScripts();

    // Runs one compiled script for a trigger's condition or action. The label starts every
    // log line of the run. True only when the script ran without error and its first
    // result is true in the Lua sense.
    bool runScript(int32_t kind, int32_t objectId, const TriggerEvent& event, int32_t triggerNumber, const char* label);

    // The lookup tables of the script API. No operation of this program fills them, so
    // each answers -1; they take no lock.
    int32_t findRemoteDevice(uint8_t deviceTypeCode, uint8_t deviceNumber) const;
    int32_t findUniverse(const UniverseLookupKey& key) const;
    int32_t findKinetPowerSupply(int32_t number) const;

    // The event whose condition or action runs a script, null while none; the trigger
    // manager also publishes the IO-module event it serves. Read from the playback and the
    // IO-module threads.
    const TriggerEvent* servedEvent() const { return m_servedEvent.load(); }
    void setServedEvent(const TriggerEvent* event) { m_servedEvent.store(event); }
    // The number of the trigger whose script runs; -1 while none runs.
    int32_t servedTriggerNumber() const { return m_servedTriggerNumber.load(); }

    // For tests and diagnostics, under the controller's mutex.
    bool hasState();
    std::optional<CompiledScript> compiledScript(int32_t kind, int32_t objectId);
    int memoryInUseKb();
    // The deadline of each run (tests shorten it).
    void setRunBudget(std::chrono::milliseconds budget);

private:
    void compileAll();
    CompiledScript compileChunk(const QString& source, const QString& name);
    CompiledScript compileQuickScript(const QString& source);
    void storeCompiled(const ScriptKey& key, CompiledScript compiled);
    bool runCompiledScript(const CompiledScript& script, const TriggerEvent& event, int32_t triggerNumber,
                           const char* label, const QByteArray& name);
    void closeState();

    std::atomic<const TriggerEvent*> m_servedEvent{nullptr};
    std::atomic<int32_t> m_servedTriggerNumber{-1};
    std::map<ScriptKey, CompiledScript> m_compiledScripts;
    std::map<UniverseLookupKey, int32_t> m_universeTable;
    std::map<int32_t, int32_t> m_kinetPowerSupplyTable;
    std::map<std::pair<uint8_t, uint8_t>, int32_t> m_remoteDeviceTable;
    lua_State* m_luaState = nullptr;
    std::mutex m_mutex;
    std::chrono::milliseconds m_runBudget = DEFAULT_RUN_BUDGET;
};

// The local date and time that scripts and IO modules read ("get_current_time"), taken
// when a run begins, so a script sees one moment throughout. Invalid until the first
// refresh. Any thread; it has its own mutex.
void refreshSharedLocalTime();
DateTime readSharedLocalTime();
