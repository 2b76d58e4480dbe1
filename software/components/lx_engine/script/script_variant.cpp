/*
 * Keeps a value with its kind and range, owns the characters when the value is a string, and
 * converts it to reals, fractions, addresses and text. One slot serves as text pointer or 32-bit
 * number, and m_kind alone tells which is live, so the two must change together. The setters call
 * release() to free old text before they write a new kind. The conversions leave the object alone
 * and return false on failure, with a reason if the caller asked for one.
 */
#include "script/script_variant.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

namespace ScriptApi {

namespace {

// The caller owns the result and must free it with delete[]. Null stays null, which keeps a string
// without text distinct from an empty one.
char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

} // namespace

Variant::Variant(const Variant& other)
{
    copyFrom(other);
}

Variant::Variant(Variant&& other) noexcept : m_kind(other.m_kind), m_slot(other.m_slot), m_range(other.m_range)
{
    // Both objects point at the same characters here, so the source gives up its pointer;
    // otherwise its destructor would free them again. It remains a String that holds no text.
    if (other.m_kind == String)
        other.m_slot.text = nullptr;
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        release();
        copyFrom(other);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        release();
        m_kind = other.m_kind;
        m_slot = other.m_slot;
        m_range = other.m_range;
        if (other.m_kind == String)
            other.m_slot.text = nullptr;
    }
    return *this;
}

Variant::~Variant()
{
    release();
}

// Frees by the current kind, so it must run before m_kind changes: set to Integer first, the text
// would leak; set to String first, a number would be deleted as a pointer.
void Variant::release()
{
    if (m_kind == String)
        delete[] m_slot.text;
    m_slot.text = nullptr;
}

void Variant::copyFrom(const Variant& other)
{
    m_kind = other.m_kind;
    m_range = other.m_range;
    if (other.m_kind == String)
        m_slot.text = copyText(other.m_slot.text);
    else
        m_slot = other.m_slot;
}

Variant Variant::integer(int32_t value, int32_t range)
{
    Variant v;
    v.setInteger(value, range);
    return v;
}

Variant Variant::real(int32_t fixed16_16)
{
    Variant v;
    v.setReal(fixed16_16);
    return v;
}

Variant Variant::address(uint32_t ipv4)
{
    Variant v;
    v.setAddress(ipv4);
    return v;
}

Variant Variant::string(const char* text, int32_t range)
{
    Variant v;
    v.m_range = range;
    v.setString(text);
    return v;
}

Variant Variant::unknown(int32_t range)
{
    Variant v;
    v.m_range = range;
    return v;
}

void Variant::setInteger(int32_t value, int32_t range)
{
    release();
    m_kind = Integer;
    m_slot.value = value;
    m_range = range;
}

void Variant::setReal(int32_t fixed16_16)
{
    release();
    m_kind = Real;
    m_slot.value = fixed16_16;
    m_range = UNBOUND;
}

void Variant::setAddress(uint32_t ipv4)
{
    release();
    m_kind = Ipv4Address;
    m_slot.value = static_cast<int32_t>(ipv4);
    m_range = UNBOUND;
}

void Variant::setString(const char* text)
{
    // Copied before release() because text may point into this object's own buffer. If the
    // allocation throws, the old value is still whole.
    char* copy = copyText(text);
    release();
    m_kind = String;
    m_slot.text = copy;
}

void Variant::setString(const char* bytes, int32_t length)
{
    if (!bytes || length < 0) {
        setString(bytes);
        return;
    }
    // Zero bytes within length are copied too, but toText and operator== read only up to the first
    // one.
    char* copy = new char[size_t(length) + 1];
    std::memcpy(copy, bytes, size_t(length));
    copy[length] = 0;
    release();
    m_kind = String;
    m_slot.text = copy;
}

