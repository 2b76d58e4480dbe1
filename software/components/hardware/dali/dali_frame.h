#pragma once

#include <compare>
#include <cstdint>

#include "dali/dali_frame_type.h"

// One DALI forward frame as the program builds it, the 32-bit word it travels in inside a
// DALI command to a controller, and the controller's answer to it. Pure; any thread.
namespace Dali {

enum AddressType : uint32_t
{
    BroadcastUnaddressed = 0, // every device without a short address
    ShortAddress = 1,
    GroupAddress = 2,
    BroadcastAddress = 3, // every device
};

struct Frame
{
    uint32_t data = 0;  // at most 25 significant bits
    uint8_t size = 16;  // a FrameType value
    uint8_t priority = 1;
    bool answerExpected = false;

    bool operator==(const Frame&) const = default;
};

// The frame word, most significant bit first: bit 31 clear, bit 30 answer expected, bits
// 27-29 priority, bits 25-26 the size code (0: 16 bits, 1: 24, 2: 25, 3: 20; any other
// size packs as 0) and bits 0-24 the data.
uint32_t packFrame(const Frame& frame);
Frame unpackFrame(uint32_t word);

// The controller's reply to one forward frame.
struct BackwardsMessage
{
    uint32_t frame = 0; // the data bits of the forward frame answered
    uint8_t value = 0;  // the answer, or a status byte when nobody answered
    bool answered = false;

    bool operator==(const BackwardsMessage&) const = default;
};
// The status byte of a reply that several devices answered at once.
constexpr uint8_t CORRUPTED_ANSWER = 4;

// How many addresses of a kind a frame type has: 64 short addresses; 16 groups of control
// gear (16 and 25 bits), 32 of control devices (24 bits); 0 otherwise.
int addressCount(FrameType frameType, AddressType addressType);

// The output target byte: the number (16 for 255) with the kind in bits 6-7.
uint8_t targetByte(uint8_t number, uint8_t kind);

} // namespace Dali
