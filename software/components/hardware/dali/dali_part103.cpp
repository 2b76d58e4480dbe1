#include "dali/dali_part103.h"

#include <iterator>

#include <QtCore/QCoreApplication>

#include "dali/dali_type_names.h"
#include "os/failed_check.h"

namespace Dali::Part103 {

namespace dali_part103_detail {

[[noreturn]] void unexpectedType(unsigned line)
{
    fatalError("Unexpected Dali::AddressType", line, __FILE__);
}

Frame frame24(uint32_t data, bool answer)
{
    Frame frame;
    frame.data = data & 0xFFFFFF;
    frame.size = uint8_t(FrameType::ControlDevice);
    frame.answerExpected = answer;
    return frame;
}

std::array<Frame, 4> groupFrames(const Address& address, uint16_t mask, uint8_t opcode)
{
    const Frame group = command(address, Instance{}, opcode);
    return {specialCommand(0x31, uint8_t(mask)), specialCommand(0x32, uint8_t(mask >> 8)), group, group};
}

} // namespace dali_part103_detail

using namespace dali_part103_detail;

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
        valid = value < 32;
        break;
    default:
        unexpectedType(__LINE__);
    }
}

uint8_t Address::toByte() const
{
    switch (type) {
    case BroadcastUnaddressed:
    case BroadcastAddress:
        return uint8_t((value * 2) | 0xE1);
    case ShortAddress:
        return uint8_t(((value & 0x3F) << 1) | 1);
    case GroupAddress:
        return uint8_t(0x80 | ((value & 0x1F) << 1) | 1);
    default:
        unexpectedType(__LINE__);
    }
}

uint8_t Instance::toByte() const
{
    switch (kind) {
    case 0: case 32: case 96: case 128: case 160: case 192:
        return uint8_t(kind | (number & 0x1F));
    default:
        return kind;
    }
}

Frame command(const Address& address, const Instance& instance, uint8_t opcode)
{
    const bool answer = (opcode >= 48 && opcode <= 72) || (opcode >= 128 && opcode <= 146);
    return frame24((uint32_t(address.toByte()) << 16) | (uint32_t(instance.toByte()) << 8) | opcode, answer);
}

Frame specialCommand(uint8_t opcode, uint8_t data)
{
    const bool answer = opcode == 3 || opcode == 9 || opcode == 10 || opcode == 32 || opcode == 0xC5;
    return frame24((0xC1u << 16) | (uint32_t(opcode) << 8) | data, answer);
}

Frame initialise(const Address& address)
{
    switch (address.type) {
    case BroadcastUnaddressed:
        return specialCommand(1, 0x7F);
    case ShortAddress:
        return specialCommand(1, address.value);
    case BroadcastAddress:
        return specialCommand(1, 0xFF);
    default:
        return Frame();
    }
}

std::array<Frame, 3> setShortAddressFrames(const Address& oldAddress, const Address& newAddress)
{
    const Frame set = command(oldAddress, Instance{}, 0x14);
    return {specialCommand(0x30, newAddress.value), set, set};
}

std::array<Frame, 4> addToDeviceGroupsLow(const Address& address, uint16_t mask)
{
    return groupFrames(address, mask, 0x19);
}

std::array<Frame, 4> addToDeviceGroupsHigh(const Address& address, uint16_t mask)
{
    return groupFrames(address, mask, 0x1A);
}

std::array<Frame, 4> removeFromDeviceGroupsLow(const Address& address, uint16_t mask)
{
    return groupFrames(address, mask, 0x1B);
}

std::array<Frame, 4> removeFromDeviceGroupsHigh(const Address& address, uint16_t mask)
{
    return groupFrames(address, mask, 0x1C);
}

std::array<Frame, 5> setEventFilterFrames(const Address& address, const Instance& instance, uint32_t filter)
{
    const Frame set = command(address, instance, 0x68);
    return {specialCommand(0x30, uint8_t(filter)), specialCommand(0x31, uint8_t(filter >> 8)),
            specialCommand(0x32, uint8_t(filter >> 16)), set, set};
}

bool isSendTwice(uint8_t opcode)
{
    return opcode == 0 || opcode == 1 || opcode == 16 || opcode == 17 || (opcode >= 20 && opcode <= 33) ||
           (opcode >= 97 && opcode <= 104);
}

QString instanceTypeName(uint8_t type)
{
    static const struct
    {
        const char* source;
        const char* comment;
    } NAMES[] = {
        QT_TRANSLATE_NOOP3("Dali", "Generic", "Part 103 Instance Type"),
        QT_TRANSLATE_NOOP3("Dali", "Push Button", "Part 103 Instance Type"),
        QT_TRANSLATE_NOOP3("Dali", "Absolute Input Device", "Part 103 Instance Type"),
        QT_TRANSLATE_NOOP3("Dali", "Occupancy Sensor", "Part 103 Instance Type"),
        QT_TRANSLATE_NOOP3("Dali", "Light Sensor", "Part 103 Instance Type"),
        QT_TRANSLATE_NOOP3("Dali", "Colour Sensor", "Part 103 Instance Type"),
        QT_TRANSLATE_NOOP3("Dali", "General Purpose Sensor", "Part 103 Instance Type"),
    };
    if (type == UNKNOWN_INSTANCE_TYPE)
        return QString::fromLatin1(unknownDaliTypeName);
    if (type < std::size(NAMES))
        return QCoreApplication::translate("Dali", NAMES[type].source, NAMES[type].comment);
    return QCoreApplication::translate("Dali", "Other (Part %1)", "Part 103 Instance Type").arg(300 + int(type));
}

} // namespace Dali::Part103
