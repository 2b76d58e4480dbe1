/*
 * Records which analog and digital resources scripts have claimed, and gives each script object
 * access to the one resource it claims. An object's bind() enters its resource in the shared
 * registry, which refuses one that is already entered; later reads and writes look the resource up
 * in the registry's maps. close(), which each destructor also runs, takes the entry out again.
 * Input objects also leave callbacks in the registry, and these lead back to the object's Lua
 * handlers through a weak reference. Objects hold the registry by plain reference, so it must
 * outlive them.
 */
#include "io_modules/iom_gpio.h"

#include "io_modules/iom_lua_utils.h"
#include "os/log_message.h"

namespace iom_gpio_detail {

constexpr unsigned GPIO_LOG = 5;

// A callback bound to an object by a weak reference: once the object is gone it calls
// nothing.
template <class T, class Value>
std::function<void(Value)> boundCallback(const std::shared_ptr<T>& object, ScriptApi::Binding::LuaRef T::*handler,
                                         const char* name)
{
    // The registry stores the returned callback, so a strong pointer here would keep the object
    // alive, and the destructor that releases its binding would not run.
    std::weak_ptr<T> weak = object;
    return [weak, handler, name](Value value) {
        // The locked pointer keeps the object alive until the handler returns, even if the script
        // drops its last reference meanwhile. The handler is read through the member pointer at
        // call time, so one assigned after bind() is still used.
        const std::shared_ptr<T> held = weak.lock();
        if (!held)
            return;
        IoMLuaUtils::callHandlerWithArguments(held->luaState(), (*held).*handler, QString::fromLatin1(name),
                                              [value](lua_State* L) {
                                                  // Flags need their own branch: pushed as an integer,
                                                  // false would become 0, which Lua treats as true.
                                                  if constexpr (std::is_same_v<Value, bool>)
                                                      lua_pushboolean(L, value);
                                                  else
                                                      lua_pushinteger(L, lua_Integer(value));
                                                  return 1;
                                              });
    };
}

} // namespace iom_gpio_detail

using namespace iom_gpio_detail;

// --- Registry ----------------------------------------------------------------------------

bool IoMGpioRegistry::bindAnalogInput(const AnalogInputResource& resource, LevelCallback levelChanged)
{
    // A resource has one owner at a time. A second claim returns before anything is written, so
    // the first owner's level and callback stay in place.
    if (m_analogLevels.count(resource))
        return false;
    m_analogLevels[resource] = 0;
    m_analogCallbacks[resource] = std::move(levelChanged);
    return true;
}

bool IoMGpioRegistry::bindDigitalInput(const DigitalInputResource& resource, FlagCallback stateChanged,
                                       FlagCallback held, FlagCallback repeat)
{
    if (m_digitalInputs.count(resource))
        return false;
    // One binding spans four maps under the same key. unbindDigitalInput() has to erase from all
    // four, or callbacks would outlast the binding.
    m_digitalInputs[resource] = 0;
    m_stateCallbacks[resource] = std::move(stateChanged);
    m_heldCallbacks[resource] = std::move(held);
    m_repeatCallbacks[resource] = std::move(repeat);
    return true;
}

bool IoMGpioRegistry::bindDigitalOutput(const DigitalOutputResource& resource)
{
    if (m_digitalOutputs.count(resource))
        return false;
    m_digitalOutputs[resource] = 0;
    return true;
}

void IoMGpioRegistry::unbindAnalogInput(const AnalogInputResource& resource)
{
    m_analogLevels.erase(resource);
    m_analogCallbacks.erase(resource);
}

void IoMGpioRegistry::unbindDigitalInput(const DigitalInputResource& resource)
{
    m_digitalInputs.erase(resource);
    m_stateCallbacks.erase(resource);
    m_heldCallbacks.erase(resource);
    m_repeatCallbacks.erase(resource);
}

void IoMGpioRegistry::unbindDigitalOutput(const DigitalOutputResource& resource)
{
    m_digitalOutputs.erase(resource);
}

// Leaves level untouched when the resource is not bound, so the caller must check the result
// before using it.
bool IoMGpioRegistry::analogLevel(const AnalogInputResource& resource, uint8_t& level) const
{
    const auto found = m_analogLevels.find(resource);
    if (found == m_analogLevels.end())
        return false;
    level = found->second;
    return true;
}

