#include "integrations/ethernet_output_integration_settings.h"

#include <algorithm>

#include "stream/stream_containers.h"

void EthernetOutputIntegrationSettings::Message::read(InStream& in)
{
    quint32 id = 0;
    in >> id >> message;
    sceneId = int32_t(id);
}

void EthernetOutputIntegrationSettings::Message::write(OutStream& out) const
{
    out << quint32(sceneId) << message;
}

void EthernetOutputIntegrationSettings::read(InStream& in)
{
    quint8 protocol = 0;
    in >> enabled >> address >> port >> protocol;
    transportProtocol = TransportProtocol(protocol);
    // Each element starts as (-1, empty) and the list is taken as stored.
    in >> messages;
}

void EthernetOutputIntegrationSettings::write(OutStream& out) const
{
    out << enabled << quint32(address) << quint16(port) << quint8(transportProtocol) << messages;
}

QByteArray EthernetOutputIntegrationSettings::message(int32_t sceneId) const
{
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [&](const Message& entry) { return entry.sceneId == sceneId; });
    return found == messages.end() ? QByteArray() : found->message;
}

void EthernetOutputIntegrationSettings::setMessage(int32_t sceneId, const QByteArray& bytes)
{
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [&](const Message& entry) { return entry.sceneId == sceneId; });
    if (bytes.isEmpty()) {
        if (found != messages.end())
            messages.erase(found);
        return;
    }
    if (found != messages.end()) {
        found->message = bytes;
        return;
    }
    Message entry;
    entry.sceneId = sceneId;
    entry.message = bytes;
    messages.push_back(std::move(entry));
}

std::size_t EthernetOutputIntegrationSettings::removeMessages(const std::set<Archive::ObjectId>& sceneIds)
{
    const std::size_t before = messages.size();
    std::erase_if(messages,
                  [&](const Message& entry) { return sceneIds.count(Archive::ObjectId(entry.sceneId)) != 0; });
    return before - messages.size();
}
