#include "io_modules/iom_lua_table_helpers.h"

#include <QtCore/QCoreApplication>

#include <lua.hpp>

#include "io_modules/iom_resource_keys.h"
#include "io_modules/iom_variable.h"
#include "os/failed_check.h"
#include "os/log_message.h"

namespace IoMLuaUtils {

namespace iom_lua_table_helpers_detail {

constexpr unsigned TABLES_LOG = 5;

using namespace ScriptApi::Binding;

void logText(const QString& text)
{
    logMessage(TABLES_LOG, 2, "%s", text.toUtf8().constData());
}

void pushUtf8(lua_State* L, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    lua_pushlstring(L, bytes.constData(), size_t(bytes.size()));
}

// Pushes the Lua form of a value; nil for what has none.
void pushValue(lua_State* L, const QVariant& value)
{
    const int type = value.metaType().id();
    switch (type) {
    case QMetaType::UnknownType:  // an absent property
        lua_pushnil(L);
        return;
    case QMetaType::Bool:
        lua_pushboolean(L, value.toBool());
        return;
    case QMetaType::Int:
        lua_pushinteger(L, value.toInt());
        return;
    case QMetaType::Double:
        pushNumber(L, value.toDouble());
        return;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        lua_createtable(L, int(list.size()), 0);
        for (qsizetype i = 0; i < list.size(); ++i) {
            pushValue(L, list[i]);
            lua_rawseti(L, -2, lua_Integer(i + 1));
        }
        return;
    }
    case QMetaType::QString:
        pushUtf8(L, value.toString());
        return;
    default:
        break;
    }
    if (type == qMetaTypeId<SerialResource>())
        pushObject(L, value.value<SerialResource>());
    else if (type == qMetaTypeId<DigitalInputResource>())
        pushObject(L, value.value<DigitalInputResource>());
    else if (type == qMetaTypeId<DigitalOutputResource>())
        pushObject(L, value.value<DigitalOutputResource>());
    else if (type == qMetaTypeId<AnalogInputResource>())
        pushObject(L, value.value<AnalogInputResource>());
    else {
        reportError("qVariantToLuaValue() for type id " + std::to_string(type), __LINE__, __FILE__);
        lua_pushnil(L);
    }
}

LuaRef takeTop(lua_State* L)
{
    LuaRef ref(L, -1);
    lua_pop(L, 1);
    return ref;
}

bool isPlaceholder(const QVariant& value, IoMVariable& variable)
{
    if (value.metaType() != QMetaType::fromType<IoMVariable>())
        return false;
    variable = value.value<IoMVariable>();
    return true;
}

QString addressText(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4").arg(address >> 24).arg((address >> 16) & 0xFF).arg((address >> 8) & 0xFF).arg(address & 0xFF);
}

// Pushes the captured value converted to the placeholder's type; false on a mismatch
// (nothing pushed).
bool pushResolved(lua_State* L, const ScriptApi::Variant& variable, int32_t typeCode)
{
    using Kind = ScriptApi::Variant::Kind;
    const Kind kind = variable.kind();
    switch (typeCode) {
    case IoMVariable::INTEGER:
        if (kind == Kind::Integer) {
            lua_pushinteger(L, variable.value());
            return true;
        }
        if (kind == Kind::String) {
            bool parsed = false;
            const int number = QString::fromUtf8(variable.text() ? variable.text() : "").toInt(&parsed, 10);
            if (parsed)
                lua_pushinteger(L, number);
            return parsed;
        }
        return false;
    case IoMVariable::NUMBER:
        if (kind == Kind::Integer) {
            lua_pushinteger(L, variable.value());
            return true;
        }
        if (kind == Kind::Real) {
            pushNumber(L, double(variable.value()) / 65536.0);
            return true;
        }
        if (kind == Kind::String) {
            bool parsed = false;
            const double number = QString::fromUtf8(variable.text() ? variable.text() : "").toDouble(&parsed);
            if (parsed)
                pushNumber(L, number);
            return parsed;
        }
        return false;
    case IoMVariable::IP_ADDRESS:
        if (kind != Kind::Ipv4Address)
            return false;
        pushUtf8(L, addressText(uint32_t(variable.value())));
        return true;
    case IoMVariable::TEXT: {
        if (kind == Kind::Unknown)
            return false;
        std::string text;
        if (!variable.toText(text))
            return false;
        lua_pushstring(L, text.c_str());
        return true;
    }
    case IoMVariable::BOOLEAN:
        if (kind != Kind::Integer)
            return false;
        lua_pushboolean(L, variable.value() != 0);
        return true;
    default:
        return false;
    }
}

int refuseAssignment(lua_State* L)
{
    return luaL_error(L, "Attempt to modify read only table \"%s\"", lua_tostring(L, lua_upvalueindex(1)));
}

int rawLengthOfSource(lua_State* L)
{
    lua_getmetatable(L, 1);
    lua_getfield(L, -1, "__index");
    lua_pushinteger(L, lua_Integer(lua_rawlen(L, -1)));
    return 1;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("IoMLuaUtils", text);
}

QVariantMap propertyMapAt(lua_State* L, int index, uint8_t allowed, const QString& name, bool quiet)
{
    QVariantMap map;
    index = lua_absindex(L, index);
    if (lua_type(L, index) != LUA_TTABLE) {
        logText(name + QStringLiteral("A property table is expected but the value passed in is not a table."));
        return map;
    }
    const auto refuse = [&](const QString& key, const char* word) {
        logText(name + QStringLiteral("Unsupported value set for key %1 in property table. %2 values are not permitted in this case.")
                           .arg(key, tr(word)));
    };
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) != LUA_TSTRING) {
            logText(name + QStringLiteral("Only string keys are allowed in a property table."));
            lua_pop(L, 1);
            continue;
        }
        const QString key = QString::fromUtf8(lua_tostring(L, -2));
        switch (lua_type(L, -1)) {
        case LUA_TBOOLEAN:
            if (allowed & BOOLEAN_VALUES)
                map[key] = bool(lua_toboolean(L, -1));
            else
                refuse(key, "Boolean");
            break;
        case LUA_TNUMBER:
        case LUA_TSTRING:
            if (lua_isnumber(L, -1)) {
                if (allowed & NUMBER_VALUES)
                    map[key] = double(lua_tonumber(L, -1));
                else
                    refuse(key, "Number");
            } else if (allowed & STRING_VALUES) {
                map[key] = QString::fromUtf8(lua_tostring(L, -1));
            } else {
                refuse(key, "String");
            }
            break;
        case LUA_TTABLE:
            if (allowed & TABLE_VALUES)
                map[key] = QVariant::fromValue(propertyMapAt(L, -1, allowed, name, quiet));
            else
                refuse(key, "Table");
            break;
        default:
            if (!quiet)
                logText(name + QStringLiteral("Invalid value set for key %1 in property table. Each value must be of type "
                                              "boolean, number, string, table or nil.")
                                   .arg(key));
            break;
        }
        lua_pop(L, 1);
    }
    return map;
}

} // namespace iom_lua_table_helpers_detail

