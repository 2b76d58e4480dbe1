#include "io/lua_controller.h"

#include <lua.hpp>

#include <QtCore/QCoreApplication>

#include "archive/typed_access.h"
#include "naming/object_names.h"
#include "os/clock.h"
#include "os/log_message.h"
#include "output/universe_address.h"
#include "script/binding/lua_binding.h"
#include "script/script_api/script_api_registration.h"
#include "script/script_api/script_libraries.h"
#include "script/script_sandbox.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"
#include "triggers/trigger_script.h"

namespace lua_controller_detail {

constexpr unsigned RUN_LOG_CATEGORY = 5;
constexpr unsigned COMPILE_LOG_CATEGORY = 6;
constexpr int SEVERITY_NORMAL = 2;
constexpr int SEVERITY_EXTENDED = 3;

std::mutex& sharedTimeMutex()
{
    static std::mutex mutex;
    return mutex;
}

DateTime& sharedLocalTime()
{
    static DateTime time;
    return time;
}

QString quickScriptName()
{
    return QCoreApplication::translate("LuaController", "Quick Script");
}

QByteArray doubledPercent(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    utf8.replace("%", "%%");
    return utf8;
}

// The error object of a failed call as text, without running any of the script's code
// (a __tostring metamethod would run outside the deadline).
QByteArray errorText(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
        size_t size = 0;
        const char* text = lua_tolstring(L, index, &size);
        return QByteArray(text, qsizetype(size));
    }
    return QByteArray("(error object is a ") + luaL_typename(L, index) + " value)";
}

// The trigger number of a condition or action: its leading word holds its trigger's id.
int32_t ownerTriggerNumber(uint32_t triggerId)
{
    const auto trigger = Archive::get<Trigger>(triggerId);
    return trigger ? trigger->id.number() : -1;
}

} // namespace lua_controller_detail

using namespace lua_controller_detail;

// --- Keys and events ----------------------------------------------------------------------

bool LuaController::UniverseLookupKey::operator<(const UniverseLookupKey& other) const
{
    if (kind != other.kind)
        return kind < other.kind;
    switch (kind) {
    case UniverseAddress::Kinet:
    case UniverseAddress::WykDmx:
    case UniverseAddress::WykSdi:
        if (field32 != other.field32)
            return field32 < other.field32;
        return field16 < other.field16;
    case UniverseAddress::KuvDmx:
    case UniverseAddress::Dali:
        return field32 < other.field32;
    default:
        return (field32 & 0xFFFFu) < (other.field32 & 0xFFFFu);
    }
}

LuaController::LuaPushRequestEvent::LuaPushRequestEvent(const QString& pushKey, const QString& pushValue)
    : QEvent(eventType()), key(pushKey), value(pushValue)
{
}

QEvent::Type LuaController::LuaPushRequestEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// --- Lifecycle ----------------------------------------------------------------------------

LuaController::LuaController() = default;

LuaController::~LuaController()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeState();
}

LuaController& LuaController::instance()
{
    static LuaController controller;
    return controller;
}

void LuaController::closeState()
{
    ScriptApi::closeScriptState(m_luaState);
    m_luaState = nullptr;
}

void LuaController::compileScripts()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    try {
        if (!m_luaState)
            m_luaState = ScriptApi::newScriptState();
        if (!m_luaState) {
            logMessage(COMPILE_LOG_CATEGORY, SEVERITY_NORMAL, "SCRIPT: Unable to create the script state");
            return;
        }
        ScriptApi::openLibraries(m_luaState);
        ScriptApi::registerFunctions(m_luaState, ScriptApi::latestVersion(), nullptr);
    } catch (const std::exception& error) {
        // Nothing compiled: every run reports that its script does not exist.
        logMessage(COMPILE_LOG_CATEGORY, SEVERITY_NORMAL, "SCRIPT: Unable to prepare the script state [%s]", error.what());
        closeState();
        m_compiledScripts.clear();
        return;
    }
    compileAll();
}

void LuaController::clearScripts()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeState();
    m_compiledScripts.clear();
    m_universeTable.clear();
    m_kinetPowerSupplyTable.clear();
    m_remoteDeviceTable.clear();
}

// --- Compiling ----------------------------------------------------------------------------

