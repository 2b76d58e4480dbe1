#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "archive/persistent_class.h"
#include "dali/dali_part103.h"

class InStream;
class OutStream;

// One DALI-2 control device (a push-button panel, a sensor, ...) found on a bus: what it
// reports of itself and the configuration of each of its instances.
//
// Instances and groups are named by 16-bit addresses as the commissioning frames carry
// them: an instance address has the instance number in its high byte (the low byte is
// not looked at); a group address has the group marker 0x80 in its low byte and the
// group number in its high byte.
class DaliDeviceInstances : public Archive::PersistentValue<671, "DaliDeviceInstances">
{
public:
    static constexpr uint8_t GROUP_MARKER = 0x80;

    class Instance : public Archive::PersistentValue<672, "DaliDeviceInstances">
    {
    public:
        static constexpr uint8_t UNKNOWN_TYPE = Dali::Part103::UNKNOWN_INSTANCE_TYPE;
        static constexpr uint8_t NO_GROUP = 255;

        void read(InStream& in);
        void write(OutStream& out) const;

        uint8_t instanceType() const { return m_instanceType; }
        void setInstanceType(uint8_t type) { m_instanceType = type; }
        bool enabled() const { return m_enabled; }
        void setEnabled(bool enabled) { m_enabled = enabled; }
        uint8_t primaryGroup() const { return m_primaryGroup; }
        void setPrimaryGroup(uint8_t group) { m_primaryGroup = group; }
        int32_t eventScheme() const { return m_eventScheme; }
        void setEventScheme(int32_t scheme) { m_eventScheme = scheme; }
        uint8_t eventPriority() const { return m_eventPriority; }
        void setEventPriority(uint8_t priority) { m_eventPriority = priority; }
        uint32_t eventFilter() const { return m_eventFilter; }
        void setEventFilter(uint32_t filter) { m_eventFilter = filter; }

        // The group address of the primary group: marker low, group number high.
        uint16_t primaryGroupAddress() const { return uint16_t(m_primaryGroup << 8 | GROUP_MARKER); }
        // The type and the three filter bytes, as the frames that set the filter want them.
        std::pair<uint8_t, uint32_t> typeAndFilter() const { return {m_instanceType, m_eventFilter & 0x00FFFFFFu}; }

        bool operator==(const Instance&) const = default;

    private:
        uint8_t m_instanceType = UNKNOWN_TYPE; // 0-31
        bool m_enabled = true;
        uint8_t m_primaryGroup = NO_GROUP; // 0-31
        int32_t m_eventScheme = 0;         // 0-4
        uint8_t m_eventPriority = 4;       // 0-5
        // Bits 0-23 the three filter bytes; bits 24-31 stay 0.
        uint32_t m_eventFilter = 0;
    };

    using InstanceMap = std::map<uint8_t, Instance>;

    static constexpr uint8_t instanceNumber(uint16_t instanceAddress) { return uint8_t(instanceAddress >> 8); }

    // The instance count and the instance map, then (from stream version 689) the
    // capabilities; framed by the caller.
    void read(InStream& in);
    void write(OutStream& out) const;

    uint8_t capabilities() const { return m_capabilities; }
    void setCapabilities(uint8_t capabilities) { m_capabilities = capabilities; }

    uint8_t instanceCount() const { return m_instanceCount; }
    // A new count means the device was asked afresh: what was known of its instances no
    // longer holds.
    void setInstanceCount(uint8_t count);

    const InstanceMap& instances() const { return m_instances; }
    // A copy of the record; the default record when the instance is not recorded.
    Instance instance(uint16_t instanceAddress) const;
    // The record for writing, inserted with the defaults when absent.
    Instance& instanceRecord(uint8_t number);

    void setInstanceType(uint16_t instanceAddress, uint8_t type);
    void setInstanceEnabled(uint16_t instanceAddress, bool enabled);
    // Stores the group number, the high byte of the group address.
    void setInstancePrimaryGroup(uint16_t instanceAddress, uint16_t groupAddress);
    void setInstanceEventScheme(uint16_t instanceAddress, int32_t scheme);
    void setInstanceEventPriority(uint16_t instanceAddress, uint8_t priority);
    void setInstanceEventFilter(uint16_t instanceAddress, uint32_t filter);

    bool operator==(const DaliDeviceInstances&) const = default;

private:
    uint8_t m_capabilities = 0;
    uint8_t m_instanceCount = 0;
    InstanceMap m_instances;
};
