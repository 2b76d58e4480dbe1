#include "dali/dali_frame.h"

namespace Dali {

namespace dali_frame_detail {

constexpr uint32_t DATA_MASK = 0x1FFFFFF;

uint32_t sizeCode(uint8_t size)
{
    switch (size) {
    case 24: return 1;
    case 25: return 2;
    case 20: return 3;
    default: return 0;
    }
}

} // namespace dali_frame_detail

uint32_t packFrame(const Frame& frame)
{
    using namespace dali_frame_detail;
    return (frame.data & DATA_MASK) | (sizeCode(frame.size) << 25) | ((uint32_t(frame.priority) & 7) << 27) |
           (frame.answerExpected ? 1u << 30 : 0u);
}

Frame unpackFrame(uint32_t word)
{
    constexpr uint8_t SIZES[4] = {16, 24, 25, 20};
    Frame frame;
    frame.data = word & dali_frame_detail::DATA_MASK;
    frame.size = SIZES[(word >> 25) & 3];
    frame.priority = uint8_t((word >> 27) & 7);
    frame.answerExpected = ((word >> 30) & 1) != 0;
    return frame;
}

int addressCount(FrameType frameType, AddressType addressType)
{
    if (addressType == ShortAddress)
        return 64;
    if (addressType != GroupAddress)
        return 0;
    switch (frameType) {
    case FrameType::ControlGear:
    case FrameType::Wide:
        return 16;
    case FrameType::ControlDevice:
        return 32;
    default:
        return 0;
    }
}

uint8_t targetByte(uint8_t number, uint8_t kind)
{
    const uint32_t n = number == 255 ? 16 : number;
    return uint8_t(n | (uint32_t(kind) << 6));
}

} // namespace Dali