void LuaController::compileAll()
{
    for (auto it = Archive::iterate<TriggerScript>(); it.advance();) {
        const auto script = it.current();
        const int32_t id = int32_t(script->objectId());
        CompiledScript compiled = compileChunk(script->source, ObjectNames::triggerScriptName(Archive::ObjectId(id)));
        if (!compiled.hasCode())
            logMessage(COMPILE_LOG_CATEGORY, SEVERITY_NORMAL, "SCRIPT: Failed to compile script %d [%s]",
                       script->id.number(), compiled.error.toUtf8().constData());
        storeCompiled({TRIGGER_SCRIPT, id}, std::move(compiled));
    }
    for (auto it = Archive::iterate<TriggerCondition>(); it.advance();) {
        const auto condition = it.current();
        if (condition->kind() != CONDITION_SCRIPT)
            continue;
        CompiledScript compiled = compileQuickScript(condition->data.text);
        if (!compiled.hasCode())
            logMessage(COMPILE_LOG_CATEGORY, SEVERITY_NORMAL, "SCRIPT: Failed to compile condition Quick Script for trigger %d [%s]",
                       ownerTriggerNumber(condition->leadingWord), compiled.error.toUtf8().constData());
        storeCompiled({CONDITION_QUICK_SCRIPT, int32_t(condition->objectId())}, std::move(compiled));
    }
    for (auto it = Archive::iterate<TriggerAction>(); it.advance();) {
        const auto action = it.current();
        if (action->kind() != ACTION_RUN_SCRIPT)
            continue;
        CompiledScript compiled = compileQuickScript(action->data.text);
        if (!compiled.hasCode())
            logMessage(COMPILE_LOG_CATEGORY, SEVERITY_NORMAL, "SCRIPT: Failed to compile action Quick Script for trigger %d [%s]",
                       ownerTriggerNumber(action->leadingWord), compiled.error.toUtf8().constData());
        storeCompiled({ACTION_QUICK_SCRIPT, int32_t(action->objectId())}, std::move(compiled));
    }
    lua_settop(m_luaState, 0);
}

LuaController::CompiledScript LuaController::compileQuickScript(const QString& source)
{
    return compileChunk(source, quickScriptName());
}

LuaController::CompiledScript LuaController::compileChunk(const QString& source, const QString& name)
{
    CompiledScript compiled;
    lua_State* L = m_luaState;
    lua_settop(L, 0);
    const QByteArray text = source.toUtf8();
    const QByteArray chunkName = name.toUtf8();
    try {
        // The script's own environment, so that its globals never reach another script.
        ScriptApi::pushScriptEnvironment(L);
        const int status = ScriptApi::loadTextChunk(L, text.constData(), size_t(text.size()), chunkName.constData());
        if (status != LUA_OK) {
            QString message = QString::fromUtf8(errorText(L, -1));
            message.replace(QStringLiteral("[string \"%1\"]").arg(name), QStringLiteral("[%1]").arg(name));
            compiled.error = (status == LUA_ERRSYNTAX ? QStringLiteral("Syntax Error: ") : QStringLiteral("Memory Allocation Error: "))
                             + message;
            lua_settop(L, 0);
            return compiled;
        }
        ScriptApi::setChunkEnvironment(L, 1);
        compiled.function = luaL_ref(L, LUA_REGISTRYINDEX);
    } catch (const std::exception& error) {
        compiled.function = LUA_NOREF;
        compiled.error = QStringLiteral("Memory Allocation Error: ") + QString::fromUtf8(error.what());
    }
    lua_settop(L, 0);
    return compiled;
}

void LuaController::storeCompiled(const ScriptKey& key, CompiledScript compiled)
{
    CompiledScript& entry = m_compiledScripts[key];
    if (entry.hasCode())
        luaL_unref(m_luaState, LUA_REGISTRYINDEX, entry.function);
    entry = std::move(compiled);
}

// --- Running ------------------------------------------------------------------------------

bool LuaController::runScript(int32_t kind, int32_t objectId, const TriggerEvent& event, int32_t triggerNumber,
                              const char* label)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_compiledScripts.find({kind, objectId});
    if (found == m_compiledScripts.end() || !m_luaState) {
        logMessage(RUN_LOG_CATEGORY, SEVERITY_NORMAL, "%s: Script does not exist", label);
        return false;
    }
    const QString name = kind == TRIGGER_SCRIPT ? ObjectNames::triggerScriptName(Archive::ObjectId(objectId)) : quickScriptName();
    return runCompiledScript(found->second, event, triggerNumber, label, doubledPercent(name));
}

