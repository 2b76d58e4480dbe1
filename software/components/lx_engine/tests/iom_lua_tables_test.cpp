/*
 * Checks the conversions between C++ values and Lua tables: property maps, captured variables and
 * read-only views. The fixture supplies the Lua state of a real module, and most results are
 * judged by running a short Lua expression on the converted table. Rejected input must leave a
 * usable result and a log line with the caller's prefix, so many checks look at the value and the
 * log together.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "io_modules/iom_lua_table_helpers.h"
#include "io_modules/iom_resource_keys.h"
#include "io_modules/iom_runtime_module.h"
#include "io_modules/iom_variable.h"
#include "io_modules_test_support.h"

namespace iom_lua_tables_test {

using iom_test::ModuleProject;
using iom_test::ThreadLog;
using ScriptApi::Variant;
using ScriptApi::Binding::LuaRef;

struct IoMLuaTables : ::testing::Test
{
    void SetUp() override
    {
        const auto id = project.addModule("Tables", QString(), QString(), SoftwareVersion(2, 0, 0));
        module = IoMRuntimeFactory().createModule(id, project.moduleFolder(project.uuids.back()));
        ASSERT_NE(module, nullptr);
        L = module->luaState();
    }
    // The code must return a value. The reference keeps that value alive after the pop; if the
    // code fails, the failure is recorded and the reference holds the error message.
    LuaRef eval(const char* code)
    {
        EXPECT_EQ(luaL_dostring(L, code), LUA_OK) << lua_tostring(L, -1);
        LuaRef ref(L, -1);
        lua_pop(L, 1);
        return ref;
    }
    // tostring of what code returns with t set to the referenced table.
    std::string with(const LuaRef& table, const char* code)
    {
        // The global t is overwritten by each call, so nothing carries over from the table used
        // before.
        table.push(L);
        lua_setglobal(L, "t");
        const LuaRef result = eval(code);
        result.push(L);
        // Handles any type, nil included, and pushes the text as an extra value. That is why two
        // values are popped.
        std::string text = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return text;
    }
    // The number is a zero-based index into the captured variables, and the type decides how the
    // captured value is converted.
    static QVariant placeholder(uint16_t number, int32_t type)
    {
        return QVariant::fromValue(IoMVariable{number, type});
    }

    // The module is destroyed before the log and the project, which are declared ahead of it.
    ModuleProject project;
    ThreadLog log;
    std::unique_ptr<IoMRuntimeModule> module;
    lua_State* L = nullptr;
};

TEST_F(IoMLuaTables, PlaceholdersTakeTheirCapturedValuesByType)
{
    struct Row
    {
        Variant captured;
        int32_t type;
        const char* expected;  // nullptr: a type mismatch
    };
    // Reals are 16.16 fixed point, so 1.5 is stored as 98304. The same value can pass or fail
    // depending on the type: "12.5" is fine as type 2 but a mismatch as type 1. Type 5 turns 0
    // into false and 7 into true. The address reads byte by byte: C0 is 192, A8 is 168, then 0 and
    // 1.
    const Row rows[] = {
        {Variant::real(int32_t(1.5 * 65536)), 2, "1.5"},
        {Variant::real(int32_t(1.5 * 65536)), 4, "1.5"},
        {Variant::real(int32_t(1.5 * 65536)), 1, nullptr},
        {Variant::string("12"), 1, "12"},
        {Variant::string("12.5"), 2, "12.5"},
        {Variant::string("12.5"), 1, nullptr},
        {Variant::integer(0), 5, "false"},
        {Variant::integer(7), 5, "true"},
        {Variant::integer(7), 4, "7"},
        {Variant::address(0xC0A80001u), 3, "192.168.0.1"},
        {Variant::address(0xC0A80001u), 1, nullptr},
        {Variant::unknown(), 4, nullptr},
        {Variant::integer(1), 9, nullptr},
    };
    for (const Row& row : rows) {
        // A fresh log for each row, so a mismatch reported by an earlier row cannot satisfy this
        // one.
        ThreadLog rowLog;
        bool ok = true;
        const LuaRef table = IoMLuaUtils::resolvedPropertyTable(L, {{"p", placeholder(0, row.type)}, {"fixed", 3}},
                                                                {row.captured}, "Handler", ok);
        std::string text;
        row.captured.toText(text);
        SCOPED_TRACE(text + " as type " + std::to_string(row.type));
        EXPECT_EQ(ok, row.expected != nullptr);
        // Plain values pass through even when a placeholder beside them fails.
        EXPECT_EQ(with(table, "return t.fixed"), "3");
        if (row.expected)
            EXPECT_EQ(with(table, "return t.p"), row.expected);
        else
            EXPECT_TRUE(rowLog.contains("Handler: Type mismatch in variable assigned to p.")) << rowLog.all();
    }
    // Index 2 lies beyond the single captured variable, and an integer does not fit type 3. The
    // first problem must not hide the second.
    bool ok = true;
    IoMLuaUtils::resolvedPropertyTable(L, {{"a", placeholder(2, 1)}, {"b", placeholder(0, 3)}}, {Variant::integer(1)},
                                       "Action", ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.contains("Action: Variable assigned to a out of range.")) << log.all();
    EXPECT_TRUE(log.contains("Action: Type mismatch in variable assigned to b.")) << "every problem is logged";
}

TEST_F(IoMLuaTables, ValuesConvertToLua)
{
    QVariantMap map{{"flag", true}, {"count", 4}, {"level", 0.25}, {"name", QStringLiteral("lobby")},
                    {"list", QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
                    {"port", QVariant::fromValue(SerialResource(1, 2))}};
    const LuaRef table = IoMLuaUtils::propertyTable(L, map);
    // The flag must arrive as true for the sum 4 + 0.25 to be returned.
    EXPECT_EQ(with(table, "return t.flag and t.count + t.level"), "4.25");
    // Lists start at index 1 in Lua, so the second element is "b".
    EXPECT_EQ(with(table, "return t.name .. #t.list .. t.list[2]"), "lobby2b");
    EXPECT_EQ(with(table, "return getmetatable(t.port) ~= nil"), "true");
    // A type without a conversion gives an empty reference.
    EXPECT_TRUE(IoMLuaUtils::qVariantToLuaValue(L, QVariant::fromValue(qint64(5))).isEmpty());
}

TEST_F(IoMLuaTables, ReadOnlyViewsReadThroughAndRefuseWrites)
{
    const LuaRef view = IoMLuaUtils::readOnlyTable(L, eval("return {10, 20, x = 1}"), "action properties");
    // Length 2, then 20, then 1, joined as text.
    EXPECT_EQ(with(view, "return #t .. t[2] .. t.x"), "2201");
    EXPECT_EQ(with(view, "return t.absent"), "nil");
    // next ignores metamethods and finds no entries, because the view itself holds none and
    // forwards reads to the table behind it.
    EXPECT_EQ(with(view, "return next(t)"), "nil");
    // The message carries the writer's position (Lua shortens the chunk name) and the table's name.
    const std::string refused = with(view, "local ok, e = pcall(function() t.y = 1 end) return e");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(refused.rfind("[string \"", 0), 0u) << refused;
    const std::string tail = "]:1: Attempt to modify read only table \"action properties\"";
    // Guards the subtraction below, which would wrap around for a shorter message.
    ASSERT_GE(refused.size(), tail.size());
    EXPECT_EQ(refused.substr(refused.size() - tail.size()), tail) << refused;
}

TEST_F(IoMLuaTables, PropertyMapsFromLuaKeepTheAllowedTypes)
{
    // Booleans are left out of the allowed kinds, and the final true asks for quiet handling of
    // values that have no conversion.
    const QVariantMap map = IoMLuaUtils::createPropertyMap(
        L, eval("return {n = '10', s = 'text', b = true, f = print, sub = {x = 1}, [1] = 'one'}"),
        IoMLuaUtils::NUMBER_VALUES | IoMLuaUtils::STRING_VALUES | IoMLuaUtils::TABLE_VALUES, "Props: ", true);
    // A string that reads as a number arrives as a double when numbers are allowed.
    EXPECT_EQ(map.value("n"), QVariant(10.0));
    EXPECT_EQ(map.value("s"), QVariant(QStringLiteral("text")));
    EXPECT_FALSE(map.contains("b"));
    EXPECT_FALSE(map.contains("f"));
    EXPECT_EQ(map.value("sub").toMap().value("x"), QVariant(1.0));
    EXPECT_TRUE(log.contains("Props: Unsupported value set for key b in property table. Boolean values are not permitted"))
        << log.all();
    EXPECT_TRUE(log.contains("Props: Only string keys are allowed in a property table.")) << log.all();
    // Quiet mode silences just the message about the function. The forbidden boolean and the
    // non-string key are reported all the same.
    EXPECT_FALSE(log.contains("Invalid value set for key f")) << "quiet";
    // The same function value, now without quiet mode, is logged.
    IoMLuaUtils::createPropertyMap(L, eval("return {f = print}"), 0xFF, "Loud: ", false);
    EXPECT_TRUE(log.contains("Loud: Invalid value set for key f in property table.")) << log.all();
    EXPECT_TRUE(IoMLuaUtils::createPropertyMap(L, eval("return 5"), 0xFF, "X: ", false).isEmpty());
    EXPECT_TRUE(log.contains("X: A property table is expected")) << log.all();
}

TEST_F(IoMLuaTables, VariableArraysBothWays)
{
    // Given true, the array stops short of the last variable: two of the three arrive and the 9 is
    // missing.
    const LuaRef array = IoMLuaUtils::variablesToLua(L, {Variant::integer(3), Variant::string("x"), Variant::integer(9)}, true);
    EXPECT_EQ(with(array, "return #t .. tostring(t[2])"), "2x");

    const auto read = [&](const char* code) { return IoMLuaUtils::variablesFromLua(L, eval(code), "Reader"); };
    // Variant objects, plain numbers and strings may be mixed in one array.
    const auto three = read("return {controllerV12.Variant(4), 5, 'six'}");
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2], Variant::string("six"));
    // Reading ends at the first gap, so one value is returned. The 3 behind the gap is reported as
    // an invalid key.
    EXPECT_EQ(read("return {1, nil, 3}").size(), 1u);
    EXPECT_TRUE(log.contains("Reader: Invalid key detected and ignored.")) << log.all();
    // The first log already contains the invalid key message, so a new one is needed to prove it
    // appears again.
    ThreadLog second;
    // The function at index 1 stops the read before any value is taken, which leaves key 2 to be
    // reported too.
    EXPECT_EQ(read("return {print, 2}").size(), 0u);
    EXPECT_TRUE(second.contains("Reader: Value at index 1 is not valid.")) << second.all();
    EXPECT_TRUE(second.contains("Reader: Invalid key detected")) << second.all();

    const Variant a = Variant::integer(1), b = Variant::integer(2), c = Variant::integer(3);
    // True when the second list is a prefix of the first. The next two calls fail for different
    // reasons: one list is too short, the other differs at its second element.
    EXPECT_TRUE(IoMLuaUtils::variablesExtend({a, b, c}, {a, b}));
    EXPECT_FALSE(IoMLuaUtils::variablesExtend({a}, {a, b}));
    EXPECT_FALSE(IoMLuaUtils::variablesExtend({a, c}, {a, b}));
}

} // namespace iom_lua_tables_test
