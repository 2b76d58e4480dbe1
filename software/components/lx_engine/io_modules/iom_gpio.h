#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "io_modules/iom_resource_keys.h"
#include "script/binding/lua_binding.h"

struct lua_State;

// Which inputs and outputs the IO-module scripts have bound, their levels and states, and
// the callbacks that report changes. Nothing in this program changes an input after it
// is bound or calls the callbacks: inputs read back their first values, outputs what the
// scripts wrote.
class IoMGpioRegistry
{
public:
    using LevelCallback = std::function<void(uint8_t)>;
    using FlagCallback = std::function<void(bool)>;

    bool bindAnalogInput(const AnalogInputResource& resource, LevelCallback levelChanged);
    bool bindDigitalInput(const DigitalInputResource& resource, FlagCallback stateChanged, FlagCallback held,
                          FlagCallback repeat);
    bool bindDigitalOutput(const DigitalOutputResource& resource);
    void unbindAnalogInput(const AnalogInputResource& resource);
    void unbindDigitalInput(const DigitalInputResource& resource);
    void unbindDigitalOutput(const DigitalOutputResource& resource);

    bool analogLevel(const AnalogInputResource& resource, uint8_t& level) const;
    // State code 0: neither; 1: state; 2 or 3: held; any other: found, both false.
    bool digitalInputState(const DigitalInputResource& resource, bool& state, bool& held) const;
    bool digitalOutputState(const DigitalOutputResource& resource, int32_t& value) const;
    void setDigitalOutput(const DigitalOutputResource& resource, int32_t value);

private:
    std::map<AnalogInputResource, LevelCallback> m_analogCallbacks;
    std::map<DigitalInputResource, FlagCallback> m_stateCallbacks;
    std::map<DigitalInputResource, FlagCallback> m_heldCallbacks;
    std::map<DigitalInputResource, FlagCallback> m_repeatCallbacks;
    std::map<AnalogInputResource, uint8_t> m_analogLevels;
    std::map<DigitalInputResource, int32_t> m_digitalInputs;
    std::map<DigitalOutputResource, int32_t> m_digitalOutputs;
};

// The script objects that bind one input or output each. An object that goes while bound
// releases its binding, so no callback of the registry ever refers to a dead object.
class IoMAnalogInput : public std::enable_shared_from_this<IoMAnalogInput>
{
public:
    IoMAnalogInput(lua_State* L, IoMGpioRegistry& registry) : m_state(L), m_registry(registry) {}
    lua_State* luaState() const { return m_state; }
    ~IoMAnalogInput();
    bool bind(const AnalogInputResource& resource);
    void close();
    // False when the resource has no level entry.
    bool level(uint8_t& level) const { return m_bound && m_registry.analogLevel(m_resource, level); }

    ScriptApi::Binding::LuaRef levelChangedHandler;

private:
    lua_State* m_state;
    AnalogInputResource m_resource;
    bool m_bound = false;
    IoMGpioRegistry& m_registry;
};

class IoMDigitalInput : public std::enable_shared_from_this<IoMDigitalInput>
{
public:
    IoMDigitalInput(lua_State* L, IoMGpioRegistry& registry) : m_state(L), m_registry(registry) {}
    lua_State* luaState() const { return m_state; }
    ~IoMDigitalInput();
    bool bind(const DigitalInputResource& resource);
    void close();
    // False, with a log line, when unbound.
    bool state() const;
    bool held() const;

    ScriptApi::Binding::LuaRef stateChangedHandler;
    ScriptApi::Binding::LuaRef heldHandler;
    ScriptApi::Binding::LuaRef repeatHandler;

private:
    bool lookUp(bool& state, bool& held) const;

    lua_State* m_state;
    DigitalInputResource m_resource;
    bool m_bound = false;
    IoMGpioRegistry& m_registry;
};

class IoMDigitalOutput
{
public:
    IoMDigitalOutput(lua_State* L, IoMGpioRegistry& registry) : m_state(L), m_registry(registry) {}
    ~IoMDigitalOutput();
    bool bind(const DigitalOutputResource& resource);
    void close();
    // False, with a log line, when unbound.
    bool state() const;
    // Ignored when unbound.
    void setState(bool on);

private:
    lua_State* m_state;
    DigitalOutputResource m_resource;
    bool m_bound = false;
    IoMGpioRegistry& m_registry;
};
