#pragma once

#include <array>
#include <cstdint>

// The 13-byte DALI output record that carries one DALI command from the playback engine to
// the controller that owns the DALI interface. Multi-byte fields are little-endian.
//
//   0     remote device carrying the DALI interface
//   1     DALI address in bits 0-5, bit 6 set
//   2     kind: 0 arc level, 7 XY colour, 8 colour temperature, 9 RGBWAF colour
//   3     DALI fade-time code (0-15, 255 none)
//   4-12  by kind (see the setters)
namespace DaliOutput {

constexpr int RECORD_SIZE = 13;
using Record = std::array<uint8_t, RECORD_SIZE>;

enum Kind : uint8_t
{
    ArcLevel = 0,
    XyColour = 7,
    ColourTemperature = 8,
    Rgbwaf = 9,
};

// A record whose fields are not set yet: bytes 0-3 0xFF, byte 4 0, byte 5 0xFF.
Record initUnsetTarget();
// Kind 0: byte 4 0, byte 5 the arc level.
void setLevel(Record& record, uint8_t level);
// Kind 7: bytes 5-6 x, 7-8 y, 9 the arc level, 10-12 red, green, blue.
void setXy(Record& record, uint16_t x, uint16_t y, uint8_t level, uint8_t red, uint8_t green, uint8_t blue);
// Kind 8: byte 5 the arc level, byte 6 the format; format 1 carries the kelvin in bytes
// 7-10, format 0 in byte 7 alone.
void setColourTemperature(Record& record, uint8_t level, uint32_t kelvin, uint8_t format = 1);
// Kind 9: bytes 5-10 red, green, blue, white, amber, arc level.
void setRgbwaf(Record& record, uint8_t red, uint8_t green, uint8_t blue, uint8_t white, uint8_t amber, uint8_t level);

// The arc level a record carries (the byte its kind puts it in).
uint8_t levelOf(const Record& record);
void setLevelOf(Record& record, uint8_t level);

} // namespace DaliOutput
