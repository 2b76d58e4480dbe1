#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace Rdm {

// The compact key by which RDM code and the IO-module scripts name a universe: a kind
// and four bytes of data, six bytes in all.
class UniverseKey
{
public:
    enum Kind : int16_t
    {
        None = -1,
        DmxOutput = 1,      // data: signed 32-bit output number, from 0
        ArtNetUniverse = 4, // data: signed 32-bit universe
        DevicePort = 128,   // data: model code, 0, device number, port (from 0)
    };

    // Model codes of the devices whose ports a key can name.
    static constexpr uint8_t WYK_20_PORT_NODE = 109;
    static constexpr uint8_t WYK_10_PORT_NODE = 110;
    static constexpr uint8_t KUV_G4 = 114;

    // The cleared key.
    constexpr UniverseKey() = default;

    static UniverseKey dmxOutput(int32_t output);
    static UniverseKey artNetUniverse(int32_t universe);
    static UniverseKey kuvG4Port(uint8_t deviceNumber, uint8_t port);
    static UniverseKey wyk10PortNodePort(uint8_t deviceNumber, uint8_t port);
    static UniverseKey wyk20PortNodePort(uint8_t deviceNumber, uint8_t port);

    void clear() { *this = UniverseKey(); }

    constexpr int16_t kind() const { return m_kind; }
    // True for the kinds that name a universe by number or port: 1, 4 and 128.
    constexpr bool isNumbered() const { return m_kind == DmxOutput || m_kind == ArtNetUniverse || m_kind == DevicePort; }
    // The four data bytes as one signed 32-bit value, byte 0 least significant.
    int32_t data() const;
    constexpr uint8_t dataByte(int index) const { return m_data[size_t(index)]; }
    // Kind 128: the byte fields of the data.
    constexpr uint8_t modelCode() const { return m_data[0]; }
    constexpr uint8_t deviceNumber() const { return m_data[2]; }
    constexpr uint8_t port() const { return m_data[3]; }

    // At most 35 characters: "DMX output 1", "Art-Net universe 0", "WYK 10 number 3,
    // output 1", or "unknown universe".
    QString toString() const;

    // The kind and the data from a data stream, as written by operator<<.
    static UniverseKey fromStreamed(int16_t kind, int32_t data);

    bool operator==(const UniverseKey&) const = default;
    auto operator<=>(const UniverseKey&) const = default;

private:
    static UniverseKey devicePort(uint8_t modelCode, uint8_t deviceNumber, uint8_t port);

    int16_t m_kind = None;
    std::array<uint8_t, 4> m_data{};
};

static_assert(sizeof(UniverseKey) == 6);

// The kind as a signed 16-bit value, then the data bytes as one signed 32-bit value.
QDataStream& operator<<(QDataStream& stream, const UniverseKey& key);
QDataStream& operator>>(QDataStream& stream, UniverseKey& key);

// Sets the key to none (kind -1, data 0), the starting point of code that fills a key
// and may fail.
inline void clearUniverseKey(UniverseKey& key)
{
    key.clear();
}

} // namespace Rdm

Q_DECLARE_METATYPE(Rdm::UniverseKey)
