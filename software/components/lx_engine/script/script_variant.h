#pragma once

#include <cstdint>
#include <string>

struct lua_State;

namespace ScriptApi {

// A typed value that triggers capture and hand on to conditions and actions, and that
// scripts read and write: an integer with an optional full-scale range, a real held as a
// signed 16.16 fixed-point number, a string, an IPv4 address, or a value of unknown type.
class Variant
{
public:
    enum Kind : int32_t
    {
        Integer = 0,
        Real = 1,
        String = 2,
        Ipv4Address = 3,
        Unknown = 4,
    };

    static constexpr int32_t UNBOUND = -1;

    Variant() = default;
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    static Variant integer(int32_t value, int32_t range = UNBOUND);
    static Variant real(int32_t fixed16_16);
    static Variant address(uint32_t ipv4);
    // text null: a string value that holds no text at all.
    static Variant string(const char* text, int32_t range = UNBOUND);
    static Variant unknown(int32_t range = UNBOUND);

    // Sets the integer and its full-scale value (UNBOUND for none).
    void setInteger(int32_t value, int32_t range);
    // A real and an address leave the value unbound.
    void setReal(int32_t fixed16_16);
    void setAddress(uint32_t ipv4);
    void setIpAddress(uint32_t ipv4) { setAddress(ipv4); }
    // Copies the text up to its zero byte; the range stays as it was.
    void setString(const char* text);
    // Copies length bytes and a terminating zero (length -1: up to the first zero byte);
    // null bytes make a string that holds no text. The range stays as it was.
    void setString(const char* bytes, int32_t length);

    Kind kind() const { return m_kind; }
    int32_t range() const { return m_range; }
    // The integer, the 16.16 real or the address; 0 for a string or an unknown value.
    int32_t value() const { return m_kind == String || m_kind == Unknown ? 0 : m_slot.value; }
    // Null for a value that is not a string or holds no text.
    const char* text() const { return m_kind == String ? m_slot.text : nullptr; }

    // The value at index of a Lua stack: a boolean as integer 1 or 0 (unbound), a Lua
    // integer as an integer of range 255 (its low 32 bits), another number as a real
    // (saturated to the 16.16 range), a string as a copy up to its first zero byte, a
    // Variant userdata as a copy; nil, tables, functions and threads as a value of unknown
    // type. A userdata of another class throws Binding::ArgumentError ("Variant expected").
    static Variant fromLua(lua_State* L, int index);

    // A Lua number times 65536, cut toward zero; beyond the 16.16 range it saturates, so
    // that a large number never wraps into one of the opposite sign.
    static int32_t fixedFromNumber(double number);

    // The setters of the Lua class's "range" and "ip_address" properties, reading the new
    // value at index. range: an integer; the value becomes an integer (its current integer
    // value, 0 when it has none) of that range. ip_address: a number is the address as it
    // stands; a text of four dotted decimal parts below 256 is parsed; any other text
    // leaves the value as it was and is logged. Bad argument types throw
    // Binding::ArgumentError.
    void setRangeFromLua(lua_State* L, int index);
    void setIpAddressFromLua(lua_State* L, int index);

    // Integers and addresses as stored, reals cut toward zero; false with the reason for
    // strings ("Can't convert string to integer") and unknown values.
    bool toInteger(int32_t& result, const char** error = nullptr) const;
    int32_t integerOr(int32_t fallback) const;

    // The defaulting readers of the script API's function bodies: the conversion's result,
    // or fallback when it fails. boolOr: the integer conversion is not 0. realOr: the real
    // as a float. hundredthsOr: the real, read as seconds, in hundredths of a second cut
    // toward zero. textOr: the text conversion.
    bool boolOr(bool fallback) const;
    float realOr(float fallback) const;
    int32_t hundredthsOr(int32_t fallback) const;
    std::string textOr(const std::string& fallback) const;

    // The value as a 16.16 real: an integer times 65536, a real as it stands, an address's
    // stored 32 bits. The product is taken in 64 bits and held at the 32-bit limits, so
    // integers beyond +-32767 saturate instead of wrapping.
    bool toReal(int32_t& result, const char** error = nullptr) const;
    // The value as a 16.16 fraction of full scale: an integer times 65536 over its range
    // (which must be above 0), a real as it stands. 64-bit arithmetic, held at the 32-bit
    // limits; the division cuts toward zero.
    bool toFraction(int32_t& result, const char** error = nullptr) const;
    // Integers and addresses as stored.
    bool toIpAddress(uint32_t& result, const char** error = nullptr) const;
    // "%d" of an integer, a real with up to three decimals (1.5, 2.0, -0.5), the string
    // itself, an address as four dotted numbers. Returned by value: callers on several
    // threads share no buffer.
    bool toText(std::string& result, const char** error = nullptr) const;

    // Equal kinds and equal ranges, then: the same 32-bit value (a real by its exact bit
    // pattern), the same bytes up to the zero byte, or both of unknown type. A string that
    // holds no text equals only another such string.
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

private:
    void release();
    void copyFrom(const Variant& other);

    Kind m_kind = Unknown;
    union Slot {
        char* text;
        int32_t value;
    } m_slot{nullptr};
    int32_t m_range = UNBOUND;
};

} // namespace ScriptApi
