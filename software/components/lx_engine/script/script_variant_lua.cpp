/*
 * Carries values between Lua and Variant: fromLua picks a kind from the Lua type, and the two
 * property setters check their argument before they change the object. The defaulting readers
 * build on toInteger, toReal and toText and turn a failed conversion into the caller's fallback,
 * so a script function needs no error handling of its own.
 */
#include "script/script_variant.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "os/log_message.h"
#include "script/binding/lua_binding.h"
#include "script/script_api/script_libraries.h"

namespace ScriptApi {

int32_t Variant::fixedFromNumber(double number)
{
    const double scaled = std::trunc(static_cast<double>(static_cast<float>(number)) * 65536.0);
    // NaN fails both limit checks below and would reach the integer cast, whose result is then
    // undefined.
    if (std::isnan(scaled))
        return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

Variant Variant::fromLua(lua_State* L, int index)
{
    // Tests the actual type, so the Lua string "12" stays a string although Lua could convert it
    // to a number.
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        return integer(lua_toboolean(L, index) ? 1 : 0, UNBOUND);
    case LUA_TNUMBER:
        // Lua keeps integers and floats apart: 1 becomes an integer of range 255, while 1.0
        // becomes the real 65536.
        if (lua_isinteger(L, index))
            return integer(Binding::narrowInteger(lua_tointeger(L, index)), 255);
        return real(fixedFromNumber(lua_tonumber(L, index)));
    case LUA_TSTRING:
        // The copy ends at the first zero byte, as every text of a Variant does.
        return string(lua_tostring(L, index));
    case LUA_TUSERDATA:
        if (const Variant* other = Binding::toObject<Variant>(L, index))
            return *other;
        Binding::throwTypeError(L, index, "Variant");
    default:
        return Variant();
    }
}

bool Variant::toInteger(int32_t& result, const char** error) const
{
    switch (m_kind) {
    case Integer:
    case Ipv4Address:
        result = m_slot.value;
        return true;
    // -98304, which is -1.5, gives -1; a right shift would give -2.
    case Real:
        // Division truncates toward zero, as the fixed-point value is meant to be read.
        result = m_slot.value / 65536;
        return true;
    case String:
        if (error)
            *error = "Can't convert string to integer";
        return false;
    default:
        if (error)
            *error = "Can't convert unknown type to integer";
        return false;
    }
}

int32_t Variant::integerOr(int32_t fallback) const
{
    int32_t result = 0;
    return toInteger(result) ? result : fallback;
}

} // namespace ScriptApi

namespace ScriptApi {

namespace script_variant_lua_detail {

// Four decimal parts below 256 joined by dots, the first in the most significant byte.
std::optional<uint32_t> parseDottedAddress(const char* text, size_t size)
{
    uint32_t address = 0;
    int parts = 0;
    size_t at = 0;
    while (true) {
        uint32_t part = 0;
        size_t digits = 0;
        while (at < size && text[at] >= '0' && text[at] <= '9') {
            part = part * 10 + uint32_t(text[at] - '0');
            // Checked after each digit, so a long run of digits cannot overflow part. Leading
            // zeros are accepted.
            if (part > 255)
                return std::nullopt;
            ++digits;
            ++at;
        }
        // No digits means an empty part, as in two dots in a row or a dot at the end. A fifth part
        // is refused before it can push the first out of the 32 bits.
        if (digits == 0 || ++parts > 4)
            return std::nullopt;
        // Parts 1, 2, 3 and 4 build up 0x01020304.
        address = (address << 8) | part;
        if (at == size)
            break;
        if (text[at] != '.')
            return std::nullopt;
        ++at;
    }
    if (parts != 4)
        return std::nullopt;
    return address;
}

} // namespace script_variant_lua_detail

void Variant::setRangeFromLua(lua_State* L, int index)
{
    const int32_t newRange = Binding::checkInteger(L, index);
    // The old value is read before setInteger replaces it: a real 2.5 given the range 100 becomes
    // integer 2 of range 100.
    setInteger(integerOr(0), newRange);
}

void Variant::setIpAddressFromLua(lua_State* L, int index)
{
    // Numbers come first because lua_isstring accepts them too, and lua_tolstring would turn the
    // stack value itself into a string.
    if (lua_type(L, index) == LUA_TNUMBER) {
        setAddress(static_cast<uint32_t>(Binding::checkInteger(L, index)));
        return;
    }
    if (!lua_isstring(L, index))
        Binding::throwTypeError(L, index, "string");
    size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    if (const std::optional<uint32_t> address = script_variant_lua_detail::parseDottedAddress(text, size)) {
        setAddress(*address);
        return;
    }
    logMessage(6, 2, "%sCannot set IP address from string %s", scriptLogPrefix, text);
}

bool Variant::boolOr(bool fallback) const
{
    int32_t value = 0;
    // Goes through the integer, so a real of 0.5 is cut to 0 and reads as false.
    return toInteger(value) ? value != 0 : fallback;
}

float Variant::realOr(float fallback) const
{
    int32_t fixed = 0;
    return toReal(fixed) ? static_cast<float>(fixed) / 65536.0f : fallback;
}

int32_t Variant::hundredthsOr(int32_t fallback) const
{
    int32_t fixed = 0;
    if (!toReal(fixed))
        return fallback;
    // Whole 16.16 seconds times 100 stay far inside 32 bits.
    return static_cast<int32_t>(std::trunc(static_cast<float>(fixed) / 65536.0f * 100.0f));
}

std::string Variant::textOr(const std::string& fallback) const
{
    std::string text;
    // A string that holds no text converts to empty text, so it does not yield the fallback.
    return toText(text) ? text : fallback;
}

} // namespace ScriptApi
