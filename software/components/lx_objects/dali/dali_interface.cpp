/*
 * Holds the groups, device instances and test settings of a DALI bus and streams them. The reader
 * follows the stream's version: below 364 an extra list is passed on to the load's collector, and
 * below 611 the groups have no frame type. The writer knows one layout, the newest that the reader
 * accepts. Lookups never insert; what is missing comes back as an empty map, a zero or a default
 * record.
 */
#include "dali/dali_interface.h"

#include "archive/legacy_streamed_data.h"
#include "output/stream_context.h"
#include "stream/stream_containers.h"

namespace dali_interface_detail {

// Reads the list of a stream before version 364 and hands it to the load's collector;
// without a collector it is read and dropped.
void readLegacyList(InStream& in)
{
    // Both older layouts end up as pairs. From version 166 the pairs are read as they stand;
    // before that there are single values, so 9 becomes (9, 1). The list is read before the
    // collector is looked up, because the stream has to move past it either way.
    DaliInterfaceLegacySection::List list;
    if (in.version() >= 166) {
        std::vector<DaliInterfaceLegacyEntry> entries;
        in >> entries;
        list.reserve(entries.size());
        for (const DaliInterfaceLegacyEntry& entry : entries)
            list.emplace_back(entry.first, entry.second);
    } else {
        std::vector<quint32> values;
        in >> values;
        list.reserve(values.size());
        for (const quint32 value : values)
            list.emplace_back(value, 1);
    }
    if (const auto collector = LegacyStreamedData::fromStream(in))
        collector->section<DaliInterfaceLegacySection>().lists[objectIdBeingRead(in)] = std::move(list);
}

} // namespace dali_interface_detail

void DaliInterfaceLegacyEntry::read(InStream& in)
{
    in >> first >> second;
}

void DaliInterfaceLegacyEntry::write(OutStream& out) const
{
    out << first << second;
}

DaliInterface::DaliInterface()
{
    // Only the control-device map is created; groups() answers for control gear with the shared
    // empty map until some are added.
    GroupMap& deviceGroups = m_groups[Dali::FrameType::ControlDevice];
    for (uint32_t group = 0; group < DEVICE_GROUP_COUNT; ++group)
        deviceGroups[group] = DaliGroup();
}

void DaliInterface::read(InStream& in)
{
    const uint16_t version = in.version();
    m_id = UserObjectId::readVersioned(in, UserObjectId::LegacyForm::Number32ThenName);
    if (version < 364)
        dali_interface_detail::readLegacyList(in);

    if (version >= 611) {
        // Each frame type brings at least its byte and an empty map.
        quint8 frameTypeCount = in.readCount<quint8>(1 + 6);
        for (quint8 i = 0; i < frameTypeCount; ++i) {
            quint8 frameType = 0;
            in >> frameType;
            in >> m_groups[Dali::FrameType(frameType)];
        }
        in >> m_deviceInstances;
    } else {
        in >> m_groups[Dali::FrameType::ControlGear];
        // Streams before 611 carry control-gear groups only. Instances left in the object are
        // therefore dropped, while its device groups, such as the 32 from the constructor, stay.
        m_deviceInstances.clear();
    }

    in >> m_interfaceFlag;
    Archive::readFramed(in, m_testSettings);
}

void DaliInterface::write(OutStream& out) const
{
    Archive::writeFramed(out, m_id);
    // The count covers frame types whose map is empty too, and each of them is written, so the
    // reader's loop stays in step.
    out << quint8(m_groups.size());
    for (const auto& [frameType, groups] : m_groups)
        out << quint8(frameType) << groups;
    out << m_deviceInstances << m_interfaceFlag;
    Archive::writeFramed(out, m_testSettings);
}

const DaliInterface::GroupMap& DaliInterface::groups(Dali::FrameType frameType) const
{
    // Being static, the empty map outlives the call, so a reference to it can be returned.
    static const GroupMap none;
    const auto found = m_groups.find(frameType);
    return found == m_groups.end() ? none : found->second;
}

bool DaliInterface::hasGroup(Dali::FrameType frameType, uint32_t groupNumber) const
{
    // A frame type without a map gives the empty one, hence false.
    return groups(frameType).contains(groupNumber);
}

uint8_t DaliInterface::instanceCount(uint8_t shortAddress) const
{
    const auto found = m_deviceInstances.find(shortAddress);
    return found == m_deviceInstances.end() ? 0 : found->second.instanceCount();
}

DaliDeviceInstances::Instance DaliInterface::instance(uint8_t shortAddress, uint16_t instanceAddress) const
{
    const auto found = m_deviceInstances.find(shortAddress);
    return found == m_deviceInstances.end() ? DaliDeviceInstances::Instance() : found->second.instance(instanceAddress);
}
