#pragma once

#include <cstdint>
#include <vector>

#include "script/script_variant.h"

namespace ScriptApi {

// What scripts reach of the trigger manager: the lookup of a trigger by its number and
// the queue that script events are appended to. The trigger manager implements it and
// installs itself with setScriptTriggerQueue; its own locks guard both calls.
class ScriptTriggerQueue
{
public:
    virtual ~ScriptTriggerQueue() = default;

    // The index of the trigger with that number; -1 when there is none.
    virtual int32_t triggerIndexFromNumber(int32_t triggerNumber) = 0;
    // Queue an event for the trigger at index, stamped with the engine time. queued is
    // clear for the force forms, broadcast clear for the local forms.
    virtual void raiseScriptEvent(int32_t triggerIndex, bool queued, bool broadcast) = 0;
    virtual void raiseScriptEventWithVariables(int32_t triggerIndex, std::vector<Variant> variables, bool queued,
                                               bool broadcast) = 0;
};

// The queue that the enqueue functions use; null (the default) while no trigger manager
// runs, and then every trigger number is unknown.
void setScriptTriggerQueue(ScriptTriggerQueue* queue);
ScriptTriggerQueue* scriptTriggerQueue();

} // namespace ScriptApi
