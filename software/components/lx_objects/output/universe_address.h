#pragma once

#include <array>
#include <bit>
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

    // The kind of a default address, which names no universe.
    static constexpr uint16_t NO_KIND = 0;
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
    // The device port for kinds with a port (KiNET, WYK DMX, WYK SDI), else 0.
    constexpr uint16_t port() const;
    // The owning remote device for kinds that name one (KUV DMX, WYK DMX, WYK SDI), else 0.
    constexpr uint32_t device() const;
    // How many channels the universe offers (512 for kinds not in the table).
    constexpr int channelCount() const;

    // The kind as a 32-bit value, then the value and port in the kind's own widths;
    // framed by the caller (Archive::writeFramed).
    void write(OutStream& out) const;
    void read(InStream& in);

    bool operator==(const UniverseAddress&) const = default;
    auto operator<=>(const UniverseAddress&) const = default;

private:
    constexpr bool hasPort() const;
    // Streamed as a 32-bit value rather than 16 bits.
    constexpr bool hasWideValue() const;

    uint16_t m_kind = NO_KIND;
    uint32_t m_value = 0;
    uint16_t m_port = 0;
};

// What a universe address's value (and port) hold for a kind, which decides how the
// address is streamed, which number a driver opens it by and how it is keyed.
enum class UniverseKeyRule : uint8_t
{
    Number,        // value: a universe or output number, streamed as 16 bits
    SupplyPort,    // value: a KiNET power supply id; port: its port
    Device,        // value: the owning RemoteDevice id
    DevicePort,    // value: the owning RemoteDevice id; port: the device's port
    DaliInterface, // value: a DaliInterface id; the number is the interface's user number
};

// How ObjectNames::universeOutputDescription describes a universe of the kind.
enum class UniverseDescription : uint8_t
{
    Numbered,         // "<protocol> universe <n>", the number counted from 1
    ArtNetAddress,    // "Art-Net Net <n> Sub-Net <s> Universe <u>"
    SupplyPort,       // "<power supply> (port <p>)"
    RemoteDevice,     // the remote device's name
    RemoteDevicePort, // "<remote device> (<port type> port <p>)"
    DaliInterface,    // the DALI interface's name
    ProtocolName,     // the protocol's name alone
};

// How the patch views name a universe of the kind and its owner (UniverseNameCache);
// P is the protocol's name, U the universe's description.
enum class UniverseListName : uint8_t
{
    LocalOutput,         // "Local" before P U while remote DMX interfaces exist; P alone while mirrored
    ArtNetAddress,       // P and the Art-Net address text; owner: the address text
    SupplyPort,          // U; owner: "Port <p>"
    RemoteDevicePort,    // "<remote device> Port <p>"; owner: "Port <p>"
    DaliInterfaceHost,   // after the remote device that hosts the interface, else "Local P" or P
    ProtocolName,        // P; owner: P
    ProtocolAndUniverse, // P U; owner: U
};

// How the usage tracker indexes the universes of the kind.
enum class UniverseUsageIndex : uint8_t
{
    NumberBits,     // the numbers in use, per owner and kind
    OnePerOwner,    // one universe per owner
    ByValue,        // by the object the value names, in a map of the kind's own
    DevicePortSets, // the universes of each remote device, in a map of the kind's own
    SupplyPorts,    // by power supply and port
};

