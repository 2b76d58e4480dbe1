/*
 * Streams an optional device configuration as a variant index followed by the Advatek settings and
 * the shared enabled flag and name. DeviceConfig drives both directions and hands the Advatek
 * fields to AdvatekConfig, which uses the byte-list helpers for channel orders. Reading picks
 * among several layouts by stream version, while writing produces the layout that reading expects
 * from version 770 on.
 */
#include "third_party_devices/device_config.h"

#include <algorithm>
#include <stdexcept>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace ThirdPartyDevices {

namespace device_config_detail {

// A list with a count byte in front.
void readByteList(InStream& in, std::vector<uint8_t>& list)
{
    quint8 count = in.readCount<quint8>();
    list.assign(count, 0);
    for (uint8_t& value : list)
        in >> value;
}

void writeByteList(OutStream& out, const std::vector<uint8_t>& list)
{
    // Entries past 255 are dropped so that the count byte agrees with what follows. With 300
    // entries, an unclamped cast would store 44 and the surplus bytes would be read as later
    // fields.
    const std::size_t count = std::min(list.size(), MAX_LIST_SIZE);
    out << quint8(count);
    for (std::size_t i = 0; i < count; ++i)
        out << list[i];
}

} // namespace device_config_detail

void CommonSettings::read(InStream& in)
{
    in >> enabled >> name;
}

void CommonSettings::write(OutStream& out) const
{
    out << enabled << name;
}

void AdvatekConfig::read(InStream& in)
{
    in >> deviceWord >> deviceByte >> pixelType >> pixelByteA >> pixelWord >> pixelByteB >> pixelFlagA >> pixelFlagB;
    // A label and six words at the least.
    quint8 outputCount = in.readCount<quint8>(16);
    // Entries left from before need no clearing, because the loop overwrites every field of an
    // output.
    outputs.resize(outputCount);
    for (AdvatekOutput& output : outputs) {
        in >> output.label >> output.outputWordA >> output.outputWordB >> output.outputWordC >> output.outputWordD
            >> output.outputWordE >> output.outputWordF;
        device_config_detail::readByteList(in, output.channelOrder);
        in >> output.outputScale >> output.outputFlag;
    }
    in >> globalByteA >> globalByteB >> globalWord >> globalByteC >> globalByteD;
    device_config_detail::readByteList(in, channelOrder);
    in >> globalFlag;
}

void AdvatekConfig::write(OutStream& out) const
{
    out << deviceWord << deviceByte << pixelType << pixelByteA << pixelWord << pixelByteB << pixelFlagA << pixelFlagB;
    const std::size_t outputCount = std::min(outputs.size(), MAX_LIST_SIZE);
    out << quint8(outputCount);
    for (std::size_t i = 0; i < outputCount; ++i) {
        const AdvatekOutput& output = outputs[i];
        out << output.label << output.outputWordA << output.outputWordB << output.outputWordC << output.outputWordD
            << output.outputWordE << output.outputWordF;
        device_config_detail::writeByteList(out, output.channelOrder);
        out << output.outputScale << output.outputFlag;
    }
    out << globalByteA << globalByteB << globalWord << globalByteC << globalByteD;
    device_config_detail::writeByteList(out, channelOrder);
    out << globalFlag;
}

void DeviceConfig::read(InStream& in)
{
    const uint16_t version = in.version();
    // Before version 770 the name stands ahead of the index, so it must be consumed even when
    // index 0 follows and the name is dropped.
    QString heldName;
    if (version < 770)
        in >> heldName;
    quint8 index = 0;
    in >> index;
    if (index == NO_CONFIG_INDEX) {
        m_value.emplace<std::monostate>();
        return;
    }
    if (index != ADVATEK_INDEX)
        throw std::runtime_error("Unhandled ThirdPartyDevices::DeviceConfig stream in variant index");

    // Filled aside and moved in at the end, so an exception halfway through leaves m_value
    // untouched.
    AdvatekConfig config;
    // The frame is opened by hand because versions 768 and 769 hold the enabled flag inside it,
    // behind the Advatek fields. Streams before 768 have no flag, and enabled stays false.
    in.openTag(AdvatekConfig::TYPE_NUMBER);
    config.read(in);
    if (version == 768 || version == 769)
        in >> config.enabled;
    in.closeTag(AdvatekConfig::TYPE_NUMBER);
    if (version >= 770) {
        CommonSettings common;
        Archive::readFramed(in, common);
        config.enabled = common.enabled;
        config.name = common.name;
    } else {
        config.name = heldName;
    }
    m_value.emplace<AdvatekConfig>(std::move(config));
}

void DeviceConfig::write(OutStream& out) const
{
    out << quint8(m_value.index());
    if (const AdvatekConfig* config = advatek()) {
        Archive::writeFramed(out, *config);
        CommonSettings common;
        common.enabled = config->enabled;
        common.name = config->name;
        Archive::writeFramed(out, common);
    }
}

} // namespace ThirdPartyDevices
