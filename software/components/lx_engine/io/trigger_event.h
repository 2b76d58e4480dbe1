#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "script/script_variant.h"
#include "triggers/trigger.h"

// Something that triggers may react to: its trigger type, the engine time it happened
// (10 ms units), a per-type payload, three flags and the variables it captured. Events are
// fixed-size blocks from one process-wide pool, so raising one in the engine frame
// allocates nothing but its variables.
class TriggerEvent
{
public:
    static constexpr int PAYLOAD_BYTES = 1030;
    static constexpr uint16_t FIELD_MASK = 0x1FFF;
    static constexpr uint16_t DIRECT = 0x2000;
    static constexpr uint16_t CHECK_CONDITIONS = 0x4000;
    static constexpr uint16_t PROPAGATE = 0x8000;
    // Trigger ids of the IO-module payload.
    static constexpr uint16_t IO_MODULE_BROADCAST = 0xFFFE;
    static constexpr uint16_t IO_MODULE_ACTION_BROADCAST = 0xFFFD;
    // Trigger ids that initialiseDirect turns into event types.
    static constexpr int32_t DIRECT_NOTHING = -2;
    static constexpr int32_t DIRECT_IO_BROADCAST = -3;

    // A block of the pool, default-constructed (type 43, nothing set); null when memory
    // ran out.
    static TriggerEvent* allocate();
    // Destroys the event and gives its block back.
    static void release(TriggerEvent* event);

    // Type 43, time unset, attributes 100 and 1, the 13-bit field all ones with
    // checkConditions and propagate, payload bytes 0-3 at -1, no variables or byte arrays.
    void initialise();
    // An event aimed at one trigger: direct, the two flags as given, the whole trigger id
    // in payload bytes 0-3 (bytes 0-1 are its low 16 bits, the IO-module trigger id of
    // type 33). Type: 29 for id -2, 33 for -3, else that trigger's type; 29 (dropped when
    // fired) when the trigger does not exist.
    void initialiseDirect(int32_t triggerId, bool checkConditions, bool propagate);
    // Empties the variables and byte arrays.
    void destroyContents();
    // Copies everything, both vectors deeply.
    void copyFrom(const TriggerEvent& other);

    // Merges a new event into a queued one where their type says repeats add nothing;
    // true when the new one is no longer needed.
    static bool coalesce(TriggerEvent& queued, const TriggerEvent& newer);
    // Whether the propagated event matches the trigger; empties the captured variables
    // first and captures what the trigger type asks. log writes the Matched line.
    bool matches(const Trigger& trigger, bool log);

    bool direct() const { return flags & DIRECT; }
    bool checkConditions() const { return flags & CHECK_CONDITIONS; }
    bool propagate() const { return flags & PROPAGATE; }
    void setFlag(uint16_t flag, bool on) { flags = on ? uint16_t(flags | flag) : uint16_t(flags & ~flag); }

    int32_t sourceId() const { return read<int32_t>(0); }
    void setSourceId(int32_t id) { write<int32_t>(0, id); }
    // The trigger a direct event names: its whole object id.
    int32_t targetTriggerId() const { return read<int32_t>(0); }
    uint16_t ioModuleTriggerId() const { return read<uint16_t>(0); }
    void setIoModuleTriggerId(uint16_t id) { write<uint16_t>(0, id); }
    uint8_t state() const { return payload[0]; }
    void setState(uint8_t state) { payload[0] = state; }
    int32_t ioModuleInstanceId() const { return read<int32_t>(2); }
    void setIoModuleInstanceId(int32_t id) { write<int32_t>(2, id); }
    uint16_t flagId() const { return read<uint16_t>(4); }
    void setFlagId(uint16_t id) { write<uint16_t>(4, id); }
    uint8_t transitionFlag() const { return payload[6]; }
    void setTransitionFlag(uint8_t flag) { payload[6] = flag; }
    int32_t ioModuleMatchKey() const { return read<int32_t>(6); }
    void setIoModuleMatchKey(int32_t key) { write<int32_t>(6, key); }
    // Type 42: the second and third values.
    int32_t secondValue() const { return read<int32_t>(4); }
    int32_t thirdValue() const { return read<int32_t>(8); }
    void setSecondValue(int32_t value) { write<int32_t>(4, value); }
    void setThirdValue(int32_t value) { write<int32_t>(8, value); }

    int32_t type = TRIGGER_NUM_TYPES;
    int64_t time = INT64_MAX;
    uint8_t attributeA = 100;
    uint8_t attributeB = 1;
    uint8_t payload[PAYLOAD_BYTES] = {};
    uint16_t flags = 0;
    // How many events led to this one: an event raised while another fires counts one
    // more than that one. Bounds chains of triggers that keep raising each other.
    uint16_t hops = 0;
    std::vector<ScriptApi::Variant> variables;
    std::vector<std::vector<uint8_t>> byteArrays;

private:
    template <class T>
    T read(int at) const
    {
        T value;
        std::memcpy(&value, payload + at, sizeof value);
        return value;
    }
    template <class T>
    void write(int at, T value)
    {
        std::memcpy(payload + at, &value, sizeof value);
    }
};

// Owns an event of the pool and gives its block back at the end.
struct TriggerEventRelease
{
    void operator()(TriggerEvent* event) const { TriggerEvent::release(event); }
};
using TriggerEventPtr = std::unique_ptr<TriggerEvent, TriggerEventRelease>;
