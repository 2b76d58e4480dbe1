#include "script/script_variant.h"

#include <cmath>
#include <limits>

#include "script/binding/lua_binding.h"

namespace ScriptApi {

namespace script_variant_lua_detail {

// A float times 65536, cut toward zero; values beyond the 16.16 range saturate so that a
// large number never wraps into one of the opposite sign.
int32_t fixedFromNumber(double number)
{
    const double scaled = std::trunc(static_cast<double>(static_cast<float>(number)) * 65536.0);
    if (std::isnan(scaled))
        return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

} // namespace script_variant_lua_detail

Variant Variant::fromLua(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        return integer(lua_toboolean(L, index) ? 1 : 0, UNBOUND);
    case LUA_TNUMBER:
        if (lua_isinteger(L, index))
            return integer(Binding::narrowInteger(lua_tointeger(L, index)), 255);
        return real(script_variant_lua_detail::fixedFromNumber(lua_tonumber(L, index)));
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
