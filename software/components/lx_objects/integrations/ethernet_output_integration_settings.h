#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QtCore/QByteArray>

#include "archive/persistent_class.h"
#include "stream/bitvector.h"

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
    // two entries, as long as entries go through setMessage; a stream may break both.
    struct MessageEntry : Archive::PersistentValue<771, "EthernetOutputIntegrationSettings">
    {
        void read(InStream& in);
        void write(OutStream& out) const;
        bool operator==(const MessageEntry&) const = default;

        // ObjectId of a Scene (array 48); none in a record not yet read.
        uint32_t sceneId = Archive::INVALID_OBJECT;
        QByteArray message;
    };

    EthernetOutputIntegrationSettings() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Replaces the message list with the one in the stream, taken as stored. On a failed
    // read the entries read so far stay, the last possibly still a default entry.
    void readMessages(InStream& in);

    // The first entry's message for the scene; empty when it has none.
    QByteArray message(uint32_t sceneId) const;
    // Non-empty bytes replace the scene's message or append a new entry at the end;
    // empty bytes remove the scene's entry, keeping the order of the others.
    void setMessage(uint32_t sceneId, const QByteArray& bytes);
    // Removes every entry whose scene's bit is set, keeping the order of the others, and
    // gives how many went. Scene ids at or beyond the set's size count as not set. Taken
    // by value: the caller's set stays as it was.
    uint64_t removeMessages(bitvector sceneIds);

    bool enabled = false;
    // IPv4, most significant byte first in dotted notation; 0 while no device is set.
    uint32_t address = 0;
    uint16_t port = DEFAULT_PORT;
    TransportProtocol transportProtocol = TransportProtocol::Udp;
    // In insertion order.
    std::vector<MessageEntry> messages;
};