namespace {

int32_t saturatedFixed(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool failConversion(const char** error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

std::string realText(int32_t value)
{
    // Widened first, because the lowest int32_t has no positive counterpart in 32 bits.
    const int64_t wide = value;
    const int64_t magnitude = wide < 0 ? -wide : wide;
    const int64_t whole = magnitude >> 16;
    int64_t thousandths = ((magnitude & 0xFFFF) * 1000) / 65536;
    int digits = 3;
    // Trailing zeros go but one digit stays: 98304 is 1.5, whose 500 thousandths shrink to 5.
    while (digits > 1 && thousandths % 10 == 0) {
        thousandths /= 10;
        --digits;
    }
    std::string text = wide < 0 ? "-" : "";
    text += std::to_string(whole);
    text += '.';
    // 69632 is 1.0625: its 62 thousandths need a zero in front to fill three digits, giving 1.062
    // and not 1.62.
    const std::string fraction = std::to_string(thousandths);
    // thousandths < 10^digits: the fraction is padded to its digits.
    text.append(static_cast<size_t>(digits) - std::min(fraction.size(), static_cast<size_t>(digits)), '0');
    text += fraction;
    return text;
}

} // namespace

bool Variant::toReal(int32_t& result, const char** error) const
{
    switch (m_kind) {
    case Integer:
        result = saturatedFixed(int64_t(m_slot.value) * 65536);
        return true;
    case Real:
    case Ipv4Address:
        result = m_slot.value;
        return true;
    case String:
        return failConversion(error, "Can't convert string to real");
    default:
        return failConversion(error, "Can't convert unknown type to real");
    }
}

bool Variant::toFraction(int32_t& result, const char** error) const
{
    switch (m_kind) {
    case Integer:
        // Keeps a zero range and UNBOUND, which is -1, away from the division below.
        if (m_range <= 0)
            return failConversion(error, "Can't convert unbound integer to fraction");
        // 127 of 255 gives 8323072 / 255 = 32639, just under one half; 255 of 255 gives 65536,
        // exactly 1.0. A value above its range gives more than 1.0.
        result = saturatedFixed(int64_t(m_slot.value) * 65536 / m_range);
        return true;
    case Real:
        result = m_slot.value;
        return true;
    case String:
        return failConversion(error, "Can't convert string to fraction");
    case Ipv4Address:
        return failConversion(error, "Can't convert ip address to fraction");
    default:
        return failConversion(error, "Can't convert unknown type to fraction");
    }
}

bool Variant::toIpAddress(uint32_t& result, const char** error) const
{
    switch (m_kind) {
    case Integer:
    case Ipv4Address:
        result = static_cast<uint32_t>(m_slot.value);
        return true;
    case Real:
        return failConversion(error, "Can't convert real to ip address");
    case String:
        return failConversion(error, "Can't convert string to ip address");
    default:
        return failConversion(error, "Can't convert unknown type to ip address");
    }
}

bool Variant::toText(std::string& result, const char** error) const
{
    switch (m_kind) {
    case Integer:
        result = std::to_string(m_slot.value);
        return true;
    case Real:
        result = realText(m_slot.value);
        return true;
    case String:
        result = m_slot.text ? m_slot.text : "";
        return true;
    case Ipv4Address: {
        // Unsigned, so that an address whose first part is 128 or more shifts in zeros and not
        // copies of the sign bit.
        const auto a = static_cast<uint32_t>(m_slot.value);
        result = std::to_string(a >> 24) + '.' + std::to_string((a >> 16) & 0xFF) + '.' +
                 std::to_string((a >> 8) & 0xFF) + '.' + std::to_string(a & 0xFF);
        return true;
    }
    default:
        return failConversion(error, "Can't convert unknown type to string");
    }
}

bool Variant::operator==(const Variant& other) const
{
    // The range counts for strings too: two with the same text differ if their ranges do.
    if (m_kind != other.m_kind || m_range != other.m_range)
        return false;
    switch (m_kind) {
    case Integer:
    case Real:
    case Ipv4Address:
        return m_slot.value == other.m_slot.value;
    case String:
        if (!m_slot.text || !other.m_slot.text)
            return !m_slot.text && !other.m_slot.text;
        return std::strcmp(m_slot.text, other.m_slot.text) == 0;
    case Unknown:
        return true;
    }
    return false;
}

} // namespace ScriptApi
