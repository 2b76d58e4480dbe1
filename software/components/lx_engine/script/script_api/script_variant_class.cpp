#include "script/script_api/script_variant_class.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "io/lua_controller.h"
#include "io/trigger_event.h"
#include "os/log_message.h"
#include "script/binding/lua_binding.h"
#include "script/script_api/script_libraries.h"
#include "script/script_api/script_messages.h"

namespace ScriptApi::script_variant_class_detail {

void logConversionFailure(const char* error)
{
    logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%s%s", scriptLogPrefix, error);
}

bool isInteger(Variant& value)
{
    return value.kind() == Variant::Integer;
}
bool isReal(Variant& value)
{
    return value.kind() == Variant::Real;
}
bool isString(Variant& value)
{
    return value.kind() == Variant::String;
}
bool isIpAddress(Variant& value)
{
    return value.kind() == Variant::Ipv4Address;
}

// A conversion's result, or 0 with the reason logged.
template <class T>
T convertedOrZero(const Variant& value, bool (Variant::*convert)(T&, const char**) const)
{
    T result = 0;
    const char* error = nullptr;
    if ((value.*convert)(result, &error))
        return result;
    logConversionFailure(error);
    return 0;
}

int32_t integerOf(Variant& value)
{
    return convertedOrZero(value, &Variant::toInteger);
}

void setIntegerOf(Variant& value, int32_t integer)
{
    value.setInteger(integer, value.range());
}

double realOf(Variant& value)
{
    return convertedOrZero(value, &Variant::toReal) / 65536.0;
}

void setRealOf(Variant& value, double number)
{
    value.setReal(Variant::fixedFromNumber(number));
}

std::optional<std::string> stringOf(Variant& value)
{
    // Set from nil: a string that holds no text, read back as nil.
    if (value.kind() == Variant::String && !value.text())
        return std::nullopt;
    std::string text;
    const char* error = nullptr;
    if (value.toText(text, &error))
        return text;
    logConversionFailure(error);
    return std::nullopt;
}

void setStringOf(Variant& value, const char* text)
{
    value.setString(text);
}

uint32_t ipAddressOf(Variant& value)
{
    return convertedOrZero(value, &Variant::toIpAddress);
}

double fractionOf(Variant& value)
{
    return convertedOrZero(value, &Variant::toFraction) / 65536.0;
}

int32_t rangeOf(Variant& value)
{
    return value.range();
}

int setRange(lua_State* L)
{
    return Binding::guardedCall(L, [&] {
        Binding::checkObject<Variant>(L, 1).setRangeFromLua(L, 2);
        return 0;
    });
}

int setIpAddress(lua_State* L)
{
    return Binding::guardedCall(L, [&] {
        Binding::checkObject<Variant>(L, 1).setIpAddressFromLua(L, 2);
        return 0;
    });
}

std::optional<std::string> textOf(Variant& value)
{
    std::string text;
    if (!value.toText(text))
        return std::nullopt;  // tostring then raises its own error
    return text;
}

// Variant(value [, range]); argument 1 is the class table.
int construct(lua_State* L)
{
    return Binding::guardedCall(L, [&] {
        Variant value;
        switch (lua_type(L, 2)) {
        case LUA_TNUMBER:
            if (lua_type(L, 3) == LUA_TNUMBER) {
                const int32_t integer = Binding::checkInteger(L, 2);
                value.setInteger(integer, Binding::checkInteger(L, 3));
            } else {
                value.setReal(Variant::fixedFromNumber(lua_tonumber(L, 2)));
            }
            break;
        case LUA_TSTRING:
            value.setString(lua_tostring(L, 2));
            break;
        default:
            break;
        }
        return Binding::detail::pushResultProtected(L, value);
    });
}

enum class Operation
{
    Add,
    Subtract,
    Multiply,
    Divide,
};

// Floats, as the controllers compute them.
float realResult(Operation operation, float a, float b)
{
    switch (operation) {
    case Operation::Add:
        return std::trunc(a + b);
    case Operation::Subtract:
        return std::trunc(a - b);
    case Operation::Multiply:
        return a * b;
    case Operation::Divide:
        return a / b;
    }
    return 0.0f;
}

// 64-bit results that the push narrows to 32 bits, so that they wrap as the controllers'
// integers do (-2147483648 / -1 included).
int64_t integerResult(Operation operation, const Variant& left, const Variant& right)
{
    int32_t a = 0;
    int32_t b = 0;
    const bool haveA = left.toInteger(a);
    const bool haveB = right.toInteger(b);
    switch (operation) {
    case Operation::Add:
        return int64_t(haveA ? a : 0) + (haveB ? b : 0);
    case Operation::Subtract:
        return int64_t(haveA ? a : 0) - (haveB ? b : 0);
    case Operation::Multiply:
        return haveA && haveB ? int64_t(a) * b : 0;
    case Operation::Divide:
        // Nothing defines a quotient here; the script learns of it rather than getting a
        // made-up number (and the process is spared the trap of a division by zero).
        if (!haveB || b == 0)
            throw Binding::ScriptError(std::string(scriptLogPrefix) + "Variant division by zero");
        return haveA ? int64_t(a) / b : 0;
    }
    return 0;
}

template <Operation operation>
int arithmetic(lua_State* L)
{
    return Binding::guardedCall(L, [&] {
        const Variant left = Variant::fromLua(L, 1);
        const Variant right = Variant::fromLua(L, 2);
        if (left.kind() == Variant::Real || right.kind() == Variant::Real)
            Binding::pushNumber(L, realResult(operation, left.realOr(0.0f), right.realOr(0.0f)));
        else
            Binding::pushInteger(L, integerResult(operation, left, right));
        return 1;
    });
}

} // namespace ScriptApi::script_variant_class_detail

