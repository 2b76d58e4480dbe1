/*
 * Converts DALI commands between a fixed array of 13 bytes and their stream forms. Bytes 0 to 4
 * mean the same for every kind, while the kind in byte 2 decides how bytes 5 to 12 are used.
 * Streams below version 255 hold two packed integers that are unpacked bit by bit; later ones hold
 * the common bytes followed by the kind's own values, with fields added or widened at the versions
 * named below. The writer emits the newest of these layouts, so reader and writer must agree on
 * the fields of each kind.
 */
#include "dali/dali_macro.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace DaliMacroStream {
constexpr uint16_t CURRENT_FORM_FROM = 255;
constexpr uint16_t XY_COLOUR_BYTES_FROM = 260;
constexpr uint16_t DIMMING_CURVE_FROM = 534;
constexpr uint16_t WIDE_XY_FROM = 655;
constexpr uint16_t SUB_KIND_FROM = 682;

// Takes count bits starting at bit first. With 0x1B00, first 12 and count 4 the shift leaves 1 and
// the mask 15 keeps it. The result is a byte, so count may be at most 8.
uint8_t bitsOf(uint64_t value, int first, int count)
{
    return uint8_t((value >> first) & ((uint64_t(1) << count) - 1));
}

// Spreads a one-byte coordinate over 16 bits: 0 becomes 127, 128 becomes 32767 and 255 becomes
// 65152, so the result cannot overflow.
uint16_t widened(uint8_t narrow)
{
    return uint16_t(narrow * 255 + 127);
}
} // namespace DaliMacroStream

DaliMacro::DaliMacro()
{
    bytes = {NONE, NONE, NONE, NONE, 0, NONE, 0, 0, 0, 0, 0, 0, 0};
}

void DaliMacro::setX(uint16_t value)
{
    // Low byte first, as x() reads it back: 0x1234 is stored as 0x34, 0x12.
    bytes[5] = uint8_t(value);
    bytes[6] = uint8_t(value >> 8);
}

void DaliMacro::setY(uint16_t value)
{
    bytes[7] = uint8_t(value);
    bytes[8] = uint8_t(value >> 8);
}

void DaliMacro::setTemperature32(uint32_t kelvin)
{
    // Low byte first again: 2700 (0x0A8C) is stored as 0x8C, 0x0A, 0, 0 in bytes 7 to 10.
    for (int i = 0; i < 4; ++i)
        bytes[7 + i] = uint8_t(kelvin >> (8 * i));
}

int DaliMacro::levelOffset(uint8_t kind)
{
    if (kind <= KIND_LAST_PARAMETER || kind == KIND_TEMPERATURE)
        return 5;
    if (kind == KIND_XY)
        return 9;
    if (kind == KIND_CHANNELS)
        return 10;
    return -1;
}

void DaliMacro::setColourXy(uint16_t xValue, uint16_t yValue, uint8_t level, uint8_t red, uint8_t green,
                            uint8_t blue)
{
    bytes[2] = KIND_XY;
    setX(xValue);
    setY(yValue);
    bytes[9] = level;
    bytes[10] = red;
    bytes[11] = green;
    bytes[12] = blue;
}

void DaliMacro::setColourTemperature(uint8_t level, uint32_t temperature, uint8_t subKind)
{
    bytes[2] = KIND_TEMPERATURE;
    bytes[5] = level;
    bytes[6] = subKind;
    // Bytes that the sub-kind does not use keep their former values, and operator== compares all
    // 13 bytes.
    if (subKind == TEMPERATURE_BYTE)
        bytes[7] = uint8_t(temperature);
    else if (subKind == TEMPERATURE_U32)
        setTemperature32(temperature);
}

void DaliMacro::setRgbwaf(uint8_t red, uint8_t green, uint8_t blue, uint8_t white, uint8_t amber, uint8_t level)
{
    bytes[2] = KIND_CHANNELS;
    bytes[5] = red;
    bytes[6] = green;
    bytes[7] = blue;
    bytes[8] = white;
    bytes[9] = amber;
    bytes[10] = level;
}

// Example: 0x80051B02 gives interface 2, kind 3, fade time 1, target 5 and 128 in byte 5. The kind
// has only three bits, so 7 is the highest; kinds 8 and 9 come from the selector that the 64-bit
// forms carry under kind 7.
DaliMacro DaliMacro::fromPacked32(uint32_t a)
{
    using DaliMacroStream::bitsOf;
    DaliMacro macro;
    macro.bytes[0] = bitsOf(a, 0, 8);
    macro.bytes[2] = bitsOf(a, 8, 3);
    // Bit 11 tells whether a fade time is present; when it is clear, the four bits after it are
    // ignored and NONE is stored.
    macro.bytes[3] = bitsOf(a, 11, 1) ? bitsOf(a, 12, 4) : NONE;
    macro.bytes[1] = bitsOf(a, 16, 8);
    macro.bytes[5] = bitsOf(a, 24, 8);
    macro.bytes[4] = 0;
    return macro;
}

DaliMacro DaliMacro::fromPacked64(uint64_t a)
{
    using namespace DaliMacroStream;
    DaliMacro macro = fromPacked32(uint32_t(a));
    // Replaces the value that fromPacked32 took from bits 24 to 31; in this form it sits in bits
    // 32 to 39.
    macro.bytes[5] = bitsOf(a, 32, 8);
    if (macro.kind() != KIND_XY)
        return macro;
    // Under kind 7 the low four bits of that byte select the colour form, and the level starts
    // right after them at bit 36.
    switch (bitsOf(a, 32, 4)) {
    case 0:
        macro.setX(widened(bitsOf(a, 52, 8)));
        macro.setY(widened(bitsOf(a, 44, 8)));
        macro.bytes[9] = bitsOf(a, 36, 8);
        break;
    case 1:
        macro.bytes[2] = KIND_TEMPERATURE;
        macro.bytes[5] = bitsOf(a, 36, 8);
        macro.bytes[7] = bitsOf(a, 44, 8);
        // Sub-kind 0 says that byte 7 alone holds the temperature.
        macro.bytes[6] = 0;
        break;
    default:
        break;
    }
    return macro;
}

