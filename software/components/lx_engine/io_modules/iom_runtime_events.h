#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include <QtCore/QEvent>

#include "io/trigger_event.h"
#include "io_modules/iom_trigger_data.h"
#include "script/script_variant.h"

// The requests other threads post to the IO-module runtime manager. Each has an event
// type of its own, registered once per process; all are posted at high priority. The
// ones whose poster waits carry a promise; a poster that gives up waiting (or a manager
// destroyed with the event still queued) leaves the event owning everything it needs, so
// nothing the runtime thread touches lives on the poster's stack.

// A request without payload: kind 5 applies the queued module and instance changes;
// kinds 0-4 (initialise, cleanup, network up and down, time change) are handled but
// nothing posts them yet.
class IoMEvent : public QEvent
{
public:
    enum Kind : int32_t
    {
        Initialise = 0,
        Cleanup = 1,
        NetUp = 2,
        NetDown = 3,
        TimeChange = 4,
        ApplyChanges = 5,
    };

    explicit IoMEvent(int32_t kind, uint8_t flag = 0) : QEvent(eventType()), kind(kind), flag(flag) {}
    static QEvent::Type eventType();

    int32_t kind;
    uint8_t flag;
};

// Runs an IO-module action in its instance, with the runtime's own copy of the event.
class IoMActionEvent : public QEvent
{
public:
    IoMActionEvent(std::shared_ptr<const IoMTriggerData> data, const TriggerEvent& event);
    static QEvent::Type eventType();

    std::shared_ptr<const IoMTriggerData> data;
    TriggerEvent event;
};

// Captured values handed to the instance that the last value names.
class IoMBroadcastEvent : public QEvent
{
public:
    explicit IoMBroadcastEvent(std::vector<ScriptApi::Variant> values) : QEvent(eventType()), values(std::move(values)) {}
    static QEvent::Type eventType();

    std::vector<ScriptApi::Variant> values;
};

// The trigger manager has finished with a fired event: its match value can go.
class IoMClearMatchDataEvent : public QEvent
{
public:
    IoMClearMatchDataEvent(int32_t instanceId, uint16_t triggerId, int32_t matchKey)
        : QEvent(eventType()), instanceId(instanceId), triggerId(triggerId), matchKey(matchKey)
    {
    }
    static QEvent::Type eventType();

    int32_t instanceId;
    uint16_t triggerId;
    int32_t matchKey;
};

// Whether an instance's trigger matches a fired event; the answer carries the captured
// variables as the match left them.
class IoMMatchEvent : public QEvent
{
public:
    struct Answer
    {
        bool matched = false;
        std::vector<ScriptApi::Variant> variables;
    };

    IoMMatchEvent(int32_t instanceId, int32_t matchKey, std::shared_ptr<const IoMTriggerData> trigger,
                  std::vector<ScriptApi::Variant> variables)
        : QEvent(eventType()), instanceId(instanceId), matchKey(matchKey), trigger(std::move(trigger)),
          variables(std::move(variables))
    {
    }
    static QEvent::Type eventType();

    int32_t instanceId;
    int32_t matchKey;
    std::shared_ptr<const IoMTriggerData> trigger;
    std::vector<ScriptApi::Variant> variables;
    std::promise<Answer> answer;
};

// The engine time of a new engine cycle; answered when the runtime has refreshed.
class IoMRefreshEvent : public QEvent
{
public:
    explicit IoMRefreshEvent(uint64_t engineTime) : QEvent(eventType()), engineTime(engineTime) {}
    static QEvent::Type eventType();

    uint64_t engineTime;
    std::promise<void> done;
};

// Whether an IO-module condition holds for an event, exclusive-or the invert flag.
class IoMTestConditionEvent : public QEvent
{
public:
    IoMTestConditionEvent(std::shared_ptr<const IoMTriggerData> condition, const TriggerEvent& event, bool invert);
    static QEvent::Type eventType();

    std::shared_ptr<const IoMTriggerData> condition;
    TriggerEvent event;
    bool invert;
    std::promise<bool> answer;
};
