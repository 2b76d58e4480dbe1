/*
 * Turns script-side trigger fires into queued events, and turns the trigger manager's match,
 * condition and action requests into Lua handler calls. A fire stores its match value under a
 * numeric key and puts only that key, the ids and the engine time into the event. The key later
 * finds the value again for the test handler, and it stays taken until clearMatchData is called
 * for it. Test, condition and action calls all pass through callWithProperties, which hands over
 * read-only properties and, for tests and conditions, can take captured variables back.
 */
#include "io_modules/iom_runtime_tca.h"

#include <lua.hpp>

#include "io/trigger_event.h"
#include "io/trigger_manager.h"
#include "io_modules/io_modules_api.h"
#include "io_modules/iom_lua_table_helpers.h"
#include "io_modules/iom_lua_utils.h"
#include "os/log_message.h"

namespace iom_runtime_tca_detail {

constexpr unsigned TCA_LOG = 5;

} // namespace iom_runtime_tca_detail

using namespace iom_runtime_tca_detail;

IoMRuntimeTca::IoMRuntimeTca(lua_State* L, uint32_t instanceId, uint16_t handlerId, const QString& handlerName,
                             const QString& moduleName)
    : m_state(L), m_ownerId(instanceId), m_handlerId(handlerId), m_handlerName(handlerName), m_moduleName(moduleName)
{
}

// The result is Lua truth, so a handler returning 0 or an empty string counts as true; only nil
// and false do not. Variables change only on a true outcome with updateVariables set; in every
// other case the caller's list stays as it was.
bool IoMRuntimeTca::callWithProperties(const LuaRef& handler, const QString& name, const LuaRef* first,
                                       const LuaRef& properties, IoMVariables& variables, bool updateVariables)
{
    // Kept to compare with what the handler leaves in the array, since earlier captures must
    // survive unchanged.
    const IoMVariables before = variables;
    const LuaRef array = IoMLuaUtils::variablesToLua(m_state, variables, false);
    const LuaRef result = IoMLuaUtils::callHandlerWithArguments(m_state, handler, name, [&](lua_State* L) {
        int count = 0;
        if (first) {
            first->push(L);
            ++count;
        }
        properties.push(L);
        array.push(L);
        // Must equal the number of values pushed: 3 for a trigger test (match value, properties,
        // variables), 2 for a condition or action.
        return count + 2;
    });
    result.push(m_state);
    const bool outcome = lua_toboolean(m_state, -1);
    lua_pop(m_state, 1);
    if (outcome && updateVariables) {
        IoMVariables after;
        try {
            after = IoMLuaUtils::variablesFromLua(m_state, array, name);
        } catch (const std::exception& error) {
            // A failed read back loses only the new captures; the handler's true result still
            // stands.
            logMessage(TCA_LOG, 2, "%s: %s", name.toUtf8().constData(), error.what());
            return outcome;
        }
        // With 5 captured before, an array of 5, "x" is accepted, while 6, "x" is refused and
        // logged. The outcome is true either way.
        if (IoMLuaUtils::variablesExtend(after, before))
            variables = std::move(after);
        else
            logMessage(TCA_LOG, 2, "%s: When updating captured variables, existing captured variables may not be modified.",
                       name.toUtf8().constData());
    }
    return outcome;
}

// --- Instance triggers -------------------------------------------------------------------

IoMRuntimeTrigger<IoMInstance>::~IoMRuntimeTrigger() = default;

IoMRuntimeTrigger<IoMInstance>::Fire IoMRuntimeTrigger<IoMInstance>::fire(int valueIndex)
{
    lua_State* L = m_state;
    if (!IoModulesApi::isRuntimeReady())
        return Fire::NotReady;
    // A relative index would point elsewhere once more values are pushed; with three values on the
    // stack, -1 becomes 3.
    valueIndex = lua_absindex(L, valueIndex);
    LuaRef value;
    switch (lua_type(L, valueIndex)) {
    case LUA_TNIL:
    case LUA_TNONE:
        break;
    case LUA_TNUMBER:
    case LUA_TSTRING:
        value = LuaRef(L, valueIndex);
        break;
    case LUA_TTABLE:
        value = IoMLuaUtils::readOnlyTable(L, LuaRef(L, valueIndex), QStringLiteral("trigger match properties"));
        break;
    default:
        // The fire still goes ahead, with a nil match value.
        logMessage(TCA_LOG, 2,
                   "Unsupported value passed to Trigger:fire. The match value must be of type table, string, number or nil");
        break;
    }
    // Every key waits for matching: the fire is refused rather than queued with a key
    // whose match value cannot be kept.
    const uint32_t key = m_keys.allocate();
    if (key == 0) {
        logMessage(TCA_LOG, 2, "Ignoring trigger:fire: %u events of this trigger wait to be matched", KEY_CAPACITY - 1);
        return Fire::Refused;
    }
    TriggerEventPtr event(TriggerEvent::allocate());
    if (!event) {
        // Released directly because m_matches has no entry yet; clearMatchData would find nothing
        // and leave the key taken.
        m_keys.release(key);
        logMessage(TCA_LOG, 1, "Ignoring trigger:fire: no trigger event could be had");
        return Fire::Refused;
    }
    // Stored before the event is queued, so the value is already there when a match request names
    // the key.
    m_matches[int32_t(key)] = value;
    event->initialise();
    event->type = TRIGGER_IO_MODULE;
    event->setIoModuleTriggerId(m_handlerId);
    event->setIoModuleInstanceId(int32_t(m_ownerId));
    event->setIoModuleMatchKey(int32_t(key));
    event->time = IoModulesApi::engineTime();
    // An event the queue did not take comes back; nothing will ever match it, so its
    // match value and key go with it.
    if (TriggerManager::instance().enqueueEvent(std::move(event))) {
        clearMatchData(int32_t(key));
        return Fire::Refused;
    }
    return Fire::Queued;
}