DaliMacro DaliMacro::fromPacked32And64(uint32_t a, uint64_t b)
{
    using namespace DaliMacroStream;
    DaliMacro macro = fromPacked32(a);
    macro.bytes[5] = bitsOf(b, 0, 8);
    if (macro.kind() != KIND_XY)
        return macro;
    // Same fields as in fromPacked64 but 32 bits lower, as they have a word of their own, plus
    // selector 2 for the channels.
    switch (bitsOf(b, 0, 4)) {
    case 0:
        macro.setX(widened(bitsOf(b, 20, 8)));
        macro.setY(widened(bitsOf(b, 12, 8)));
        macro.bytes[9] = bitsOf(b, 4, 8);
        break;
    case 1:
        macro.bytes[2] = KIND_TEMPERATURE;
        macro.bytes[5] = bitsOf(b, 4, 8);
        macro.bytes[7] = bitsOf(b, 12, 8);
        macro.bytes[6] = 0;
        break;
    case 2: {
        macro.bytes[2] = KIND_CHANNELS;
        // The channels are packed in reverse: byte 5 (red) comes from the highest bits and byte 10
        // (level) from bits 4 to 11.
        const int firstBits[] = {44, 36, 28, 20, 12, 4};
        for (int i = 0; i < 6; ++i)
            macro.bytes[5 + i] = bitsOf(b, firstBits[i], 8);
        break;
    }
    default:
        break;
    }
    return macro;
}

void DaliMacro::read(InStream& in)
{
    using namespace DaliMacroStream;
    const uint16_t version = in.version();
    if (version < CURRENT_FORM_FROM) {
        quint32 a = 0;
        quint64 b = 0;
        in >> a >> b;
        *this = fromPacked32And64(a, b);
        return;
    }
    *this = DaliMacro();
    // The record has just been reset, so whatever an older stream lacks keeps its default. The
    // stream puts the target after kind and fade time, unlike the array, where it is byte 1.
    quint8 interfaceByte = 0, kindByte = 0, fade = 0, targetByte = 0, curve = 0;
    in >> interfaceByte >> kindByte >> fade >> targetByte;
    if (version >= DIMMING_CURVE_FROM)
        in >> curve;
    bytes[0] = interfaceByte;
    bytes[2] = kindByte;
    bytes[3] = fade;
    bytes[1] = targetByte;
    bytes[4] = curve;
    switch (kindByte) {
    case KIND_XY: {
        if (version >= WIDE_XY_FROM) {
            quint16 xValue = 0, yValue = 0;
            in >> xValue >> yValue;
            setX(xValue);
            setY(yValue);
        } else {
            quint8 xValue = 0, yValue = 0;
            in >> xValue >> yValue;
            setX(widened(xValue));
            setY(widened(yValue));
        }
        in >> bytes[9];
        // Before version 260 there are no red, green and blue bytes, and they stay 0.
        if (version >= XY_COLOUR_BYTES_FROM)
            in >> bytes[10] >> bytes[11] >> bytes[12];
        break;
    }
    case KIND_TEMPERATURE: {
        quint8 subKind = 0;
        in >> bytes[5];
        // Without a sub-kind in the stream, 0 stands, which makes the next step read a one-byte
        // temperature.
        if (version >= SUB_KIND_FROM)
            in >> subKind;
        bytes[6] = subKind;
        if (subKind == TEMPERATURE_BYTE) {
            in >> bytes[7];
        } else if (subKind == TEMPERATURE_U32) {
            quint32 temperature = 0;
            in >> temperature;
            setTemperature32(temperature);
        }
        break;
    }
    case KIND_CHANNELS:
        for (int i = 5; i <= 10; ++i)
            in >> bytes[i];
        break;
    default:
        // Kinds above 9, such as the unset 255, have no values; nothing more is read, just as
        // write() adds nothing for them.
        if (kindByte <= KIND_LAST_PARAMETER)
            in >> bytes[5];
        break;
    }
}

void DaliMacro::write(OutStream& out) const
{
    // The same order as in read(), with the dimming curve always present. A level command takes 6
    // bytes in all, a kind 7 command 13.
    out << quint8(bytes[0]) << quint8(bytes[2]) << quint8(bytes[3]) << quint8(bytes[1]) << quint8(bytes[4]);
    switch (kind()) {
    case KIND_XY:
        out << quint16(x()) << quint16(y()) << quint8(bytes[9]) << quint8(bytes[10]) << quint8(bytes[11])
            << quint8(bytes[12]);
        break;
    case KIND_TEMPERATURE:
        out << quint8(bytes[5]) << quint8(bytes[6]);
        if (temperatureSubKind() == TEMPERATURE_BYTE)
            out << quint8(bytes[7]);
        else if (temperatureSubKind() == TEMPERATURE_U32)
            out << quint32(temperature32());
        break;
    case KIND_CHANNELS:
        for (int i = 5; i <= 10; ++i)
            out << quint8(bytes[i]);
        break;
    default:
        if (kind() <= KIND_LAST_PARAMETER)
            out << quint8(bytes[5]);
        break;
    }
}
