#pragma once

#include <array>
#include <compare>
#include <cstdint>

#include "dali/dali_frame.h"

// Frames for DALI control gear (ballasts): 16-bit forward frames, and the 25-bit frames of
// the quiescent-mode commands. Every frame is built with priority 1. Pure; any thread.
namespace Dali::Part102 {

struct Address
{
    // A type outside 0-3 is a programming error that ends the process. A value out of
    // range for its kind gives an address that is not valid; its low bits are still sent.
    Address(AddressType type, uint8_t value);
    static Address shortAddress(uint8_t value) { return Address(ShortAddress, value); }
    static Address group(uint8_t value) { return Address(GroupAddress, value); }
    static Address broadcast() { return Address(BroadcastAddress, 0); }
    static Address broadcastUnaddressed() { return Address(BroadcastUnaddressed, 0); }

    // The address byte: 0AAAAAAS, 100GGGGS, 0xFC|S or 0xFE|S; S is 1 for a command and 0
    // for direct arc power.
    uint8_t toByte(bool arcPower = false) const;

    AddressType type;
    uint8_t value; // 30 for BroadcastUnaddressed, 31 for BroadcastAddress
    bool valid;

    auto operator<=>(const Address&) const = default;
};

Frame command(const Address& address, uint8_t opcode);
Frame specialCommand(uint8_t opcode, uint8_t data);
Frame enableDeviceType(uint8_t deviceType);
// Device-type specific commands (after enableDeviceType).
Frame applicationCommand(const Address& address, uint8_t opcode);
Frame initialise(const Address& address);
Frame programShortAddress(const Address& address);
// DTR0 with the new address byte, then STORE DTR AS SHORT ADDRESS to the old address twice.
std::array<Frame, 3> setShortAddressFrames(const Address& oldAddress, const Address& newAddress);
Frame wideFrameA(const Address& address, uint8_t opcode);
Frame wideFrameB(const Address& address, uint8_t opcode);

} // namespace Dali::Part102
