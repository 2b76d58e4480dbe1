/*
 * Keeps a sparse map from instance number to configuration record and streams it with the device's
 * count and capabilities. The setters cut the instance number out of the address and go through
 * one accessor that creates a missing record, while the lookup by address returns a copy and
 * creates nothing.
 */
#include "dali/dali_device_instances.h"

#include "stream/stream_containers.h"

void DaliDeviceInstances::Instance::read(InStream& in)
{
    in >> m_instanceType >> m_enabled >> m_primaryGroup >> m_eventScheme >> m_eventPriority >> m_eventFilter;
}

void DaliDeviceInstances::Instance::write(OutStream& out) const
{
    // The order must match the read, since the fields carry no names here.
    out << m_instanceType << m_enabled << m_primaryGroup << m_eventScheme << m_eventPriority << m_eventFilter;
}

void DaliDeviceInstances::read(InStream& in)
{
    in >> m_instanceCount >> m_instances;
    // Streams before 689 hold no capabilities; without this reset an object read into again would
    // keep its old ones.
    m_capabilities = 0;
    if (in.version() >= 689)
        in >> m_capabilities;
}

void DaliDeviceInstances::write(OutStream& out) const
{
    out << m_instanceCount << m_instances << m_capabilities;
}

void DaliDeviceInstances::setInstanceCount(uint8_t count)
{
    m_instanceCount = count;
    m_instances.clear();
}

DaliDeviceInstances::Instance DaliDeviceInstances::instance(uint16_t instanceAddress) const
{
    // Uses find because indexing would insert a record for each instance merely asked about.
    // Address 0x0380 looks up instance 3.
    const auto found = m_instances.find(instanceNumber(instanceAddress));
    return found == m_instances.end() ? Instance() : found->second;
}

DaliDeviceInstances::Instance& DaliDeviceInstances::instanceRecord(uint8_t number)
{
    // The reference holds until the record is erased, as a new instance count does.
    return m_instances[number];
}

void DaliDeviceInstances::setInstanceType(uint16_t instanceAddress, uint8_t type)
{
    instanceRecord(instanceNumber(instanceAddress)).setInstanceType(type);
}

void DaliDeviceInstances::setInstanceEnabled(uint16_t instanceAddress, bool enabled)
{
    instanceRecord(instanceNumber(instanceAddress)).setEnabled(enabled);
}

void DaliDeviceInstances::setInstancePrimaryGroup(uint16_t instanceAddress, uint16_t groupAddress)
{
    // Group address 0x0580 stores 5; 0xFF80 stores 255, which is NO_GROUP.
    instanceRecord(instanceNumber(instanceAddress)).setPrimaryGroup(uint8_t(groupAddress >> 8));
}

void DaliDeviceInstances::setInstanceEventScheme(uint16_t instanceAddress, int32_t scheme)
{
    instanceRecord(instanceNumber(instanceAddress)).setEventScheme(scheme);
}

void DaliDeviceInstances::setInstanceEventPriority(uint16_t instanceAddress, uint8_t priority)
{
    instanceRecord(instanceNumber(instanceAddress)).setEventPriority(priority);
}

void DaliDeviceInstances::setInstanceEventFilter(uint16_t instanceAddress, uint32_t filter)
{
    instanceRecord(instanceNumber(instanceAddress)).setEventFilter(filter);
}
