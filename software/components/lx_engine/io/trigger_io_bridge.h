#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/script_variant.h"

class IoModule;
struct IoMTriggerData;
struct TriggerActionData;
struct TriggerConditionData;
class TriggerEvent;

// What the trigger runtime asks of the IO-module runtime. The runtime's bridge implements
// it and installs itself with setTriggerIoBridge while it runs; without one, IO-module
// triggers and conditions never match, IO-module actions, broadcasts and cleared match
// data go nowhere and the engine time of IO-module events reads 0.
class TriggerIoBridge
{
public:
    virtual ~TriggerIoBridge() = default;

    // Hands captured variables to the IO modules (the last names the receiving instance).
    virtual void broadcast(const std::vector<ScriptApi::Variant>& values) = 0;
    // Asks the instance whether its trigger matches; fills the event's variables. Waits
    // for the runtime thread's answer.
    virtual bool matchTrigger(int32_t instanceId, int32_t matchKey, const IoMTriggerData& data,
                              std::vector<ScriptApi::Variant>& variables) = 0;
    // Drops the match value the runtime stored for an event.
    virtual void clearMatchData(int32_t instanceId, int32_t matchKey, uint16_t ioModuleTriggerId) = 0;
    // Whether the module lets its triggers match events of any of its instances.
    virtual bool triggersMatchAnyInstance(const IoModule& module) const = 0;
    // The engine time of the runtime's last refresh.
    virtual int64_t engineTime() const = 0;
    // Hands an IO-module trigger action to its instance; returns at once.
    virtual void runAction(const TriggerActionData& action, const TriggerEvent& event)
    {
        (void)action;
        (void)event;
    }
    // Asks the instance named by an IO-module condition whether it holds; the answer is
    // exclusive-or'ed with negate. False when the instance does not exist. Waits for the
    // runtime thread's answer.
    virtual bool checkCondition(const TriggerConditionData& condition, const TriggerEvent& event, bool negate)
    {
        (void)condition;
        (void)event;
        (void)negate;
        return false;
    }
};

void setTriggerIoBridge(TriggerIoBridge* bridge);
TriggerIoBridge* triggerIoBridge();
