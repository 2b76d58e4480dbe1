#include "comms/net_frame.h"

#include <cstring>

#include <QtCore/QIODevice>
#include <QtCore/QtEndian>

namespace NetFrame {

uint16_t total(QByteArrayView frame)
{
    return frame.size() < HEADER_SIZE ? 0 : qFromBigEndian<uint16_t>(frame.data() + TOTAL_OFFSET);
}

uint16_t kindWord(QByteArrayView frame)
{
    return frame.size() < HEADER_SIZE ? 0 : qFromBigEndian<uint16_t>(frame.data() + KIND_OFFSET);
}

bool isKind(QByteArrayView frame, NetMessage kind)
{
    return kindWord(frame) == uint16_t(kind);
}

bool isDatagramFrame(QByteArrayView datagram)
{
    if (datagram.size() < HEADER_SIZE || datagram.size() > MAX_DATAGRAM_TOTAL)
        return false;
    if (std::memcmp(datagram.data(), MAGIC, sizeof MAGIC) != 0)
        return false;
    return kindWord(datagram) != 0 && total(datagram) == datagram.size();
}

} // namespace NetFrame

std::optional<QByteArrayView> readNetFrame(QIODevice& device, uint32_t& position, QByteArray& buffer)
{
    using namespace NetFrame;
    while (position < 4) {
        char byte = 0;
        if (!device.getChar(&byte))
            return std::nullopt;
        if (uint8_t(byte) == MAGIC[position]) {
            ++position;
        } else {
            // The byte that broke the match is dropped, not tried as a first magic byte.
            position = 0;
            buffer.resize(0);
        }
        if (position == 4) {
            buffer.resize(HEADER_SIZE);
            std::memcpy(buffer.data(), MAGIC, sizeof MAGIC);
        }
    }
    if (position < HEADER_SIZE) {
        const qint64 got = device.read(buffer.data() + position, HEADER_SIZE - position);
        if (got > 0)
            position += uint32_t(got);
        if (position < HEADER_SIZE)
            return std::nullopt;
    }
    const uint16_t frameTotal = total(buffer);
    if (frameTotal > MAX_STREAM_TOTAL || frameTotal < HEADER_SIZE) {
        // A total below the header could never be completed and would stall the reader.
        position = 0;
        buffer.resize(0);
        return std::nullopt;
    }
    if (position < frameTotal) {
        if (buffer.size() != frameTotal)
            buffer.resize(frameTotal);
        const qint64 got = device.read(buffer.data() + position, frameTotal - position);
        if (got > 0)
            position += uint32_t(got);
    }
    if (position != frameTotal)
        return std::nullopt;
    position = 0;
    return QByteArrayView(buffer.constData(), frameTotal);
}