// One row per output kind. A new output protocol is one row here (its bit is the next
// free one) and one driver in the engine's driver table (DRIVER_FACTORIES in lx_engine's
// playback/output_drivers.cpp),
// which a compile-time check keeps in step with this one. The readers of the table
// (names, channel counts, descriptions, the patch views' names and numbers, the outputs
// helper) are walked row by row by the output-kind tests.
struct OutputKind
{
    UniverseAddress::Kind kind;
    // The protocol's name; protocol and product names stay as they are in every language.
    const char* name;
    int channelCount;
    UniverseKeyRule keyRule;
    // The numbers a typed universe list accepts for the kind (a regular expression for one
    // number), or null where universes are not typed by number.
    const char* numberPattern;
    // For kinds keyed by number: whether users see the stored number plus 1.
    bool countedFromOne;
    UniverseDescription description;
    UniverseListName listName;
    // Whether the universe's output is made of patched channels, which the controller's
    // patch usage counts.
    bool patchedChannels;
    UniverseUsageIndex usage;
    // The kind's place on the outputs helper's protocol page, from 1; 0 where the helper
    // does not offer the kind.
    int outputsHelperPlace;
};

namespace output_kind_patterns {
// 0 to 32767
inline constexpr const char* ART_NET = R"((\d{1,4}|[1-2]\d{4}|3[0-1]\d{3}|32[0-6]\d{2}|327[0-5]\d|3276[0-7]))";
// 1 to 64
inline constexpr const char* ONE_TO_64 = R"(([1-9]|[1-5][0-9]|6[0-4]))";
// 1 to 63999
inline constexpr const char* ONE_TO_63999 = R"(([1-9]\d{0,3}|[1-5]\d{4}|6[0-3]\d{3}))";
// 1 to 65536
inline constexpr const char* ONE_TO_65536 =
    R"(([1-9]\d{0,3}|[1-5]\d{4}|6[0-4]\d{3}|65[0-4]\d{2}|655[0-2]\d|6553[0-6]))";
// 1 to 20
inline constexpr const char* ONE_TO_20 = R"(([1-9]|1[0-9]|20))";
} // namespace output_kind_patterns

// Row i holds the kind 1 << i, so that a kind finds its row without a search.
// clang-format off
inline constexpr std::array<OutputKind, 11> OUTPUT_KINDS = {{
    // kind, name, channels, key rule, number pattern, counted from 1, description, list name,
    // patched channels, usage index, outputs helper place
    {UniverseAddress::Dmx, "DMX", 512, UniverseKeyRule::Number, output_kind_patterns::ONE_TO_63999, true,
     UniverseDescription::Numbered, UniverseListName::LocalOutput,
     true, UniverseUsageIndex::NumberBits, 1},
    {UniverseAddress::Velloc, "Velloc", 512, UniverseKeyRule::Number, output_kind_patterns::ONE_TO_64, true,
     UniverseDescription::Numbered, UniverseListName::ProtocolAndUniverse,
     true, UniverseUsageIndex::NumberBits, 0},
    {UniverseAddress::ArtNet, "Art-Net", 512, UniverseKeyRule::Number, output_kind_patterns::ART_NET, false,
     UniverseDescription::ArtNetAddress, UniverseListName::ArtNetAddress,
     true, UniverseUsageIndex::NumberBits, 2},
    {UniverseAddress::Kinet, "KiNET", 512, UniverseKeyRule::SupplyPort, output_kind_patterns::ONE_TO_65536, false,
     UniverseDescription::SupplyPort, UniverseListName::SupplyPort,
     true, UniverseUsageIndex::SupplyPorts, 4},
    {UniverseAddress::Sacn, "sACN", 512, UniverseKeyRule::Number, output_kind_patterns::ONE_TO_63999, true,
     UniverseDescription::Numbered, UniverseListName::ProtocolAndUniverse,
     true, UniverseUsageIndex::NumberBits, 3},
    {UniverseAddress::Dvi, "DVI", 512, UniverseKeyRule::Number, nullptr, false,
     UniverseDescription::Numbered, UniverseListName::ProtocolAndUniverse,
     false, UniverseUsageIndex::OnePerOwner, 0},
    {UniverseAddress::KuvDmx, "KUV DMX", 512, UniverseKeyRule::Device, output_kind_patterns::ONE_TO_63999, false,
     UniverseDescription::RemoteDevice, UniverseListName::ProtocolAndUniverse,
     true, UniverseUsageIndex::ByValue, 0},
    {UniverseAddress::WykDmx, "WYK DMX", 512, UniverseKeyRule::DevicePort, output_kind_patterns::ONE_TO_20, false,
     UniverseDescription::RemoteDevicePort, UniverseListName::RemoteDevicePort,
     true, UniverseUsageIndex::DevicePortSets, 0},
    {UniverseAddress::WykSdi, "WYK SDI", 1536, UniverseKeyRule::DevicePort, output_kind_patterns::ONE_TO_20, false,
     UniverseDescription::RemoteDevicePort, UniverseListName::ProtocolAndUniverse,
     true, UniverseUsageIndex::DevicePortSets, 0},
    // 64 short addresses
    {UniverseAddress::Dali, "DALI", 64, UniverseKeyRule::DaliInterface, nullptr, false,
     UniverseDescription::DaliInterface, UniverseListName::DaliInterfaceHost,
     false, UniverseUsageIndex::ByValue, 0},
    {UniverseAddress::KVessaQuibbet, "kVessa Quibbet", 16, UniverseKeyRule::Number, nullptr, false,
     UniverseDescription::ProtocolName, UniverseListName::ProtocolName,
     false, UniverseUsageIndex::NumberBits, 0},
}};
// clang-format on

