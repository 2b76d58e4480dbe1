#pragma once

#include <array>
#include <cstdint>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The DALI command record that DALI triggers, conditions, actions and cue macros store:
// interface, target address code, kind, fade-time code, dimming curve and the kind's
// values in bytes 5-12. Framed with tag 403 by its holder.
struct DaliMacro : Archive::PersistentValue<403, "DaliMacro">
{
    static constexpr uint8_t NONE = 255;
    static constexpr uint8_t KIND_LEVEL = 0;
    static constexpr uint8_t KIND_RECALL_SCENE = 1;
    // Kinds 3 and 4 are the custom commands that count towards the "Tridonic custom DALI
    // commands" feature; kinds 1 to KIND_LAST_PARAMETER keep a parameter where kind 0
    // keeps its level.
    static constexpr uint8_t KIND_CUSTOM_FIRST = 3;
    static constexpr uint8_t KIND_CUSTOM_LAST = 4;
    static constexpr uint8_t KIND_LAST_PARAMETER = 6;
    static constexpr uint8_t KIND_XY = 7;
    static constexpr uint8_t KIND_TEMPERATURE = 8;
    static constexpr uint8_t KIND_CHANNELS = 9;

    // Unset: bytes 0-3 and 5 at 255, byte 4 at 0.
    DaliMacro();

    uint8_t interface() const { return bytes[0]; }
    uint8_t target() const { return bytes[1]; }
    uint8_t kind() const { return bytes[2]; }
    uint8_t fadeTime() const { return bytes[3]; }
    uint8_t dimmingCurve() const { return bytes[4]; }
    uint16_t x() const { return uint16_t(bytes[5] | bytes[6] << 8); }
    uint16_t y() const { return uint16_t(bytes[7] | bytes[8] << 8); }
    void setX(uint16_t value);
    void setY(uint16_t value);
    // Kind 8: byte 6 says how the temperature is held (0 one byte, 1 four bytes).
    static constexpr uint8_t TEMPERATURE_BYTE = 0;
    static constexpr uint8_t TEMPERATURE_U32 = 1;
    uint8_t temperatureSubKind() const { return bytes[6]; }
    uint32_t temperature32() const
    {
        return bytes[7] | bytes[8] << 8 | bytes[9] << 16 | uint32_t(bytes[10]) << 24;
    }
    void setTemperature32(uint32_t kelvin);

    // Where a kind keeps its level: byte 5 for kinds 0-6 and 8, byte 9 for kind 7, byte 10
    // for kind 9; -1 for kinds that have none.
    static int levelOffset(uint8_t kind);

    // Each sets the kind and its values; interface, target, fade time and dimming curve
    // stay as they are.
    void setColourXy(uint16_t xValue, uint16_t yValue, uint8_t level, uint8_t red, uint8_t green, uint8_t blue);
    // Sub-kind 0 keeps the temperature's low byte in byte 7, sub-kind 1 all of it in bytes
    // 7-10; other sub-kinds store only the level and the sub-kind.
    void setColourTemperature(uint8_t level, uint32_t temperature, uint8_t subKind);
    void setRgbwaf(uint8_t red, uint8_t green, uint8_t blue, uint8_t white, uint8_t amber, uint8_t level);

    // The packed forms of older streams.
    static DaliMacro fromPacked32(uint32_t a);
    static DaliMacro fromPacked64(uint64_t a);
    static DaliMacro fromPacked32And64(uint32_t a, uint64_t b);

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const DaliMacro&) const = default;

    std::array<uint8_t, 13> bytes{};
};
