/*
 * Runs short Lua chunks against the script value classes and checks what they answer, raise or
 * log. Most tests give expectRows a table of expressions with the expected type and text, or the
 * expected error. The others run a chunk and read its result at stack index 1, which works because
 * run clears the stack first. Globals outlive a run, so objects pushed from C++ are stored as
 * globals for later chunks to use.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "io/lua_controller.h"
#include "io/trigger_event.h"
#include "output/rdm_device_id.h"
#include "script/binding/lua_binding.h"
#include "script/script_api/script_api_registration.h"
#include "script/script_api/script_libraries.h"
#include "script_api_test_support.h"

using namespace ScriptApi;
using script_test::LogCapture;
using script_test::ScriptState;

namespace {

class ScriptValueClassesTest : public script_test::ScriptApiTest
{
protected:
    // The global "made" set to the Variant that the value of expression becomes as an
    // argument of the API (a Variant made from a Lua value).
    void makeVariant(const std::string& expression)
    {
        ASSERT_EQ(state.run("return " + expression), "");
        // fromLua reads the result that run left at stack index 1, and lua_setglobal pops the new
        // object. The next run clears the stack but not the globals, so its chunk still finds
        // made.
        Binding::pushObject(state.L, Variant::fromLua(state.L, 1));
        lua_setglobal(state.L, "made");
    }
};

// Values made from Lua values read back through the typed properties; a conversion that
// fails logs its reason after the prefix and answers 0 or nil.
TEST_F(ScriptValueClassesTest, PropertiesReadTheConversionsAndLogWhatFails)
{
    struct MadeRow
    {
        const char* made;     // the Lua value the Variant is made from
        const char* check;    // code over "made" that must answer true
        const char* logLine;  // the one line it logs, or null
    };
    // A Lua integer gets the range 255, so 5 has the fraction 5/255, about 0.0196, compared with a
    // tolerance. A boolean becomes an integer with range -1, and without a range there is no
    // fraction to compute, hence the log line. Reading -0.5 as an integer gives 0 because the cut
    // is toward zero; rounding down would give -1.
    const MadeRow rows[] = {
        {"5", "made:is_integer() and made.integer == 5 and made.range == 255 and math.abs(made.fraction - 5/255) < 1e-4",
         nullptr},
        {"0.5", "made:is_real() and made.real == 0.5 and made.integer == 0 and made.fraction == 0.5", nullptr},
        {"1.25", "made.string == '1.25'", nullptr},
        {"-0.5", "made.string == '-0.5' and made.integer == 0", nullptr},
        {"'abc'", "made:is_string() and made.integer == 0", "Script API: Can't convert string to integer"},
        {"'abc'", "made.real == 0", "Script API: Can't convert string to real"},
        {"'abc'", "made.ip_address == 0", "Script API: Can't convert string to ip address"},
        {"nil", "made.string == nil", "Script API: Can't convert unknown type to string"},
        {"{}", "not (made:is_integer() or made:is_real() or made:is_string() or made:is_ip_address())", nullptr},
        {"true", "made:is_integer() and made.integer == 1 and made.range == -1 and made.fraction == 0",
         "Script API: Can't convert unbound integer to fraction"},
        {"false", "made.integer == 0", nullptr},
    };
    for (const MadeRow& row : rows) {
        makeVariant(row.made);
        // Cleared after the Variant is made, so that only lines written by the check itself are
        // compared.
        log.lines.clear();
        ASSERT_EQ(state.run("return " + std::string(row.check)), "") << row.made << ": " << row.check;
        EXPECT_TRUE(lua_toboolean(state.L, 1)) << row.made << ": " << row.check;
        if (row.logLine) {
            EXPECT_EQ(scriptLines(), std::vector<std::string>{row.logLine}) << row.made << ": " << row.check;
            // Severity 2 gives the level 6 * 8 + 2 + 130 = 180. If nothing was logged, at throws
            // and the test fails instead of reading past the end.
            EXPECT_EQ(log.lines.at(0).level, LogCapture::scriptLevel(2));
        } else {
            EXPECT_EQ(scriptLines(), std::vector<std::string>{}) << row.made << ": " << row.check;
        }
    }
}

TEST_F(ScriptValueClassesTest, SettersChangeTheValueInPlace)
{
    const Row rows[] = {
        // integer keeps the range it had; real becomes an unbound real.
        {"(function() local v = Variant(10, 100); v.integer = 7; return v.integer * 1000 + v.range end)()",
         "integer 7100"},
        {"(function() local v = Variant(10, 100); v.real = 1.5; return v:is_real() and v.real end)()", "float 1.5"},
        {"(function() local v = Variant(0.75); v.real = -2.25; return v.integer end)()", "integer -2"},
        {"(function() local v = Variant(3); v.string = 'x'; return v:is_string() and v.string end)()", "string x"},
        {"(function() local v = Variant(3); v.string = 42; return v.string end)()", "string 42"},
        // A string set from nil holds no text and reads as nil, without a log line.
        {"(function() local v = Variant(3); v.string = nil; return v:is_string() and v.string end)()", "nil nil"},
        // range: an integer of its current integer value.
        {"(function() local v = Variant(2.75); v.range = 10; return v:is_integer() and v.integer * 100 + v.range end)()",
         "integer 210"},
        {"(function() local v = Variant('abc'); v.range = 5; return v.integer * 100 + v.range end)()", "integer 5"},
        // ip_address: a number as it stands, four dotted parts below 256 parsed.
        {"(function() local v = Variant('x'); v.ip_address = '10.0.0.1'; return v:is_ip_address() and v.ip_address end)()",
         "integer 167772161"},
        {"(function() local v = Variant(1.5); v.ip_address = 5; return v:is_ip_address() and v.range == -1 and v.string end)()",
         "string 0.0.0.5"},
        {"(function() local v = Variant(1, 255); v.ip_address = '192.168.1.2'; return v.string end)()",
         "string 192.168.1.2"},
        // Bad argument types are argument errors.
        {"(function() local v = Variant(1, 255); v.integer = 'x' end)()", "error: number expected, got string"},
        {"(function() local v = Variant(1, 255); v.range = 1.5 end)()", "error: number has no integer representation"},
        {"(function() local v = Variant(1, 255); v.ip_address = {} end)()", "error: string expected, got table"},
        {"(function() local v = Variant(1, 255); v.fraction = 1 end)()", "error: 'fraction' is read-only"},
    };
    expectRows(rows);
    EXPECT_TRUE(log.lines.empty());

    // The stored 16.16 value of a real set from 1.5.
    ASSERT_EQ(state.run("local v = Variant(0, 255); v.real = 1.5; return v"), "");
    // The result is still on the stack, so its raw value can be read from C++: 1.5 * 65536 =
    // 98304. The null check must end the test, since the pointer is dereferenced right after it.
    const Variant* stored = Binding::toObject<Variant>(state.L, 1);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->kind(), Variant::Real);
    EXPECT_EQ(stored->value(), 98304);
}

TEST_F(ScriptValueClassesTest, AddressTextsThatDoNotParseAreLoggedAndChangeNothing)
{
    // In order: a part above 255, too few parts, too many, no text at all, an empty part, letters,
    // a trailing space and a sign.
    const char* const texts[] = {"192.168.1.300", "1.2.3", "1.2.3.4.5", "", "1..2.3", "a.b.c.d", "1.2.3.4 ", "-1.2.3.4"};
    for (const char* text : texts) {
        log.lines.clear();
        // A text that does not parse is no script error: the chunk runs to its end and finds the
        // kind, integer and range that the constructor set.
        ASSERT_EQ(state.run(std::string("local v = Variant(7, 100); v.ip_address = '") + text +
                            "'; return v:is_integer() and v.integer == 7 and v.range == 100"),
                  "")
            << text;
        EXPECT_TRUE(lua_toboolean(state.L, 1)) << text;
        EXPECT_EQ(scriptLines(), std::vector<std::string>{std::string("Script API: Cannot set IP address from string ") + text});
    }
}

TEST_F(ScriptValueClassesTest, TheConstructorCallTakesItsKindFromTheArguments)
{
    // Two numbers make an integer with a range, and then both need an integer representation; a
    // number alone, or followed by something that is not a number, makes a real. The text of
    // 'a\0b' ends at the zero byte. For a table the three kind checks are false, so the or chain
    // falls through to the range, -1.
    const Row rows[] = {
        {"Variant(10, 100):is_integer() and Variant(10, 100).integer * 1000 + Variant(10, 100).range", "integer 10100"},
        {"Variant(10):is_real() and Variant(10).real", "float 10.0"},
        {"Variant(10, 'x'):is_real()", "boolean true"},
        {"Variant('abc'):is_string() and Variant('abc').string", "string abc"},
        {"Variant('a\\0b').string", "string a"},
        {"Variant({}):is_integer() or Variant({}):is_real() or Variant({}):is_string() or Variant({}).range", "integer -1"},
        {"Variant().range", "integer -1"},
        {"Variant(true).range", "integer -1"},
        {"Variant(1.5, 2)", "error: number has no integer representation"},
        {"Variant(5, 2.5)", "error: number has no integer representation"},
    };
    expectRows(rows);
}

// The operators give plain Lua values: real arithmetic when either side is real (sums and
// differences cut toward zero), otherwise 32-bit integers that wrap.
TEST_F(ScriptValueClassesTest, OperatorsFollowTheKindsOfTheirOperands)
{
    // An operand without a number counts as 0 and true counts as 1, so 5 + 'x' is 5 and 5 - true
    // is 4. For reals, 1.5 + 1 is cut from 2.5 to 2.0, but the product 1.5 * 2 stays 3.0. The
    // integer product 65536 * 65536 is 2^32 and wraps to 0. Dividing -2147483648 by -1 would give
    // 2147483648, which does not fit in 32 bits and wraps back. An integer division by 'x' or {}
    // is refused because the divisor converts to 0.
    const Row rows[] = {
        {"Variant(5, 255) + 2", "integer 7"},
        {"Variant(5, 255) + 'x'", "integer 5"},
        {"2 + Variant(5, 255)", "integer 7"},
        {"Variant(5) + 2", "float 7.0"},
        {"Variant(1.5) + 1", "float 2.0"},
        {"Variant(-1.5) - 1", "float -2.0"},
        {"Variant(1.5) * 2", "float 3.0"},
        {"Variant(1.5) * 'x'", "float 0.0"},
        {"Variant(7, 255) / 2", "integer 3"},
        {"Variant(-7, 255) / 2", "integer -3"},
        {"Variant(1.0) / 4", "float 0.25"},
        {"Variant(1.0) / 0", "float inf"},
        {"Variant(5, 255) - true", "integer 4"},
        {"Variant(5, 255) * 'x'", "integer 0"},
        {"Variant('x') / Variant(2, 255)", "integer 0"},
        {"Variant(2147483647, 255) + 1", "integer -2147483648"},
        {"Variant(-2147483648, 255) - 1", "integer 2147483647"},
        {"Variant(65536, 255) * 65536", "integer 0"},
        {"Variant(-2147483648, 255) / -1", "integer -2147483648"},
        {"(function() local v = Variant(0, 255); v.ip_address = '0.0.0.10'; return v + 1 end)()", "integer 11"},
        // An integer division without a divisor is a script error, never a crash.
        {"Variant(7, 255) / 0", "error: Script API: Variant division by zero"},
        {"Variant(7, 255) / Variant(0, 100)", "error: Script API: Variant division by zero"},
        {"Variant(7, 255) / 'x'", "error: Script API: Variant division by zero"},
        {"Variant(7, 255) / {}", "error: Script API: Variant division by zero"},
        // The class has no modulo or floor division: Lua's own error.
        {"Variant(7, 255) % 0", "error: attempt to perform arithmetic on a Variant value"},
        {"Variant(7, 255) // 0", "error: attempt to perform arithmetic on a Variant value"},
        {"Variant(1, 255) + time.get_current_time()", "error: Variant expected, got DateTime"},
        // Concatenation and text.
        {"Variant('a') .. Variant(3, 255)", "string a3"},
        {"Variant('a') .. Variant(3)", "string a3.0"},
        {"1 .. Variant(2, 255)", "string 12"},
        {"Variant({}) .. 'x'", "string x"},
        {"tostring(Variant(3, 255))", "string 3"},
        {"tostring(Variant(-0.5))", "string -0.5"},
        {"tostring(Variant({}))", "error: '__tostring' must return a string"},
    };
    expectRows(rows);
    // The state goes on after every error.
    EXPECT_EQ(result("Variant(1, 255) + 1"), "integer 2");
}

TEST_F(ScriptValueClassesTest, MethodsCalledOnAnotherValueNameTheExpectedType)
{
    // Taking the method off one object and calling it without a colon passes another value as
    // self: first a number, then an object of a different class.
    const char* const calls[] = {
        "local f = Variant(1, 255).is_integer; return f(5)",
        "local f = Variant(1, 255).is_real; return f(time.get_current_time())",
    };
    for (const char* code : calls)
        EXPECT_NE(state.run(code).find("Expected type Variant"), std::string::npos) << code;
}

TEST_F(ScriptValueClassesTest, DeviceIdsPrintCompareAndOrderAsTheirUids)
{
    // The initialisers are manufacturer, sub-device and device, as the printed forms show. a and d
    // are separate objects with the same numbers, so they are equal only if values are compared. b
    // sorts before c despite its larger manufacturer, because device 0x102 is below 0x103.
    const Rdm::DeviceId ids[] = {{0x4A12, 0, 0x00000102}, {0x4A12, 3, 0x00000102}, {0x0001, 0, 0x00000103},
                                 {0x4A12, 0, 0x00000102}};
    const char* const names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) {
        Binding::pushObject(state.L, ids[i]);
        lua_setglobal(state.L, names[i]);
    }
    // A sub-device of 0 is left out of the text. Equality with another class is simply false,
    // while ordering against one is an error.
    const Row rows[] = {
        {"tostring(a)", "string 4a12:00000102"},
        {"tostring(b)", "string 4a12:00000102:3"},
        {"tostring(c)", "string 0001:00000103"},
        {"a == d", "boolean true"},
        {"a == b", "boolean false"},
        {"a == Variant(1, 255)", "boolean false"},
        // The device in the high half, then the sub-device, then the manufacturer.
        {"a < b", "boolean true"},
        {"b < c", "boolean true"},
        {"a < d", "boolean false"},
        {"c <= a", "boolean false"},
        {"a < Variant(1, 255)", "error: DeviceId expected, got Variant"},
        {"getmetatable(a)", "boolean false"},
    };
    expectRows(rows);
}

// get_trigger_variable hands out copies of the served event's captured variables.
TEST_F(ScriptValueClassesTest, TriggerVariablesAreCopiesOfTheServedEventsValues)
{
    TriggerEvent event;
    event.initialise();
    event.variables = {Variant::integer(42, 255), Variant::string("text"), Variant::real(3 << 15)};
    LuaController::instance().setServedEvent(&event);
    // Indices count from 1 and true is taken as 1, but the float 1.0 and the text '1' are refused.
    // In the last row the script sets its own value to 7 and asks again; 42 shows that the event
    // kept its value.
    expectRows({
        {"get_trigger_variable(1).integer", "integer 42"},
        {"get_trigger_variable(2).string", "string text"},
        {"get_trigger_variable(3).real", "float 1.5"},
        {"get_trigger_variable(true).integer", "integer 42"},
        {"get_trigger_variable(0)", "nil nil", "Script API: Out of range variable index [0]."},
        {"get_trigger_variable(4)", "nil nil", "Script API: Out of range variable index [4]."},
        {"get_trigger_variable('1')", "nil nil", "Script API: Invalid data requested from variable."},
        {"get_trigger_variable(1.0)", "nil nil", "Script API: Invalid data requested from variable."},
        {"(function() local v = get_trigger_variable(1); v.integer = 7; return get_trigger_variable(1).integer end)()",
         "integer 42"},
    });
    // The controller is a shared instance that was given the address of a local, so it is reset
    // before event goes out of scope.
    LuaController::instance().setServedEvent(nullptr);
    // Outside a served event there is no variable.
    expectRows({{"get_trigger_variable(1)", "nil nil", "Script API: Out of range variable index [1]."}});
}

} // namespace
