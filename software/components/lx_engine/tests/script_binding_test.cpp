/*
 * Runs short Lua chunks against small C++ helpers to check how the binding layer converts
 * arguments and results, reports errors and handles object lifetime. The fixture opens Lua's
 * libraries and registers the helpers in a fresh state before a test body runs. A chunk's error
 * text comes back as a string, empty on success, and its return values are then read from stack
 * index 1 upward. The memory and panic tests build their own state, since they need a memory cap
 * or an unprotected error.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "script/binding/lua_binding.h"
#include "script/script_sandbox.h"
#include "script_test_support.h"

using namespace ScriptApi;
using script_test::ScriptState;

namespace {

struct Counter
{
    int32_t count = 0;
    std::string label;
};

int32_t counterCount(Counter& c)
{
    return c.count;
}
void setCounterCount(Counter& c, int32_t value)
{
    c.count = value;
}
int32_t addToCounter(Counter& c, int32_t step)
{
    c.count += step;
    return c.count;
}
Counter makeCounter(int32_t start)
{
    return Counter{start, "made"};
}

// No ClassBuilder registers this type, so returning one to Lua must end in an error instead of an
// object.
struct Unregistered
{
    int32_t value = 0;
};
Unregistered makeUnregistered()
{
    return {};
}

// An object the program keeps; scripts get references to it.
Counter keptCounter{40, "kept"};
// A pointer result reaches Lua as a reference to this object, while make_counter returns by value.
Counter* keptCounterRef()
{
    return &keptCounter;
}
Counter* noCounter()
{
    return nullptr;
}

int32_t echoInteger(int32_t value)
{
    return value;
}
// 2^31 is one above INT32_MAX, so a script sees -2147483648 once the 32 bits are read as signed.
uint32_t bigUnsigned()
{
    return 2147483648u;
}
double tenth()
{
    return 0.1;
}
// The explicit length keeps the zero byte; built from the literal alone, the string would end
// after 'a'.
std::string bytesWithZero()
{
    return std::string("a\0b", 3);
}
int32_t throwing(int32_t)
{
    throw std::runtime_error("boom");
}
QString echoText(QString text)
{
    return text + QStringLiteral("\u00e9");
}
int32_t kindOf(Variant value)
{
    return value.kind();
}

void registerTestBindings(lua_State* L)
{
    // With a null name the functions become globals, which is how the chunks call them.
    // make_counter is added before Counter is registered, so a result's class has to be looked up
    // at the call.
    Binding::Namespace target(L, nullptr);
    target.addFunction("echo_integer", &echoInteger)
        .addFunction("big_unsigned", &bigUnsigned)
        .addFunction("tenth", &tenth)
        .addFunction("bytes_with_zero", &bytesWithZero)
        .addFunction("throwing", &throwing)
        .addFunction("echo_text", &echoText)
        .addFunction("kind_of", &kindOf)
        .addFunction("make_counter", &makeCounter)
        .addFunction("make_unregistered", &makeUnregistered)
        .addFunction("kept_counter", &keptCounterRef)
        .addFunction("no_counter", &noCounter);
    // The unary plus turns a captureless lambda into a plain function pointer. twice gets no
    // setter, which makes it read-only.
    Binding::ClassBuilder<Counter>(target, "Counter")
        .addProperty("count", &counterCount, &setCounterCount)
        .addProperty("twice", +[](Counter& c) -> int32_t { return c.count * 2; })
        .addMethod("add", &addToCounter)
        .addClassConstant("START", 3);
    Binding::ClassBuilder<Variant>(target, "Variant");
}

class ScriptBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        luaL_openlibs(state.L);
        registerTestBindings(state.L);
    }
    std::string run(const std::string& code) { return state.run(code); }

    ScriptState state;
};

TEST_F(ScriptBindingTest, ArgumentErrorsUseLuasStandardTexts)
{
    struct Row
    {
        const char* code;
        const char* error;
    };
    // A float must fit in 32 bits, so 2^31, a float in Lua, is refused although it is whole. In
    // c.add(5, 1) the 5 takes the object's place as argument 1; in c:add('y') the object is not
    // counted, so 'y' is argument 1 too.
    const Row rows[] = {
        {"echo_integer('x')", "bad argument #1 to 'echo_integer' (number expected, got string)"},
        {"echo_integer(1.5)", "bad argument #1 to 'echo_integer' (number has no integer representation)"},
        {"echo_integer()", "bad argument #1 to 'echo_integer' (number expected, got no value)"},
        {"echo_integer(2^31)", "bad argument #1 to 'echo_integer' (number has no integer representation)"},
        {"echo_text({})", "bad argument #1 to 'echo_text' (string expected, got table)"},
        {"kind_of(make_counter(1))", "bad argument #1 to 'kind_of' (Variant expected, got Counter)"},
        {"local c = make_counter(1); c.add(5, 1)", "bad argument #1 to 'add' (Counter expected, got number)"},
        {"local c = make_counter(1); c:add('y')", "bad argument #1 to 'add' (number expected, got string)"},
    };
    for (const Row& row : rows) {
        const std::string error = run(row.code);
        EXPECT_NE(error.find(row.error), std::string::npos) << row.code << " gave: " << error;
    }
}

TEST_F(ScriptBindingTest, IntegersKeepTheirLow32BitsAndNumbersFloatPrecision)
{
    // Lua integers are cut to 32 bits: 2^32 + 5 leaves 5, and math.maxinteger, whose low 32 bits
    // are all ones, gives -1. The float -2^31 is exactly INT32_MIN and passes.
    ASSERT_EQ(run("return echo_integer(math.tointeger(2^32) + 5), big_unsigned(), echo_integer('12'), tenth(), "
                  "echo_integer(-2^31), echo_integer(math.maxinteger)"), "");
    EXPECT_EQ(lua_tointeger(state.L, 1), 5);
    EXPECT_EQ(lua_tointeger(state.L, 2), -2147483648LL);
    EXPECT_EQ(lua_tointeger(state.L, 3), 12);
    EXPECT_EQ(lua_tonumber(state.L, 4), static_cast<double>(0.1f));
    // 0.1f and 0.1 differ as doubles, so this shows that the result went through a float.
    EXPECT_NE(lua_tonumber(state.L, 4), 0.1);
    EXPECT_EQ(lua_tointeger(state.L, 5), -2147483648LL);
    EXPECT_EQ(lua_tointeger(state.L, 6), -1);
}

TEST_F(ScriptBindingTest, ResultsKeepTheirBytesAndTextsAreUtf8)
{
    ASSERT_EQ(run("return bytes_with_zero(), echo_text('caf')"), "");
    size_t size = 0;
    const char* bytes = lua_tolstring(state.L, 1, &size);
    EXPECT_EQ(std::string(bytes, size), std::string("a\0b", 3));
    EXPECT_STREQ(lua_tostring(state.L, 2), "caf\xc3\xa9");
}

TEST_F(ScriptBindingTest, ExceptionsBecomeLuaErrorsWithTheirTextAlone)
{
    // An exact match: no chunk name or line number may precede the exception's text.
    EXPECT_EQ(run("throwing(1)"), "boom");
    EXPECT_EQ(run("local ok, e = pcall(throwing, 1); return e"), "");
    EXPECT_STREQ(lua_tostring(state.L, 1), "boom");
    EXPECT_EQ(run("make_unregistered()"), "The class is not registered in LuaBridge");
}

TEST_F(ScriptBindingTest, ClassValuesHaveMembersPropertiesAndConstants)
{
    // count is set to 10 and add(5) makes it 15, which the later read of count sees as well.
    // Reading an unknown member gives nil, while writing one, as below, is an error.
    ASSERT_EQ(run("local c = make_counter(2); c.count = 10; return c:add(5), c.count, Counter.START, c.nothing"), "");
    EXPECT_EQ(lua_tointeger(state.L, 1), 15);
    EXPECT_EQ(lua_tointeger(state.L, 2), 15);
    EXPECT_EQ(lua_tointeger(state.L, 3), 3);
    EXPECT_TRUE(lua_isnil(state.L, 4));

    EXPECT_NE(run("local c = make_counter(2); c.twice = 1").find("'twice' is read-only"), std::string::npos);
    EXPECT_NE(run("local c = make_counter(2); c.add = 1").find("No writable member 'add'"), std::string::npos);
    EXPECT_NE(run("local c = make_counter(2); c.other = 1").find("No writable member 'other'"), std::string::npos);
    EXPECT_NE(run("Counter.START = 4").find("'START' is read-only"), std::string::npos);
    // getmetatable returns the __metatable field where one is set, so false means that scripts do
    // not get the real metatable.
    ASSERT_EQ(run("return getmetatable(make_counter(1))"), "");
    EXPECT_TRUE(lua_isboolean(state.L, 1) && !lua_toboolean(state.L, 1));
}

TEST_F(ScriptBindingTest, ReferencesReachTheProgramsObjectAndNeverDestroyIt)
{
    // keptCounter is a global that outlives a test, so its count is reset here; the script then
    // takes it from 41 to 42.
    keptCounter.count = 40;
    ASSERT_EQ(run("local c = kept_counter(); c.count = 41; c:add(1); return no_counter()"), "");
    EXPECT_TRUE(lua_isnil(state.L, 1));
    // The chunk's reference is garbage by now. If collecting it ran Counter's destructor, the
    // label checked below would be destroyed too.
    lua_gc(state.L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(keptCounter.count, 42);
    EXPECT_EQ(keptCounter.label, "kept");
}

TEST_F(ScriptBindingTest, LuaRefPushesItsValueOrNil)
{
    lua_State* L = state.L;
    Binding::LuaRef empty;
    lua_pushstring(L, "held");
    Binding::LuaRef held(L, -1);
    // Takes the string off the stack, so that the collection below tests whether the references
    // keep it alive.
    lua_pop(L, 1);
    Binding::LuaRef copy = held;
    {
        Binding::LuaRef dropped(held);
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
    Binding::pushResult(L, empty);
    Binding::pushResult(L, copy);
    EXPECT_TRUE(lua_isnil(L, -2));
    EXPECT_STREQ(lua_tostring(L, -1), "held");
}

TEST_F(ScriptBindingTest, ClassRegisteredAgainGivesLaterValuesTheNewMembers)
{
    {
        // The second registration uses another namespace, yet values from the global make_counter
        // change: members belong to the C++ type, not to the Lua name. They are replaced, not
        // merged, so doubled gives 4 * 2 = 8 and count is nil.
        Binding::Namespace other(state.L, "other");
        Binding::ClassBuilder<Counter>(other, "Counter").addProperty("doubled", +[](Counter& c) -> int32_t {
            return c.count * 2;
        });
    }
    ASSERT_EQ(run("local c = make_counter(4); return c.doubled, c.count"), "");
    EXPECT_EQ(lua_tointeger(state.L, 1), 8);
    EXPECT_TRUE(lua_isnil(state.L, 2));
}

TEST_F(ScriptBindingTest, VariantFromLuaFollowsTheLuaType)
{
    struct Row
    {
        const char* expression;
        Variant expected;
    };
    // Fractions become 16.16 fixed point: 1.5 * 65536 = 98304, and 1e9 is limited to INT32_MAX
    // because it does not fit. Integers keep their low 32 bits, strings end at the first zero
    // byte, and nil, tables and functions give an empty Variant.
    const Row rows[] = {
        {"true", Variant::integer(1, -1)},
        {"false", Variant::integer(0, -1)},
        {"5", Variant::integer(5, 255)},
        {"math.tointeger(2^32) + 7", Variant::integer(7, 255)},
        {"1.5", Variant::real(98304)},
        {"-0.75", Variant::real(-49152)},
        {"1e9", Variant::real(INT32_MAX)},
        {"'a\\0b'", Variant::string("a")},
        {"nil", Variant()},
        {"{}", Variant()},
        {"print", Variant()},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(run(std::string("return ") + row.expression), "") << row.expression;
        EXPECT_EQ(Variant::fromLua(state.L, 1), row.expected) << row.expression;
    }

    Binding::pushObject(state.L, Variant::string("copied", 7));
    EXPECT_EQ(Variant::fromLua(state.L, -1), Variant::string("copied", 7));
    ASSERT_EQ(run("return make_counter(1)"), "");
    EXPECT_THROW(Variant::fromLua(state.L, 1), Binding::ArgumentError);
}

TEST(ScriptVariantConversionTest, ToIntegerNamesWhyItFails)
{
    int32_t value = 0;
    const char* error = nullptr;
    // -98304 / 65536 is -1.5, and the expected -1 shows a cut toward zero, not rounding down.
    EXPECT_TRUE(Variant::real(-98304).toInteger(value, &error));
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(Variant::address(0xC0A80101).toInteger(value, &error));
    EXPECT_EQ(value, static_cast<int32_t>(0xC0A80101));
    EXPECT_FALSE(Variant::string("3").toInteger(value, &error));
    EXPECT_STREQ(error, "Can't convert string to integer");
    EXPECT_FALSE(Variant().toInteger(value, &error));
    EXPECT_STREQ(error, "Can't convert unknown type to integer");
    EXPECT_EQ(Variant().integerOr(9), 9);
    EXPECT_EQ(Variant::integer(4, 255).integerOr(9), 4);
}

// A result too large for what the state has left. Counts the copies alive, so that one
// skipped by Lua's error unwinding shows.
struct LargeResult
{
    static inline int alive = 0;
    LargeResult() { ++alive; }
    // Declaring a copy constructor also suppresses the implicit move, so a moved result is copied
    // and counted here as well.
    LargeResult(const LargeResult& other) : bytes(other.bytes) { ++alive; }
    ~LargeResult() { --alive; }
    std::array<char, 256 * 1024> bytes{};
};
LargeResult makeLargeResult()
{
    return {};
}
QString largeText()
{
    return QString(256 * 1024, QLatin1Char('x'));
}

// Lua raises an out-of-memory error with longjmp, which skips C++ destructors: the
// program's result must be gone before that error unwinds the call.
TEST(ScriptBindingMemoryTest, AResultThatDoesNotFitIsDestroyedAndTheErrorRaised)
{
    ScriptState state(4u * 1024u * 1024u);
    lua_State* L = state.L;
    luaL_openlibs(L);
    {
        Binding::Namespace target(L, nullptr);
        target.addFunction("make_large", &makeLargeResult).addFunction("large_text", &largeText);
        Binding::ClassBuilder<LargeResult>(target, "LargeResult");
    }
    // Everything but about 100 KB is held, so calls still work but no result fits.
    const size_t left = scriptMemoryCap(L) - scriptMemoryInUse(L);
    // Without this check the unsigned subtraction below could wrap round. With 3900 KB left, for
    // example, the block takes 3800 KB.
    ASSERT_GT(left, 200u * 1024u);
    lua_newuserdata(L, left - 100u * 1024u);
    lua_setglobal(L, "hog");

    EXPECT_NE(state.run("make_large()").find("not enough memory"), std::string::npos);
    EXPECT_EQ(LargeResult::alive, 0);
    EXPECT_NE(state.run("large_text()").find("not enough memory"), std::string::npos);

    // Once memory is free again the same calls succeed.
    ASSERT_EQ(state.run("hog = nil collectgarbage()"), "");
    EXPECT_EQ(state.run("local r = make_large() local t = large_text() return #t"), "");
    EXPECT_EQ(lua_tointeger(L, -1), 256 * 1024);
    // Lua frees an object with a finalizer in a cycle after the one that runs the finalizer, hence
    // two collections.
    EXPECT_EQ(state.run("collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(LargeResult::alive, 0);
}

TEST(ScriptPanicTest, ErrorOutsideAProtectedCallThrows)
{
    ScriptState state;
    // Lua aborts the process when a panic function returns, so the handler has to leave by
    // throwing.
    Binding::installPanicHandler(state.L);
    lua_pushstring(state.L, "unprotected");
    EXPECT_THROW(
        {
            try {
                lua_error(state.L);
            } catch (const LuaException& e) {
                EXPECT_STREQ(e.what(), "unprotected");
                // Thrown on so that EXPECT_THROW still sees the exception after its text was
                // checked.
                throw;
            }
        },
        LuaException);
}

} // namespace
