#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QVariant>

#include "output/free_user_numbers.h"
#include "script/binding/lua_binding.h"
#include "script/script_variant.h"

struct lua_State;
class IoModule;
class IoMInstance;

// The triggers, conditions and actions an IO module defines, as its scripts' Lua state
// holds them: the handlers the scripts set and the calls the trigger manager's requests
// make through them. Handler errors are logged and never leave these objects.
template <class Owner>
class IoMRuntimeTrigger;

using IoMVariables = std::vector<ScriptApi::Variant>;
using LuaRef = ScriptApi::Binding::LuaRef;

// A trigger kind of the module itself: a description handler only.
template <>
class IoMRuntimeTrigger<IoModule>
{
public:
    IoMRuntimeTrigger(lua_State* L, uint32_t moduleId) : m_state(L), m_ownerId(moduleId) {}
    LuaRef descriptionHandler;

private:
    lua_State* m_state;
    uint32_t m_ownerId;
};

// What the instance-level kinds share: their state, owner, handler id, the names their
// messages use and the description and issues handlers nothing calls.
class IoMRuntimeTca
{
public:
    // handlerName and moduleName make the names of the handlers in messages.
    IoMRuntimeTca(lua_State* L, uint32_t instanceId, uint16_t handlerId, const QString& handlerName,
                  const QString& moduleName);
    virtual ~IoMRuntimeTca() = default;

    lua_State* luaState() const { return m_state; }
    uint32_t ownerId() const { return m_ownerId; }
    uint16_t handlerId() const { return m_handlerId; }

    LuaRef descriptionHandler;
    LuaRef issuesHandler;

protected:
    // Calls the handler with the read-only property view and the variables array; true
    // when the result is Lua-true. With updateVariables the array read back replaces the
    // variables when it only extends them.
    bool callWithProperties(const LuaRef& handler, const QString& name, const LuaRef* first, const LuaRef& properties,
                            IoMVariables& variables, bool updateVariables);

    lua_State* m_state;
    uint32_t m_ownerId;
    uint16_t m_handlerId;
    QString m_handlerName;
    QString m_moduleName;
};

template <>
class IoMRuntimeTrigger<IoMInstance> : public IoMRuntimeTca
{
public:
    static constexpr uint32_t KEY_CAPACITY = 100000;
    enum class Fire
    {
        Queued,
        NotReady,
        Refused,
    };

    using IoMRuntimeTca::IoMRuntimeTca;
    ~IoMRuntimeTrigger() override;

    // Keeps the value at valueIndex (nil, a number, a string, or a read-only view of a
    // table; anything else is logged and kept as nil) under a new match key and queues an
    // IO-module event for the trigger manager stamped with the runtime's engine time.
    Fire fire(int valueIndex);
    // Whether an event matches: true without a test handler.
    bool callTestHandler(int32_t matchKey, const QVariantMap& properties, IoMVariables& variables);
    void clearMatchData(int32_t matchKey);
    void setTestHandler(const LuaRef& handler) { m_testHandler = handler; }
    const LuaRef& testHandler() const { return m_testHandler; }

    size_t waitingMatchCount() const { return m_matches.size(); }
    void pushMatchValue(int32_t matchKey) const;

private:
    std::map<int32_t, LuaRef> m_matches;
    FreeUserNumbers m_keys{KEY_CAPACITY};
    LuaRef m_testHandler;
};

class IoMRuntimeCondition : public IoMRuntimeTca
{
public:
    using IoMRuntimeTca::IoMRuntimeTca;
    bool test(const QVariantMap& properties, IoMVariables& variables);
    LuaRef handler;
};

class IoMRuntimeAction : public IoMRuntimeTca
{
public:
    using IoMRuntimeTca::IoMRuntimeTca;
    void run(const QVariantMap& properties, const IoMVariables& variables);
    LuaRef handler;
};