bool IoMRuntimeTrigger<IoMInstance>::callTestHandler(int32_t matchKey, const QVariantMap& properties,
                                                    IoMVariables& variables)
{
    // Pushing and popping leaves the stack level; the handler is looked at only to see whether it
    // is nil.
    m_testHandler.push(m_state);
    const bool noHandler = lua_isnil(m_state, -1);
    lua_pop(m_state, 1);
    if (noHandler)
        return true;
    const QString name = QStringLiteral("Test handler for trigger %1 of IO module %2").arg(m_handlerName, m_moduleName);
    LuaRef matchValue;
    const auto found = m_matches.find(matchKey);
    if (found == m_matches.end())
        logMessage(TCA_LOG, 1, "%s: Internal error. Match Properties lost. Calling test handler with nil match properties",
                   name.toUtf8().constData());
    else
        matchValue = found->second;
    const LuaRef view = IoMLuaUtils::readOnlyTable(m_state, IoMLuaUtils::propertyTable(m_state, properties),
                                                   QStringLiteral("trigger properties"));
    return callWithProperties(m_testHandler, name, &matchValue, view, variables, true);
}

void IoMRuntimeTrigger<IoMInstance>::clearMatchData(int32_t matchKey)
{
    const auto found = m_matches.find(matchKey);
    if (found == m_matches.end())
        return;
    // Reached only for a key with an entry, so clearing the same key twice cannot release it
    // twice.
    m_keys.release(uint32_t(matchKey));
    m_matches.erase(found);
}

// Leaves exactly one value on the stack, whether or not the key is known.
void IoMRuntimeTrigger<IoMInstance>::pushMatchValue(int32_t matchKey) const
{
    const auto found = m_matches.find(matchKey);
    if (found == m_matches.end())
        lua_pushnil(m_state);
    else
        found->second.push(m_state);
}

// --- Conditions and actions --------------------------------------------------------------

bool IoMRuntimeCondition::test(const QVariantMap& properties, IoMVariables& variables)
{
    const QString name = QStringLiteral("Handler for condition %1 of IO module %2").arg(m_handlerName, m_moduleName);
    bool ok = true;
    // Resolving the properties against the captured variables can fail; ok then turns false and
    // the handler is not called.
    const LuaRef resolved = IoMLuaUtils::resolvedPropertyTable(m_state, properties, variables, name, ok);
    if (!ok) {
        logMessage(TCA_LOG, 2, "%s: Condition not evaluated due to invalid variables", name.toUtf8().constData());
        return false;
    }
    const LuaRef view = IoMLuaUtils::readOnlyTable(m_state, resolved, QStringLiteral("condition properties"));
    return callWithProperties(handler, name, nullptr, view, variables, true);
}

void IoMRuntimeAction::run(const QVariantMap& properties, const IoMVariables& variables)
{
    const QString name = QStringLiteral("Handler for action %1 of IO module %2").arg(m_handlerName, m_moduleName);
    bool ok = true;
    const LuaRef resolved = IoMLuaUtils::resolvedPropertyTable(m_state, properties, variables, name, ok);
    if (!ok) {
        logMessage(TCA_LOG, 2, "%s: Action not executed due to invalid variables", name.toUtf8().constData());
        return;
    }
    const LuaRef view = IoMLuaUtils::readOnlyTable(m_state, resolved, QStringLiteral("action properties"));
    // callWithProperties needs a list it may modify, but captures are not read back for actions,
    // and the handler's result is ignored.
    IoMVariables copy = variables;
    callWithProperties(handler, name, nullptr, view, copy, false);
}
