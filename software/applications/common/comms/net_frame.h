#pragma once

#include <cstdint>
#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

class QIODevice;

// The message kinds of the controller protocol that the application builds or reads.
// Frames of any other kind are ignored.
enum class NetMessage : uint16_t
{
    COMMAND_RESULT = 0x01,
    CONFIGURE_BY_SERIAL = 0x02,
    BEACON = 0x06,
    TRANSFER_START = 0x07,
    TRANSFER_DATA = 0x08,
    TRANSFER_ACK = 0x09,
    AUTHENTICATION = 0x0A,
    IDENTITY_REQUEST = 0x0B,
    IDENTITY = 0x0C,
    TRANSFER_CANCEL = 0x0E,
    STATUS_REQUEST = 0x20,
    STATUS = 0x21,
    CONFIGURATION = 0x22,
    SET_CLOCK = 0x23,
    LIVE_OUTPUT = 0x24,
    LOG = 0x25,
    DALI_REPLY = 0x29,
    DALI_COMMAND = 0x2A,
    RDM = 0x2B,
    FORMAT_STORAGE = 0x30,
    DOWNLOAD_PROJECT = 0x31,
    DOWNLOAD_OVERRIDE_DATABASE = 0x32,
    RESOURCE_LIST_REQUEST = 0x33,
    RESOURCE_LIST = 0x34,
    CLOUD_DEVICE_KEY = 0x3A,
    CLOUD_STATUS = 0x3B,
    USER_ACCOUNT = 0x3E,
    REMOTE_DEVICE_CONFIG = 0x3F,
    REMOTE_DEVICE_CONFIG_REQUEST = 0x40,
};

// Every frame starts with a 12-byte header: the magic 93 81 7F 5D, a header word, the
// total length (header included), the kind and a reserved word, all big-endian.
namespace NetFrame {

constexpr uint8_t MAGIC[4] = {0x93, 0x81, 0x7F, 0x5D};
constexpr int HEADER_SIZE = 12;
constexpr int HEADER_WORD_OFFSET = 4;
constexpr int TOTAL_OFFSET = 6;
constexpr int KIND_OFFSET = 8;
constexpr int BODY_OFFSET = 12;
// The largest frame a TCP stream may carry, and the datagram receive buffer.
constexpr int MAX_STREAM_TOTAL = 10000;
constexpr int MAX_DATAGRAM_TOTAL = 1056;

// The header fields of a frame at least HEADER_SIZE bytes long; 0 for a shorter one.
uint16_t total(QByteArrayView frame);
uint16_t kindWord(QByteArrayView frame);
bool isKind(QByteArrayView frame, NetMessage kind);

// A received datagram is a frame: it starts with the magic, its kind is not 0, its total
// equals its length, and it was not cut by the receive buffer.
bool isDatagramFrame(QByteArrayView datagram);

} // namespace NetFrame

// Cuts the next frame out of a TCP byte stream. position and buffer are the session's
// reader state, 0 and empty at the start. Returns the complete frame (valid until the
// next call), or nothing when more bytes are needed or the stream was resynchronised;
// call again while the device has bytes available. Frames whose total is below the
// header size or above MAX_STREAM_TOTAL are thrown away header and all, and the magic is
// searched for in the bytes after the header.
std::optional<QByteArrayView> readNetFrame(QIODevice& device, uint32_t& position, QByteArray& buffer);
