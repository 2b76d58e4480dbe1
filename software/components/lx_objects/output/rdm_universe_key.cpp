/*
 * Builds, prints and streams universe keys. The public factories and the stream reader fill the
 * same kind and four bytes, either by splitting a 32-bit number or by placing the port fields
 * directly, and data() joins the bytes again for printing and writing. Byte order must therefore
 * match between bytesOf() and data().
 */
#include "output/rdm_universe_key.h"

#include <cstdio>

#include "device_types/device_model.h"

namespace rdm_universe_key_detail {

// Least significant byte first: 258 becomes {2, 1, 0, 0} and -1 becomes four bytes of 255.
std::array<uint8_t, 4> bytesOf(int32_t value)
{
    const uint32_t bits = uint32_t(value);
    return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

} // namespace rdm_universe_key_detail

namespace Rdm {

// The kind is taken as it comes, without a check; toString() prints one it does not know as
// "unknown universe".
UniverseKey UniverseKey::fromStreamed(int16_t kind, int32_t data)
{
    UniverseKey key;
    key.m_kind = kind;
    key.m_data = rdm_universe_key_detail::bytesOf(data);
    return key;
}

UniverseKey UniverseKey::dmxOutput(int32_t output)
{
    return fromStreamed(DmxOutput, output);
}

UniverseKey UniverseKey::artNetUniverse(int32_t universe)
{
    return fromStreamed(ArtNetUniverse, universe);
}

UniverseKey UniverseKey::devicePort(uint8_t modelCode, uint8_t deviceNumber, uint8_t port)
{
    UniverseKey key;
    key.m_kind = DevicePort;
    // Port 0 of G4 number 3 gives {114, 0, 3, 0}, which data() returns as 196722.
    key.m_data = {modelCode, 0, deviceNumber, port};
    return key;
}

UniverseKey UniverseKey::kuvG4Port(uint8_t deviceNumber, uint8_t port)
{
    return devicePort(KUV_G4, deviceNumber, port);
}

UniverseKey UniverseKey::wyk10PortNodePort(uint8_t deviceNumber, uint8_t port)
{
    return devicePort(WYK_10_PORT_NODE, deviceNumber, port);
}

UniverseKey UniverseKey::wyk20PortNodePort(uint8_t deviceNumber, uint8_t port)
{
    return devicePort(WYK_20_PORT_NODE, deviceNumber, port);
}

int32_t UniverseKey::data() const
{
    // Each byte is widened to unsigned first, since shifting a promoted int by 24 would run into
    // the sign bit.
    return int32_t(uint32_t(m_data[0]) | uint32_t(m_data[1]) << 8 | uint32_t(m_data[2]) << 16
                   | uint32_t(m_data[3]) << 24);
}

QString UniverseKey::toString() const
{
    // Numbers are shown from 1; widened so that the largest output number does not wrap.
    char text[36];
    switch (m_kind) {
    case DmxOutput:
        std::snprintf(text, sizeof text, "DMX output %lld", (long long)data() + 1);
        break;
    // Unlike outputs and ports, the universe is shown as kept, without adding 1.
    case ArtNetUniverse:
        std::snprintf(text, sizeof text, "Art-Net universe %d", data());
        break;
    case DevicePort:
        std::snprintf(text, sizeof text, "WYK %d number %d, output %d", int(deviceModelDmxPortCount(modelCode())), deviceNumber(),
                      port() + 1);
        break;
    default:
        std::snprintf(text, sizeof text, "unknown universe");
        break;
    }
    return QString::fromLatin1(text);
}

QDataStream& operator<<(QDataStream& stream, const UniverseKey& key)
{
    return stream << qint16(key.kind()) << qint32(key.data());
}

QDataStream& operator>>(QDataStream& stream, UniverseKey& key)
{
    qint16 kind = 0;
    qint32 data = 0;
    stream >> kind >> data;
    key = UniverseKey::fromStreamed(kind, data);
    return stream;
}

} // namespace Rdm