constexpr bool outputKindsInBitOrder()
{
    for (size_t i = 0; i < OUTPUT_KINDS.size(); ++i) {
        if (OUTPUT_KINDS[i].kind != (1u << i))
            return false;
    }
    return true;
}
static_assert(outputKindsInBitOrder(), "OUTPUT_KINDS row i must hold the kind 1 << i");

// The row of a stored kind, or null for kinds this version does not know.
constexpr const OutputKind* outputKind(uint16_t kind)
{
    if (!std::has_single_bit(kind))
        return nullptr;
    const auto index = static_cast<size_t>(std::countr_zero(kind));
    return index < OUTPUT_KINDS.size() ? &OUTPUT_KINDS[index] : nullptr;
}

// The key rule of a stored kind; kinds this version does not know hold a plain number.
constexpr UniverseKeyRule universeKeyRule(uint16_t kind)
{
    const OutputKind* row = outputKind(kind);
    return row ? row->keyRule : UniverseKeyRule::Number;
}

// Whether the kind's universe numbers read as Art-Net port-addresses (net, sub-net, universe).
constexpr bool isArtNetAddressed(uint16_t kind)
{
    const OutputKind* row = outputKind(kind);
    return row && row->description == UniverseDescription::ArtNetAddress;
}

// Whether the kind's universes belong to a remote device (with or without a port).
constexpr bool isRemoteDeviceKind(uint16_t kind)
{
    const UniverseKeyRule rule = universeKeyRule(kind);
    return rule == UniverseKeyRule::Device || rule == UniverseKeyRule::DevicePort;
}

constexpr bool UniverseAddress::hasPort() const
{
    const OutputKind* row = outputKind(m_kind);
    return row && (row->keyRule == UniverseKeyRule::SupplyPort || row->keyRule == UniverseKeyRule::DevicePort);
}

constexpr bool UniverseAddress::hasWideValue() const
{
    const OutputKind* row = outputKind(m_kind);
    return row && row->keyRule != UniverseKeyRule::Number;
}

constexpr uint16_t UniverseAddress::port() const
{
    return hasPort() ? m_port : 0;
}

constexpr uint32_t UniverseAddress::device() const
{
    const OutputKind* row = outputKind(m_kind);
    return row && (row->keyRule == UniverseKeyRule::Device || row->keyRule == UniverseKeyRule::DevicePort) ? m_value
                                                                                                             : 0;
}

constexpr int UniverseAddress::channelCount() const
{
    const OutputKind* row = outputKind(m_kind);
    return row ? row->channelCount : 512;
}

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
