#pragma once

#include <array>
#include <compare>
#include <cstdint>

#include <QtCore/QString>

#include "dali/dali_frame.h"

// Frames for DALI control devices (push buttons, sensors): 24-bit forward frames, every
// one with priority 1. Pure; any thread.
namespace Dali::Part103 {

struct Address
{
    // A type outside 0-3 is a programming error that ends the process. A value out of
    // range for its kind gives an address that is not valid; its low bits are still sent.
    Address(AddressType type, uint8_t value);
    static Address shortAddress(uint8_t value) { return Address(ShortAddress, value); }
    static Address group(uint8_t value) { return Address(GroupAddress, value); }
    static Address broadcast() { return Address(BroadcastAddress, 0); }
    static Address broadcastUnaddressed() { return Address(BroadcastUnaddressed, 0); }

    // The address byte: 0AAAAAA1, 10GGGGG1, 0xFD or 0xFF.
    uint8_t toByte() const;

    AddressType type;
    uint8_t value; // 30 for BroadcastUnaddressed, 31 for BroadcastAddress
    bool valid;

    auto operator<=>(const Address&) const = default;
};

// The instance a command selects.
struct Instance
{
    static constexpr uint8_t NUMBER = 0;  // an instance by its number
    static constexpr uint8_t DEVICE = 254; // the device itself

    uint8_t kind = DEVICE;
    uint8_t number = 0;

    // The kind, with the number's low 5 bits for the kinds that carry one (0, 32, 96,
    // 128, 160 and 192).
    uint8_t toByte() const;

    auto operator<=>(const Instance&) const = default;
};

Frame command(const Address& address, const Instance& instance, uint8_t opcode);
Frame specialCommand(uint8_t opcode, uint8_t data);
// A group address gives the default frame.
Frame initialise(const Address& address);
// DTR0 with the new address, then SET SHORT ADDRESS to the old address twice.
std::array<Frame, 3> setShortAddressFrames(const Address& oldAddress, const Address& newAddress);
// DTR1 and DTR2 with the mask, then the group command twice.
std::array<Frame, 4> addToDeviceGroupsLow(const Address& address, uint16_t mask);
std::array<Frame, 4> addToDeviceGroupsHigh(const Address& address, uint16_t mask);
std::array<Frame, 4> removeFromDeviceGroupsLow(const Address& address, uint16_t mask);
std::array<Frame, 4> removeFromDeviceGroupsHigh(const Address& address, uint16_t mask);
// DTR0, DTR1 and DTR2 with the filter's three bytes, then SET EVENT FILTER twice.
std::array<Frame, 5> setEventFilterFrames(const Address& address, const Instance& instance, uint32_t filter);

// The configuration commands that a device takes only when they come twice.
bool isSendTwice(uint8_t opcode);

// The instance type of an instance whose type is not known.
inline constexpr uint8_t UNKNOWN_INSTANCE_TYPE = 255;

// The translated name of an instance type; "???" for UNKNOWN_INSTANCE_TYPE.
QString instanceTypeName(uint8_t type);

} // namespace Dali::Part103
