#include "core/dali_command_value.h"

#include <algorithm>

namespace DaliCommandDetail {

// Where each kind keeps its level byte; -1 for kinds without one.
int levelOffset(uint8_t kind)
{
    switch (kind) {
    case DaliCommandValue::LevelKind:
    case DaliCommandValue::ColourTemperatureKind:
        return DaliCommandValue::PayloadOffset;
    case DaliCommandValue::ColourXYKind:
        return DaliCommandValue::PayloadOffset + 4;
    case DaliCommandValue::ColourChannelsKind:
        return DaliCommandValue::PayloadOffset + 5;
    default:
        return -1;
    }
}

uint16_t readWord(const DaliCommandValue& value, int offset)
{
    return uint16_t(value.bytes[size_t(offset)] | value.bytes[size_t(offset) + 1] << 8);
}

void writeWord(DaliCommandValue& value, int offset, uint16_t word)
{
    value.bytes[size_t(offset)] = uint8_t(word & 0xFF);
    value.bytes[size_t(offset) + 1] = uint8_t(word >> 8);
}

// How many payload bytes, from the first, the source's kind uses.
int payloadLength(const DaliCommandValue& source)
{
    switch (source.kind()) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6:
        return 1;
    case DaliCommandValue::ColourXYKind:
        return 8;
    case DaliCommandValue::ColourTemperatureKind:
        // Level, form, then a one-byte or a 32-bit temperature.
        return source.secondPayloadByte() == 1 ? 6 : 3;
    case DaliCommandValue::ColourChannelsKind:
        return 6;
    default:
        return 0;
    }
}

} // namespace DaliCommandDetail

void DaliCommandValue::setUnset()
{
    std::fill_n(bytes.begin(), 4, UNSET);
    bytes[CurveOffset] = 0;
    bytes[PayloadOffset] = UNSET;
}

uint8_t DaliCommandValue::level() const
{
    const int offset = DaliCommandDetail::levelOffset(kind());
    return offset < 0 ? 0 : bytes[size_t(offset)];
}

void DaliCommandValue::setLevel(uint8_t level)
{
    const int offset = DaliCommandDetail::levelOffset(kind());
    if (offset >= 0)
        bytes[size_t(offset)] = level;
}

uint16_t DaliCommandValue::colourX() const
{
    return DaliCommandDetail::readWord(*this, PayloadOffset);
}

uint16_t DaliCommandValue::colourY() const
{
    return DaliCommandDetail::readWord(*this, PayloadOffset + 2);
}

void DaliCommandValue::setColourXY(uint16_t x, uint16_t y)
{
    if (kind() != ColourXYKind)
        return;
    DaliCommandDetail::writeWord(*this, PayloadOffset, x);
    DaliCommandDetail::writeWord(*this, PayloadOffset + 2, y);
}

void DaliCommandValue::copy(DaliCommandValue& destination, const DaliCommandValue& source)
{
    const int length = PayloadOffset + DaliCommandDetail::payloadLength(source);
    std::copy_n(source.bytes.begin(), length, destination.bytes.begin());
}