bool IoMGpioRegistry::digitalInputState(const DigitalInputResource& resource, bool& state, bool& held) const
{
    const auto found = m_digitalInputs.find(resource);
    if (found == m_digitalInputs.end())
        return false;
    switch (found->second) {
    case 0:
        state = false;
        held = false;
        break;
    case 1:
        state = true;
        held = false;
        break;
    case 2:
    case 3:
        state = false;
        held = true;
        break;
    // An unlisted code writes neither output, so the caller's own values remain. lookUp() clears
    // both beforehand, so a code of 7 reads as false and false there.
    default:
        break;
    }
    return true;
}

bool IoMGpioRegistry::digitalOutputState(const DigitalOutputResource& resource, int32_t& value) const
{
    const auto found = m_digitalOutputs.find(resource);
    if (found == m_digitalOutputs.end())
        return false;
    value = found->second;
    return true;
}

void IoMGpioRegistry::setDigitalOutput(const DigitalOutputResource& resource, int32_t value)
{
    // Uses find() because operator[] would create an entry for an unbound resource, and
    // bindDigitalOutput() would then refuse it as taken.
    const auto found = m_digitalOutputs.find(resource);
    if (found != m_digitalOutputs.end())
        found->second = value;
}

// --- Objects -----------------------------------------------------------------------------

IoMAnalogInput::~IoMAnalogInput()
{
    close();
}

bool IoMAnalogInput::bind(const AnalogInputResource& resource)
{
    // shared_from_this() requires that a shared_ptr already owns the object, so bind() cannot run
    // from the constructor.
    if (!m_registry.bindAnalogInput(resource, boundCallback<IoMAnalogInput, uint8_t>(
                                                  shared_from_this(), &IoMAnalogInput::levelChangedHandler,
                                                  "AnalogInput level_changed_handler")))
        return false;
    // Set only once the registry has accepted the claim. Marking a refused object as bound would
    // let its close() release the binding of the real owner.
    m_resource = resource;
    m_bound = true;
    return true;
}

void IoMAnalogInput::close()
{
    // The flag makes close() repeatable. After an explicit close another object may bind the same
    // resource, and the destructor's second call must not erase that entry.
    if (m_bound)
        m_registry.unbindAnalogInput(m_resource);
    m_bound = false;
}

IoMDigitalInput::~IoMDigitalInput()
{
    close();
}

bool IoMDigitalInput::bind(const DigitalInputResource& resource)
{
    const std::shared_ptr<IoMDigitalInput> self = shared_from_this();
    if (!m_registry.bindDigitalInput(
            resource,
            boundCallback<IoMDigitalInput, bool>(self, &IoMDigitalInput::stateChangedHandler,
                                                 "DigitalInput state_changed_handler"),
            boundCallback<IoMDigitalInput, bool>(self, &IoMDigitalInput::heldHandler, "DigitalInput held_handler"),
            boundCallback<IoMDigitalInput, bool>(self, &IoMDigitalInput::repeatHandler, "DigitalInput repeat_handler")))
        return false;
    m_resource = resource;
    m_bound = true;
    return true;
}

void IoMDigitalInput::close()
{
    if (m_bound)
        m_registry.unbindDigitalInput(m_resource);
    m_bound = false;
}

bool IoMDigitalInput::lookUp(bool& state, bool& held) const
{
    // state() and held() ignore the result and return these values, so they must be false before
    // the lookup can fail.
    state = false;
    held = false;
    if (m_bound && m_registry.digitalInputState(m_resource, state, held))
        return true;
    logMessage(GPIO_LOG, 2, "Queried state of unbound DigitalInput\n");
    return false;
}

bool IoMDigitalInput::state() const
{
    bool state = false, held = false;
    lookUp(state, held);
    return state;
}

bool IoMDigitalInput::held() const
{
    bool state = false, held = false;
    lookUp(state, held);
    return held;
}

IoMDigitalOutput::~IoMDigitalOutput()
{
    close();
}

bool IoMDigitalOutput::bind(const DigitalOutputResource& resource)
{
    if (!m_registry.bindDigitalOutput(resource))
        return false;
    m_resource = resource;
    m_bound = true;
    return true;
}

void IoMDigitalOutput::close()
{
    if (m_bound)
        m_registry.unbindDigitalOutput(m_resource);
    m_bound = false;
}

bool IoMDigitalOutput::state() const
{
    int32_t value = 0;
    // Any nonzero value counts as on; setState() itself stores just 1 or 0.
    if (m_bound && m_registry.digitalOutputState(m_resource, value))
        return value != 0;
    logMessage(GPIO_LOG, 2, "Queried state of unbound DigitalOutput\n");
    return false;
}

void IoMDigitalOutput::setState(bool on)
{
    if (m_bound)
        m_registry.setDigitalOutput(m_resource, on ? 1 : 0);
}
