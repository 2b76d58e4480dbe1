#pragma once

#include <cstdint>

#include <QtCore/QList>

class QString;

// A range of 16-bit numbers packed in 32 bits: the upper bound in the high half, the
// lower bound in the low half. A single number n is n in both halves.
inline constexpr uint32_t packNumberRange(uint16_t lower, uint16_t upper)
{
    return uint32_t(upper) << 16 | lower;
}
inline constexpr uint16_t numberRangeLower(uint32_t range) { return uint16_t(range & 0xFFFF); }
inline constexpr uint16_t numberRangeUpper(uint32_t range) { return uint16_t(range >> 16); }

// Reads a list such as "1,3,5-8" into packed ranges, in the order of the text. Empty
// items are skipped; a range may be written either way round ("8-5" is 5-8). Every
// number must be a decimal from 0 to 65535. The first item that is not a number or a
// range of two numbers ends the parse: the result then holds the ranges before it and
// *ok (when given) is false. The result never has more entries than the text has items.
QList<uint32_t> parseNumberList(const QString& text, bool* ok = nullptr);
