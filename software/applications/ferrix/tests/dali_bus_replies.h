#pragma once

// What the stand-in controller's DALI bus answers to the queries it does not know itself.

#include <optional>

#include "dali/dali_frame.h"
#include "fake_controller.h"

namespace dali_bus_replies {

// The three random-address queries of gear by short address: one device gives its byte,
// several at once give a garbled answer.
inline std::optional<NetFrame::DaliReply> randomAddressReply(FakeDaliBus& bus, uint32_t word)
{
    const Dali::Frame frame = Dali::unpackFrame(word);
    const uint8_t addressByte = uint8_t(frame.data >> 8);
    const uint8_t opcode = uint8_t(frame.data);
    if (frame.size != 16 || (addressByte & 0x81) != 1 || opcode < 0xC2 || opcode > 0xC4)
        return std::nullopt;
    const uint8_t shortAddress = addressByte >> 1;
    int answering = 0;
    uint8_t value = 0;
    for (const auto& device : bus.gear()) {
        if (device.shortAddress != shortAddress)
            continue;
        ++answering;
        value = uint8_t(device.randomAddress >> (8 * (0xC4 - opcode)));
    }
    if (answering == 0)
        return std::nullopt;
    if (answering > 1)
        return NetFrame::DaliReply{word, Dali::CORRUPTED_ANSWER, false};
    return NetFrame::DaliReply{word, value, true};
}

} // namespace dali_bus_replies
