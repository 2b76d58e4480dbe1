#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// Which output a universe is: a kind with one bit set naming the output type, a value
// that holds a universe or output number or the ObjectId of the device that owns the
// universe, and that device's port (from 0) where the kind has one.
class UniverseAddress : public Archive::PersistentValue<190, "Universe">
{
public:
    // Kinds that are not listed here may still be stored; they show as "Unknown".
    enum Kind : uint16_t
    {
        Dmx = 1,            // value: the controller's DMX output, from 0
        Velloc = 2,         // value: universe number, from 0
        ArtNet = 4,         // value: 15-bit port-address (net, sub-net, universe)
        Kinet = 8,          // value: KinetPowerSupply id (array 21); port: its port
        Sacn = 16,          // value: universe number, from 0 (shown plus 1)
        Dvi = 32,           // value: output number
        KuvDmx = 64,        // value: RemoteDevice id (array 20)
        WykDmx = 128,       // value: RemoteDevice id; port: device port
        WykSdi = 256,       // value: RemoteDevice id; port: device port
        Dali = 512,         // value: DaliInterface id (array 12)
        KVessaQuibbet = 1024, // value: number
    };

    // The array of the DALI interfaces that DALI universes name.
    static constexpr Archive::ArrayId DALI_INTERFACE_ARRAY = 12;

    constexpr UniverseAddress() = default;
    constexpr UniverseAddress(uint16_t kind, uint32_t value, uint16_t port = 0)
        : m_kind(kind), m_value(value), m_port(port)
    {
    }

    constexpr uint16_t kind() const { return m_kind; }
    constexpr uint32_t value() const { return m_value; }

    // The number an output driver opens the universe by: the low 16 bits of the value for
    // numbered kinds, the port for device ports, the interface's user number for DALI
    // (looked up in the current database), else 0.
    uint16_t number() const;
    // The device port for kinds 8, 128 and 256, else 0.
    constexpr uint16_t port() const { return hasPort() ? m_port : 0; }
    // The owning remote device for kinds 64, 128 and 256, else 0.
    constexpr uint32_t device() const
    {
        return m_kind == KuvDmx || m_kind == WykDmx || m_kind == WykSdi ? m_value : 0;
    }
    // How many channels the universe offers.
    constexpr int channelCount() const
    {
        switch (m_kind) {
        case WykSdi:
            return 1536;
        case Dali:
            return 64; // short addresses
        case KVessaQuibbet:
            return 16;
        default:
            return 512;
        }
    }

    // The kind as a 32-bit value, then the value and port in the kind's own widths;
    // framed by the caller (Archive::writeFramed).
    void write(OutStream& out) const;
    void read(InStream& in);

    bool operator==(const UniverseAddress&) const = default;
    auto operator<=>(const UniverseAddress&) const = default;

private:
    constexpr bool hasPort() const { return m_kind == Kinet || m_kind == WykDmx || m_kind == WykSdi; }
    // Streamed as a 32-bit value rather than 16 bits.
    constexpr bool hasWideValue() const { return hasPort() || m_kind == KuvDmx || m_kind == Dali; }

    uint16_t m_kind = 0;
    uint32_t m_value = 0;
    uint16_t m_port = 0;
};

// What a DALI universe asks of the DALI interface it belongs to. The interface class
// implements it, so that addresses can name their interface without knowing that class.
class DaliUniverseOwner
{
public:
    virtual ~DaliUniverseOwner() = default;
    // The interface's user-visible number (its UserObjectId number).
    virtual int32_t userNumber() const = 0;
};

// An Art-Net port-address as users read it: net/sub-net/universe followed by the whole
// number in parentheses, "1/1/1 (273)". Only the low 15 bits count.
QString artNetAddressText(uint32_t portAddress);
