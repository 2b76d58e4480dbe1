#include "dali/dali_part102.h"

#include "os/failed_check.h"

namespace Dali::Part102 {

namespace dali_part102_detail {

[[noreturn]] void unexpectedType(unsigned line)
{
    fatalError("Unexpected Dali::AddressType", line, __FILE__);
}

Frame frame16(uint32_t data, bool answer)
{
    Frame frame;
    frame.data = data & 0xFFFF;
    frame.size = uint8_t(FrameType::ControlGear);
    frame.answerExpected = answer;
    return frame;
}

Frame wideFrame(uint32_t family, const Address& address, uint8_t opcode, bool answer)
{
    Frame frame;
    frame.data = family | (uint32_t(address.toByte()) << 9) | 0x100 | opcode;
    frame.size = uint8_t(FrameType::Wide);
    frame.answerExpected = answer;
    return frame;
}

} // namespace dali_part102_detail

using namespace dali_part102_detail;

Address::Address(AddressType type, uint8_t value) : type(type), value(value), valid(true)
{
    switch (type) {
    case BroadcastUnaddressed:
        this->value = 30;
        break;
    case BroadcastAddress:
        this->value = 31;
        break;
    case ShortAddress:
        valid = value < 64;
        break;
    case GroupAddress:
        valid = value < 16;
        break;
    default:
        unexpectedType(__LINE__);
    }
}

uint8_t Address::toByte(bool arcPower) const
{
    const uint8_t s = arcPower ? 0 : 1;
    switch (type) {
    case BroadcastUnaddressed:
    case BroadcastAddress:
        return uint8_t(((value | 0xE0) << 1) | s);
    case ShortAddress:
        return uint8_t(((value & 0x3F) << 1) | s);
    case GroupAddress:
        return uint8_t(0x80 | ((value & 0x0F) << 1) | s);
    default:
        unexpectedType(__LINE__);
    }
}

Frame command(const Address& address, uint8_t opcode)
{
    return frame16((uint32_t(address.toByte()) << 8) | opcode, (opcode >= 144 && opcode <= 197) || opcode == 255);
}

Frame specialCommand(uint8_t opcode, uint8_t data)
{
    const bool answer = opcode == 0xA9 || opcode == 0xB9 || opcode == 0xBB || opcode == 0xC7;
    return frame16((uint32_t(opcode) << 8) | data, answer);
}

Frame enableDeviceType(uint8_t deviceType)
{
    return frame16((0xC1u << 8) | deviceType, false);
}

Frame applicationCommand(const Address& address, uint8_t opcode)
{
    return frame16((uint32_t(address.toByte()) << 8) | opcode, (opcode >= 241 && opcode <= 253) || opcode == 255);
}

Frame initialise(const Address& address)
{
    uint8_t selector = 0x00;
    if (address.type == BroadcastUnaddressed)
        selector = 0xFF;
    else if (address.type == ShortAddress)
        selector = address.toByte();
    return frame16((0xA5u << 8) | selector, false);
}

Frame programShortAddress(const Address& address)
{
    const uint8_t byte = address.type == ShortAddress ? address.toByte() : 0x00;
    return frame16((0xB7u << 8) | byte, false);
}

std::array<Frame, 3> setShortAddressFrames(const Address& oldAddress, const Address& newAddress)
{
    const Frame store = command(oldAddress, 0x80);
    return {specialCommand(0xA3, newAddress.toByte()), store, store};
}

Frame wideFrameA(const Address& address, uint8_t opcode)
{
    const bool answer = (opcode >= 48 && opcode <= 57) || (opcode >= 64 && opcode <= 68) || (opcode >= 96 && opcode <= 104);
    return wideFrame(0x60000, address, opcode, answer);
}

Frame wideFrameB(const Address& address, uint8_t opcode)
{
    const bool answer = (opcode >= 48 && opcode <= 57) || (opcode >= 64 && opcode <= 68) ||
                        (opcode >= 96 && opcode <= 100) || (opcode >= 109 && opcode <= 111);
    return wideFrame(0x80000, address, opcode, answer);
}

} // namespace Dali::Part102
