#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include <QtCore/QByteArray>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// Messages sent to one network device when scenes play.
class EthernetOutputIntegrationSettings
    : public Archive::PersistentClass<EthernetOutputIntegrationSettings, 770, "EthernetOutputIntegrationSettings", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 25;
    static constexpr uint16_t DEFAULT_PORT = 1024;

    enum class TransportProtocol : uint8_t
    {
        Udp = 0,
        Tcp = 1,
    };

    // One scene's message. A stored entry never holds an empty message, and no scene has
    // two entries, as long as entries go through setMessage.
    struct Message : Archive::PersistentValue<771, "EthernetOutputIntegrationSettings">
    {
        void read(InStream& in);
        void write(OutStream& out) const;
        bool operator==(const Message&) const = default;

        // ObjectId of a project scene; -1 in a record not yet read.
        int32_t sceneId = -1;
        QByteArray message;
    };

    EthernetOutputIntegrationSettings() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The scene's message; empty when it has none.
    QByteArray message(int32_t sceneId) const;
    // Non-empty bytes replace the scene's message or append a new entry at the end;
    // empty bytes remove the scene's entry, keeping the order of the others.
    void setMessage(int32_t sceneId, const QByteArray& bytes);
    // Removes the entries of the given scenes, keeping the order of the others; gives
    // how many went.
    std::size_t removeMessages(const std::set<Archive::ObjectId>& sceneIds);

    bool enabled = false;
    // IPv4, most significant byte first in dotted notation; 0 while no device is set.
    uint32_t address = 0;
    uint16_t port = DEFAULT_PORT;
    TransportProtocol transportProtocol = TransportProtocol::Udp;
    // In insertion order.
    std::vector<Message> messages;
};