namespace ScriptApi {

int variantAdd(lua_State* L)
{
    return script_variant_class_detail::arithmetic<script_variant_class_detail::Operation::Add>(L);
}

int variantSubtract(lua_State* L)
{
    return script_variant_class_detail::arithmetic<script_variant_class_detail::Operation::Subtract>(L);
}

int variantMultiply(lua_State* L)
{
    return script_variant_class_detail::arithmetic<script_variant_class_detail::Operation::Multiply>(L);
}

int variantDivide(lua_State* L)
{
    return script_variant_class_detail::arithmetic<script_variant_class_detail::Operation::Divide>(L);
}

int variantConcatenate(lua_State* L)
{
    return Binding::guardedCall(L, [&] {
        const std::string text = Variant::fromLua(L, 1).textOr({}) + Variant::fromLua(L, 2).textOr({});
        return Binding::detail::pushResultProtected(L, text);
    });
}

void registerVariantClass(Binding::Namespace& target)
{
    namespace d = script_variant_class_detail;
    lua_State* L = target.state();
    Binding::ClassBuilder<Variant> variant(target, "Variant");
    variant.addMethod("is_integer", &d::isInteger)
        .addMethod("is_real", &d::isReal)
        .addMethod("is_string", &d::isString)
        .addMethod("is_ip_address", &d::isIpAddress)
        .addProperty("integer", &d::integerOf, &d::setIntegerOf)
        .addProperty("real", &d::realOf, &d::setRealOf)
        .addProperty("string", &d::stringOf, &d::setStringOf)
        .addProperty("ip_address", &d::ipAddressOf)
        .addProperty("range", &d::rangeOf)
        .addProperty("fraction", &d::fractionOf);
    lua_pushcfunction(L, &d::setIpAddress);
    variant.addSetterRaw("ip_address");
    lua_pushcfunction(L, &d::setRange);
    variant.addSetterRaw("range");

    variant.addClassMetamethod("__call", &d::construct);
    const std::pair<const char*, lua_CFunction> metamethods[] = {
        {"__add", &variantAdd},         {"__sub", &variantSubtract},        {"__mul", &variantMultiply},
        {"__div", &variantDivide},      {"__concat", &variantConcatenate},
    };
    for (const auto& [name, function] : metamethods) {
        lua_pushcfunction(L, function);
        variant.addMetamethodRaw(name);
    }
    Binding::pushMember(L, &d::textOf);
    variant.addMetamethodRaw("__tostring");
}

std::optional<Variant> getTriggerVariable(Variant index)
{
    if (index.kind() != Variant::Integer) {
        logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sInvalid data requested from variable.",
                   scriptLogPrefix);
        return std::nullopt;
    }
    // Trigger scripts run inside an event; outside one there is no variable to give.
    const TriggerEvent* event = LuaController::instance().servedEvent();
    const int32_t number = index.value();
    if (event && number >= 1 && size_t(number) <= event->variables.size())
        return event->variables[size_t(number) - 1];
    logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sOut of range variable index [%d].", scriptLogPrefix,
               number);
    return std::nullopt;
}

} // namespace ScriptApi
