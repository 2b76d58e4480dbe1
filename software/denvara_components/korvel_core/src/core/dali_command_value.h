#pragma once

#include <array>
#include <cstdint>

// One DALI command as trigger values and DALI output events carry it: thirteen bytes,
// multi-byte fields little-endian.
//
//   0      DALI interface number (the line the command goes to)
//   1      address: 0x80 + group 0-15, 0x40 + short address 0-63, or a special address
//   2      command kind 0-9 (255 unset)
//   3      scene 0-15 (255 none)
//   4      dimming curve (0 none; otherwise the sender converts the level through it)
//   5-12   payload by kind:
//          0-6  byte 5: the level (kind 0) or the command's parameter (kinds 1-6)
//          7    x (5-6), y (7-8), level (9), further settings (10-12)
//          8    level (5), temperature form (6): form 0 one byte at 7, form 1 a 32-bit
//               value at 7-10
//          9    five channel levels (5-9), level (10)
struct DaliCommandValue
{
    static constexpr int SIZE = 13;
    static constexpr uint8_t UNSET = 255;

    enum Kind : uint8_t
    {
        LevelKind = 0,
        ColourXYKind = 7,
        ColourTemperatureKind = 8,
        ColourChannelsKind = 9,
    };

    enum Offset : int
    {
        InterfaceOffset = 0,
        AddressOffset = 1,
        KindOffset = 2,
        SceneOffset = 3,
        CurveOffset = 4,
        PayloadOffset = 5,
    };

    std::array<uint8_t, SIZE> bytes{};

    uint8_t daliInterface() const { return bytes[InterfaceOffset]; }
    uint8_t address() const { return bytes[AddressOffset]; }
    uint8_t kind() const { return bytes[KindOffset]; }
    uint8_t scene() const { return bytes[SceneOffset]; }
    uint8_t dimmingCurve() const { return bytes[CurveOffset]; }
    // The byte after the first payload byte: the temperature form of kind 8, the high
    // byte of x in kind 7.
    uint8_t secondPayloadByte() const { return bytes[PayloadOffset + 1]; }

    // Interface, address, kind and scene unset, no dimming curve, first payload byte 255;
    // the rest is left as it is.
    void setUnset();

    // The level byte of kinds 0, 7, 8 and 9; 0 for the other kinds, whose first payload
    // byte is a parameter, not a level. setLevel leaves those kinds unchanged.
    uint8_t level() const;
    void setLevel(uint8_t level);

    // The colour point of kind 7. setColourXY changes nothing for other kinds.
    uint16_t colourX() const;
    uint16_t colourY() const;
    void setColourXY(uint16_t x, uint16_t y);

    // Copies the header and only the payload bytes that the source's kind uses, so
    // whatever the destination held in the others survives.
    static void copy(DaliCommandValue& destination, const DaliCommandValue& source);

    friend bool operator==(const DaliCommandValue&, const DaliCommandValue&) = default;
};

static_assert(sizeof(DaliCommandValue) == DaliCommandValue::SIZE);
