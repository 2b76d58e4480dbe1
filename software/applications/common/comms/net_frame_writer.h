#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QtEndian>

#include "comms/net_frame.h"
#include "output/rdm_device_id.h"
#include "output/rdm_universe_key.h"

class NodeKey;

namespace NetFrame {

constexpr int USER_NAME_WIDTH = 28;
constexpr int IDENTIFIER_WIDTH = 16;
constexpr int DIGEST_WIDTH = 32;

// The model code field of a key: its model byte, or 255 for another maker's device.
uint16_t modelCodeOf(const NodeKey& key);

// A zero-filled frame with its header written; fields are put big-endian at their
// offsets, which must lie inside the frame.
class FrameWriter
{
public:
    FrameWriter(NetMessage kind, int totalLength, uint16_t headerWord = 0);

    void put8(int offset, uint8_t value) { m_bytes[offset] = char(value); }
    void put16(int offset, uint16_t value) { qToBigEndian(value, at(offset)); }
    void put32(int offset, uint32_t value) { qToBigEndian(value, at(offset)); }
    void put64(int offset, uint64_t value) { qToBigEndian(value, at(offset)); }
    void put16AsStored(int offset, uint16_t value) { qToLittleEndian(value, at(offset)); }
    void put32AsStored(int offset, uint32_t value) { qToLittleEndian(value, at(offset)); }
    // At most width bytes of the given ones; the rest stays 0.
    void putBytes(int offset, QByteArrayView bytes, int width)
    {
        // An empty view may have no data at all, which memcpy must not be given.
        const size_t count = size_t(std::clamp<qsizetype>(bytes.size(), 0, width));
        if (count != 0)
            std::memcpy(at(offset), bytes.data(), count);
    }
    // A 28-byte user name: cut to the field, no terminator when full.
    void putUserName(int offset, const QString& name);
    // The model code and the 16-byte identifier of a key.
    void putIdentity(int offset, const NodeKey& key);
    // A zero-terminated text field of the given width.
    void putTerminatedText(int offset, const QString& text, int width);
    void putDeviceId(int offset, const Rdm::DeviceId& id);
    void putUniverseKey(int offset, const Rdm::UniverseKey& key);

    uint8_t* at(int offset) { return reinterpret_cast<uint8_t*>(m_bytes.data()) + offset; }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

} // namespace NetFrame
