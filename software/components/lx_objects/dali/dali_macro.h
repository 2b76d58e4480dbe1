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

    // The packed forms of older streams.
    static DaliMacro fromPacked32(uint32_t a);
    static DaliMacro fromPacked64(uint64_t a);
    static DaliMacro fromPacked32And64(uint32_t a, uint64_t b);

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const DaliMacro&) const = default;

    std::array<uint8_t, 13> bytes{};
};