bool LuaController::runCompiledScript(const CompiledScript& script, const TriggerEvent& event, int32_t triggerNumber,
                                      const char* label, const QByteArray& name)
{
    lua_State* L = m_luaState;
    if (!script.hasCode()) {
        logMessage(RUN_LOG_CATEGORY, SEVERITY_NORMAL, "%s: Script contains no code", label);
        return false;
    }
    // A full collection first: garbage of earlier runs does not block this one.
    if (!ScriptApi::reclaimScriptMemory(L, MEMORY_LIMIT_KB)) {
        logMessage(RUN_LOG_CATEGORY, SEVERITY_NORMAL, "%s: Already exceeded script memory limits [%dKB] - script execution blocked",
                   label, lua_gc(L, LUA_GCCOUNT, 0));
        return false;
    }

    const int64_t started = microsecondClock();
    refreshSharedLocalTime();
    // An IO-module event being served stays published once the run is over.
    const TriggerEvent* previousEvent = m_servedEvent.exchange(&event);
    m_servedTriggerNumber.store(triggerNumber);
    lua_settop(L, 0);

    lua_rawgeti(L, LUA_REGISTRYINDEX, script.function);
    if (!lua_isfunction(L, -1)) {
        m_servedTriggerNumber.store(-1);
        m_servedEvent.store(previousEvent);
        lua_settop(L, 0);
        logMessage(RUN_LOG_CATEGORY, SEVERITY_NORMAL, "%s: Failed to load script [%s]", label, "the compiled script is gone");
        return false;
    }
    ScriptApi::setRunDeadline(L, m_runBudget);
    const int status = lua_pcall(L, 0, 1, 0);
    ScriptApi::clearRunDeadline(L);

    m_servedTriggerNumber.store(-1);
    m_servedEvent.store(previousEvent);
    QByteArray failure;
    bool result = false;
    if (status != LUA_OK)
        failure = errorText(L, -1);
    else
        result = lua_toboolean(L, -1);
    lua_settop(L, 0);
    // A script may have stopped the collector ("collectgarbage"); the state is shared.
    lua_gc(L, LUA_GCRESTART, 0);
    if (lua_gc(L, LUA_GCCOUNT, 0) > COLLECT_AFTER_RUN_KB)
        lua_gc(L, LUA_GCCOLLECT, 0);

    if (status != LUA_OK) {
        logMessage(RUN_LOG_CATEGORY, SEVERITY_NORMAL, "%s: Failed to run script %s", label, failure.constData());
        return false;
    }
    logMessage(RUN_LOG_CATEGORY, SEVERITY_EXTENDED, "%s: %s executed successfully in %lld microseconds (mem in use = %dKB)",
               label, name.constData(), static_cast<long long>(microsecondClock() - started), lua_gc(L, LUA_GCCOUNT, 0));
    return result;
}

// --- Lookups and diagnostics -----------------------------------------------------------------

int32_t LuaController::findRemoteDevice(uint8_t deviceTypeCode, uint8_t deviceNumber) const
{
    const auto found = m_remoteDeviceTable.find({deviceTypeCode, deviceNumber});
    return found == m_remoteDeviceTable.end() ? -1 : found->second;
}

int32_t LuaController::findUniverse(const UniverseLookupKey& key) const
{
    const auto found = m_universeTable.find(key);
    return found == m_universeTable.end() ? -1 : found->second;
}

int32_t LuaController::findKinetPowerSupply(int32_t number) const
{
    const auto found = m_kinetPowerSupplyTable.find(number);
    return found == m_kinetPowerSupplyTable.end() ? -1 : found->second;
}

bool LuaController::hasState()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_luaState != nullptr;
}

std::optional<LuaController::CompiledScript> LuaController::compiledScript(int32_t kind, int32_t objectId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_compiledScripts.find({kind, objectId});
    if (found == m_compiledScripts.end())
        return std::nullopt;
    return found->second;
}

int LuaController::memoryInUseKb()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_luaState ? lua_gc(m_luaState, LUA_GCCOUNT, 0) : 0;
}

void LuaController::setRunBudget(std::chrono::milliseconds budget)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_runBudget = budget;
}

// --- Shared local time ------------------------------------------------------------------------

void refreshSharedLocalTime()
{
    const DateTime now = DateTime::now();
    std::lock_guard<std::mutex> lock(sharedTimeMutex());
    sharedLocalTime() = now;
}

DateTime readSharedLocalTime()
{
    std::lock_guard<std::mutex> lock(sharedTimeMutex());
    return sharedLocalTime();
}