using namespace iom_lua_table_helpers_detail;

LuaRef qVariantToLuaValue(lua_State* L, const QVariant& value)
{
    pushValue(L, value);
    return takeTop(L);
}

void setTableValue(lua_State* L, const LuaRef& table, const QString& key, const QVariant& value)
{
    table.push(L);
    pushUtf8(L, key);
    pushValue(L, value);
    lua_settable(L, -3);
    lua_pop(L, 1);
}

LuaRef propertyTable(lua_State* L, const QVariantMap& properties)
{
    lua_newtable(L);
    LuaRef table = takeTop(L);
    for (auto entry = properties.cbegin(); entry != properties.cend(); ++entry)
        setTableValue(L, table, entry.key(), entry.value());
    return table;
}

LuaRef resolvedPropertyTable(lua_State* L, const QVariantMap& properties, const Variables& variables,
                             const QString& name, bool& ok)
{
    ok = true;
    lua_newtable(L);
    for (auto entry = properties.cbegin(); entry != properties.cend(); ++entry) {
        IoMVariable placeholder;
        if (!isPlaceholder(entry.value(), placeholder)) {
            pushUtf8(L, entry.key());
            pushValue(L, entry.value());
            lua_settable(L, -3);
            continue;
        }
        if (placeholder.variableNumber >= variables.size()) {
            ok = false;
            logMessage(TABLES_LOG, 2, "%s: Variable assigned to %s out of range.", name.toUtf8().constData(),
                       entry.key().toUtf8().constData());
            continue;
        }
        pushUtf8(L, entry.key());
        if (!pushResolved(L, variables[placeholder.variableNumber], placeholder.typeCode)) {
            lua_pop(L, 1);
            ok = false;
            logMessage(TABLES_LOG, 2, "%s: Type mismatch in variable assigned to %s.", name.toUtf8().constData(),
                       entry.key().toUtf8().constData());
            continue;
        }
        lua_settable(L, -3);
    }
    return takeTop(L);
}

