/*
 * Holds a universe's state and streams it, with the address kind deciding which protocol settings
 * exist. On reading, the address comes first, the settings then take that kind's defaults, and
 * whatever the stream's version carries overwrites them. The writer knows a single layout, so the
 * version checks sit in the reader alone.
 */
#include "output/universe.h"

#include "stream/stream_containers.h"
#include "stream/stream_tags.h"

Universe::Universe(uint32_t ownerValue, const UniverseAddress& address)
    : m_ownerValue(ownerValue), m_address(address)
{
    m_channelBytes.fill(0xFF);
    applyKindDefaults();
}

void Universe::applyKindDefaults()
{
    // Other kinds leave the settings as they are; neither write() nor read() streams settings for
    // them.
    if (m_address.kind() == UniverseAddress::ArtNet) {
        m_protocolByte = 0;
    } else if (m_address.kind() == UniverseAddress::Sacn) {
        m_protocolByte = DEFAULT_SACN_PRIORITY;
        m_channelBytes.fill(0xFF);
        m_channelMode = DEFAULT_CHANNEL_MODE;
    }
}

uint16_t Universe::displayPort() const
{
    const OutputKind* row = outputKind(m_address.kind());
    if (!row)
        return uint16_t(m_address.value());
    switch (row->keyRule) {
    case UniverseKeyRule::Number:
        // A stored sACN universe 0 shows as 1, an Art-Net universe 0 as 0.
        return uint16_t(m_address.value() + (row->countedFromOne ? 1 : 0));
    case UniverseKeyRule::SupplyPort:
    case UniverseKeyRule::DevicePort:
        return uint16_t(m_address.port() + 1);
    case UniverseKeyRule::DaliInterface:
        return m_address.number();
    case UniverseKeyRule::Device:
        break;
    }
    return uint16_t(m_address.value());
}

void Universe::setChannelByte(int channel, uint8_t value)
{
    if (m_address.kind() == UniverseAddress::Sacn && channel >= 0 && channel < CHANNEL_BYTE_COUNT)
        m_channelBytes[size_t(channel)] = value;
}

void Universe::insertPatchRecord(const PatchRecord& record)
{
    // A record equivalent to one already in the set changes nothing.
    m_patch.insert(record);
}

void Universe::removePatchRecord(const PatchRecord& record)
{
    m_patch.erase(record);
}

void Universe::removeZmvPatchRecord(const ZmvPatchRecord& record)
{
    m_zmvPatch.erase(record);
}

void Universe::write(OutStream& out) const
{
    // The cast fixes the width in the stream; an owner of -1 goes out as 0xFFFFFFFF.
    out << quint32(m_ownerValue);
    Archive::writeFramed(out, m_address);
    if (m_address.kind() == UniverseAddress::ArtNet) {
        out << quint8(m_protocolByte);
    } else if (m_address.kind() == UniverseAddress::Sacn) {
        out << quint8(m_protocolByte) << m_channelBytes << quint8(m_channelMode);
    }
    out << m_idSet << m_patch << m_zmvPatch;
}

// The writer always stores 512 bytes; a stored count other than that fills what it has
// and drops what lies beyond the universe.
void Universe::readChannelBytes(InStream& in)
{
    in.openTag(StreamTag::Array);
    quint32 count = in.readCount();
    for (quint32 i = 0; i < count; ++i) {
        quint8 byte = 0;
        in >> byte;
        // Surplus bytes still have to be taken from the stream before the tag is closed: of 600
        // stored bytes, 512 are kept and 88 are read and dropped.
        if (i < quint32(CHANNEL_BYTE_COUNT))
            m_channelBytes[i] = byte;
    }
    in.closeTag(StreamTag::Array);
}

void Universe::read(InStream& in)
{
    const uint16_t version = in.version();
    quint32 ownerValue = 0;
    in >> ownerValue;
    m_ownerValue = ownerValue;
    Archive::readFramed(in, m_address);
    // Needs the address just read and must come before the settings below: an sACN stream older
    // than version 254 has no mode and keeps the default set here.
    applyKindDefaults();

    if (m_address.kind() == UniverseAddress::ArtNet) {
        if (version >= 251) {
            quint8 setting = 0;
            in >> setting;
            m_protocolByte = setting;
        } else {
            bool setting = false;
            in >> setting;
            m_protocolByte = setting ? 1 : 0;
        }
    } else if (m_address.kind() == UniverseAddress::Sacn) {
        quint8 priority = 0;
        in >> priority;
        m_protocolByte = priority;
        if (version >= 25)
            readChannelBytes(in);
        // Versions 25 to 27 do carry the bytes, so they are read to move the stream on and then
        // replaced.
        if (version < 28)
            m_channelBytes.fill(0xFF);
        if (version >= 254) {
            quint8 mode = 0;
            in >> mode;
            m_channelMode = mode;
        }
    }

    // Emptied whatever the version, so that a set the stream does not carry ends empty instead of
    // keeping earlier records.
    m_idSet.clear();
    m_patch.clear();
    m_zmvPatch.clear();
    if (version >= 251)
        in >> m_idSet;
    if (version >= 362)
        in >> m_patch;
    if (version >= 62)
        in >> m_zmvPatch;
    if (version >= 700 && version <= 704) {
        quint32 dropped = 0;
        in >> dropped;
    }
}
