#pragma once

#include <compare>
#include <cstdint>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The key of a remote device: its one-letter type code (the ASCII letter, 'e' is 101) and
// the number set on the unit. In memory one 16-bit word, the type code in the low byte.
class RDKey : public Archive::PersistentValue<162, "RDKey">
{
public:
    static constexpr uint8_t NO_TYPE = 255;

    constexpr RDKey() = default;
    constexpr explicit RDKey(uint16_t word) : m_word(word) {}
    constexpr RDKey(uint8_t typeCode, uint8_t number) : m_word(uint16_t(typeCode | number << 8)) {}

    constexpr uint16_t value() const { return m_word; }
    constexpr uint8_t typeCode() const { return uint8_t(m_word & 0xFF); }
    constexpr uint8_t number() const { return uint8_t(m_word >> 8); }
    void setTypeCode(uint8_t typeCode) { m_word = uint16_t((m_word & 0xFF00) | typeCode); }
    void setNumber(uint8_t number) { m_word = uint16_t((m_word & 0x00FF) | number << 8); }

    // Type code and number; the caller frames them by the type number. Old streams wrap
    // the type code, after a byte of their own, in a frame of type 730.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const RDKey&) const = default;
    auto operator<=>(const RDKey&) const = default;

private:
    uint16_t m_word = NO_TYPE;
};

static_assert(sizeof(RDKey) == 2);
