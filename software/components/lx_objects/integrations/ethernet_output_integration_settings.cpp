/*
 * Streams the device settings and keeps a list of messages looked up by scene id. Lookups go
 * through the list from the front, so the first entry counts if a stream brought several for one
 * scene. Settings come before the messages in the stream, and read and write must keep the same
 * order.
 */
#include "integrations/ethernet_output_integration_settings.h"

#include <algorithm>

#include "stream/stream_containers.h"

void EthernetOutputIntegrationSettings::MessageEntry::read(InStream& in)
{
    quint32 id = 0;
    in >> id >> message;
    sceneId = id;
}

void EthernetOutputIntegrationSettings::MessageEntry::write(OutStream& out) const
{
    out << quint32(sceneId) << message;
}

void EthernetOutputIntegrationSettings::read(InStream& in)
{
    quint8 protocol = 0;
    in >> enabled >> address >> port >> protocol;
    // A byte other than 0 or 1 is kept as it is, and write gives it back unchanged.
    transportProtocol = TransportProtocol(protocol);
    readMessages(in);
}

void EthernetOutputIntegrationSettings::readMessages(InStream& in)
{
    in.openTag(StreamTag::Vector);
    messages.clear();
    // An entry takes at least its frame, scene id and message length.
    quint32 count = in.readCount(2 + 4 + 4);
    for (quint32 i = 0; i < count; ++i) {
        // Appended before it is read, so a failed read leaves what it got in the list.
        MessageEntry& entry = messages.emplace_back();
        Archive::readFramed(in, entry);
    }
    in.closeTag(StreamTag::Vector);
}

void EthernetOutputIntegrationSettings::write(OutStream& out) const
{
    out << enabled << quint32(address) << quint16(port) << quint8(transportProtocol) << messages;
}

QByteArray EthernetOutputIntegrationSettings::message(uint32_t sceneId) const
{
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [&](const MessageEntry& entry) { return entry.sceneId == sceneId; });
    return found == messages.end() ? QByteArray() : found->message;
}

void EthernetOutputIntegrationSettings::setMessage(uint32_t sceneId, const QByteArray& bytes)
{
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [&](const MessageEntry& entry) { return entry.sceneId == sceneId; });
    // Handled before anything is stored, so an empty message never becomes an entry; for a scene
    // without an entry nothing happens.
    if (bytes.isEmpty()) {
        if (found != messages.end())
            messages.erase(found);
        return;
    }
    if (found != messages.end()) {
        found->message = bytes;
        return;
    }
    MessageEntry entry;
    entry.sceneId = sceneId;
    entry.message = bytes;
    messages.push_back(std::move(entry));
}

uint64_t EthernetOutputIntegrationSettings::removeMessages(bitvector sceneIds)
{
    const std::size_t before = messages.size();
    // The size is compared first, so that test never gets an index outside the set: with 8 bits,
    // an entry for scene 8 stays.
    std::erase_if(messages, [&](const MessageEntry& entry) {
        return entry.sceneId < sceneIds.size() && sceneIds.test(entry.sceneId);
    });
    // Five entries before and three after give 2.
    return before - messages.size();
}