LuaRef readOnlyTable(lua_State* L, const LuaRef& source, const QString& name)
{
    lua_newtable(L);
    lua_createtable(L, 0, 3);
    source.push(L);
    lua_setfield(L, -2, "__index");
    pushUtf8(L, name);
    lua_pushcclosure(L, &refuseAssignment, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, &rawLengthOfSource);
    lua_setfield(L, -2, "__len");
    lua_setmetatable(L, -2);
    return takeTop(L);
}

QVariantMap createPropertyMap(lua_State* L, const LuaRef& table, uint8_t allowedTypes, const QString& name, bool quiet)
{
    table.push(L);
    QVariantMap map = propertyMapAt(L, -1, allowedTypes, name, quiet);
    lua_pop(L, 1);
    return map;
}

LuaRef variablesToLua(lua_State* L, const Variables& variables, bool omitLast)
{
    const size_t count = omitLast && !variables.empty() ? variables.size() - 1 : variables.size();
    lua_createtable(L, int(count), 0);
    for (size_t i = 0; i < count; ++i) {
        pushObject(L, variables[i]);
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
    return takeTop(L);
}

Variables variablesFromLuaAt(lua_State* L, int index, const QString& name)
{
    Variables result;
    index = lua_absindex(L, index);
    if (lua_type(L, index) != LUA_TTABLE)
        return result;
    lua_Integer expected = 1;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) == LUA_TNUMBER && lua_isinteger(L, -2) && lua_tointeger(L, -2) == expected) {
            ScriptApi::Variant value;
            try {
                value = ScriptApi::Variant::fromLua(L, -1);
            } catch (...) {
                lua_pop(L, 2);
                throw;
            }
            if (value.kind() == ScriptApi::Variant::Unknown) {
                logMessage(TABLES_LOG, 2, "%s: Value at index %lld is not valid. Values for an array of captured variables "
                                          "must be of type Variant, number, string or boolean.",
                           name.toUtf8().constData(), static_cast<long long>(expected));
            } else {
                result.push_back(std::move(value));
                ++expected;
            }
        } else {
            logMessage(TABLES_LOG, 2,
                       "%s: Invalid key detected and ignored. A variables array expects integer keys 1, 2, 3, etc.",
                       name.toUtf8().constData());
        }
        lua_pop(L, 1);
    }
    return result;
}

Variables variablesFromLua(lua_State* L, const LuaRef& table, const QString& name)
{
    table.push(L);
    Variables result;
    try {
        result = variablesFromLuaAt(L, -1, name);
    } catch (...) {
        lua_pop(L, 1);
        throw;
    }
    lua_pop(L, 1);
    return result;
}

bool variablesExtend(const Variables& newVariables, const Variables& oldVariables)
{
    if (newVariables.size() < oldVariables.size())
        return false;
    for (size_t i = 0; i < oldVariables.size(); ++i) {
        if (newVariables[i] != oldVariables[i])
            return false;
    }
    return true;
}

} // namespace IoMLuaUtils
