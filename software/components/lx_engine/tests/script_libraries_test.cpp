/*
 * Runs short Lua snippets in a prepared script state and checks what the library functions give
 * back. Each snippet goes through run(), where "" means it raised no error; its results are then
 * read from the Lua stack, the first at index 1. Calls that must fail are checked by searching the
 * error text that run() returns. Output of print and log never reaches the stack, so those tests
 * read it from a LogCapture created before the call.
 */
#include <gtest/gtest.h>

#include <string>

#include <QtCore/QCryptographicHash>

#include "script/script_api/script_api_registration.h"
#include "script/script_api/script_libraries.h"
#include "script_test_support.h"

using namespace ScriptApi;
using script_test::LogCapture;
using script_test::ScriptState;

namespace {

// GoogleTest builds a new fixture for each test, so globals and settings changed by one test's
// scripts cannot reach another.
class ScriptLibrariesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        openLibraries(state.L);
        registerFunctions(state.L, latestVersion(), nullptr);
    }
    std::string run(const std::string& code) { return state.run(code); }
    std::string stringAt(int index)
    {
        // The length comes from Lua because results such as raw digests may hold zero bytes, at
        // which a plain C string would end. A number is converted to its text; nil, booleans and
        // tables give the marker, so a wrong type shows up as a readable mismatch.
        size_t size = 0;
        const char* bytes = lua_tolstring(state.L, index, &size);
        return bytes ? std::string(bytes, size) : std::string("<not a string>");
    }

    ScriptState state;
};

std::string md5Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toStdString();
}

TEST_F(ScriptLibrariesTest, OnlyTheListedLibrariesAreOpen)
{
    ASSERT_EQ(run("return _G[''] == _G, type(table), type(string), type(math), type(utf8), type(io), type(sudo)"), "");
    EXPECT_TRUE(lua_toboolean(state.L, 1));
    // Index 1 holds the boolean of the comparison, so the six type names sit at 2 to 7.
    for (int i = 2; i <= 7; ++i)
        EXPECT_EQ(stringAt(i), "table") << i;
    for (const char* absent : {"coroutine", "os", "debug", "package", "require", "dofile", "loadfile"}) {
        ASSERT_EQ(run(std::string("return ") + absent), "");
        EXPECT_TRUE(lua_isnil(state.L, 1)) << absent;
    }
    ASSERT_EQ(run("return string.dump, io.popen"), "");
    EXPECT_TRUE(lua_isnil(state.L, 1));
    EXPECT_TRUE(lua_isnil(state.L, 2));
}

TEST_F(ScriptLibrariesTest, RefusedFunctionsAnswerTheirErrorTriple)
{
    struct Row
    {
        const char* call;
        const char* text;
        int number;
    };
    const Row rows[] = {
        {"io.open('/etc/hostname')", "Operation not permitted", 1},
        {"io.close()", "Operation not permitted", 1},
        {"io.flush()", "Operation not permitted", 1},
        {"io.lines('/etc/hostname')", "Operation not permitted", 1},
        {"io.output('/tmp/escape')", "Operation not permitted", 1},
        {"io.read('l')", "Operation not permitted", 1},
        {"sudo.execute('rm -rf /')", "Invalid argument", 22},
        {"sudo.execute()", "Invalid argument", 22},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(run(std::string("return ") + row.call), "") << row.call;
        // The exact count matters: reading a missing third result with lua_tointeger would just
        // give 0.
        ASSERT_EQ(lua_gettop(state.L), 3) << row.call;
        EXPECT_TRUE(lua_isnil(state.L, 1)) << row.call;
        EXPECT_EQ(stringAt(2), row.text) << row.call;
        EXPECT_EQ(lua_tointeger(state.L, 3), row.number) << row.call;
    }
}

TEST_F(ScriptLibrariesTest, PrintJoinsItsArgumentsWithTabsAtDebugSeverity)
{
    LogCapture log;
    // Without arguments not even an empty line is logged, unlike log(), which writes "nil".
    ASSERT_EQ(run("print()"), "");
    EXPECT_TRUE(log.lines.empty());
    ASSERT_EQ(run("print('a', nil, 3, 1.5, true)"), "");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogCapture::scriptLevel(5));
    EXPECT_EQ(log.lines[0].text, "a\tnil\t3\t1.5\ttrue\n");
}

TEST_F(ScriptLibrariesTest, LogChoosesItsSeverityFromTheArgumentCount)
{
    struct Row
    {
        const char* call;
        int severity;
        const char* text;
    };
    // One argument is the message, at severity 2. With two, the first is the level: '4' converts
    // to 4, 2.5 has no integer value and ends up as 0, and a non-number replaces the message with
    // an error line at severity 2. With three, the first is again the message, so log(1, 2, 3)
    // writes "1".
    const Row rows[] = {
        {"log('x')", 2, "x\n"},
        {"log(4, 'x')", 4, "x\n"},
        {"log('4', 'x')", 4, "x\n"},
        {"log(2.5, 'x')", 0, "x\n"},
        {"log('x', 'y')", 2, "Script API: Invalid log level [x].\n"},
        {"log(true, 'y')", 2, "Script API: Invalid log level [boolean].\n"},
        {"log(1, '')", 1, "\n"},
        {"log(1, 2, 3)", 2, "1\n"},
        {"log()", 2, "nil\n"},
    };
    for (const Row& row : rows) {
        // A new capture for each row keeps the line count to that row's call.
        LogCapture log;
        ASSERT_EQ(run(row.call), "") << row.call;
        ASSERT_EQ(log.lines.size(), 1u) << row.call;
        EXPECT_EQ(log.lines[0].level, LogCapture::scriptLevel(row.severity)) << row.call;
        EXPECT_EQ(log.lines[0].text, row.text) << row.call;
    }
}

TEST_F(ScriptLibrariesTest, LogLevelIsAlwaysDebug)
{
    // Setting the level is accepted without effect, yet the argument's type is still checked.
    ASSERT_EQ(run("set_log_level(0); return get_log_level()"), "");
    EXPECT_EQ(lua_tointeger(state.L, 1), 5);
    EXPECT_NE(run("set_log_level('x')").find("bad argument #1 to 'set_log_level'"), std::string::npos);
}

TEST_F(ScriptLibrariesTest, FormatRawDataWritesTwoHexDigitsAByte)
{
    struct Row
    {
        const char* call;
        const char* expected;
    };
    // The separator stands only between bytes, never after the last. A number is taken as its
    // text: 12 becomes the characters '1' and '2', hence 3132.
    const Row rows[] = {
        {"format_raw_data('')", ""},
        {"format_raw_data('', ':')", ""},
        {"format_raw_data('\\1\\255')", "01ff"},
        {"format_raw_data('abc', ':')", "61:62:63"},
        {"format_raw_data('ab', ', ')", "61, 62"},
        {"format_raw_data(12)", "3132"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(run(std::string("return ") + row.call), "") << row.call;
        EXPECT_EQ(stringAt(1), row.expected) << row.call;
    }
    EXPECT_NE(run("format_raw_data({})").find("bad argument #1 to 'format_raw_data'"), std::string::npos);
}

TEST_F(ScriptLibrariesTest, HashStringReturnsTheRawDigest)
{
    ASSERT_EQ(run("return hash_string('abc', HASH_MD5), hash_string('abc', HASH_SHA512), hash_string(12, HASH_MD5), "
                  "hash_string({}, HASH_MD5)"),
              "");
    EXPECT_EQ(stringAt(1), md5Of("abc"));
    EXPECT_EQ(stringAt(1).size(), 16u);
    EXPECT_EQ(stringAt(2).size(), 64u);
    EXPECT_EQ(stringAt(3), md5Of("12"));
    // A table is not refused here but hashed like empty input.
    EXPECT_EQ(stringAt(4), md5Of(""));
    EXPECT_NE(run("hash_string('abc', 99)").find("Invalid hash method"), std::string::npos);
    EXPECT_NE(run("hash_string('abc', -1)").find("Invalid hash method"), std::string::npos);
    EXPECT_NE(run("hash_string('abc', 'x')").find("bad argument #2 to 'hash_string'"), std::string::npos);
}

TEST_F(ScriptLibrariesTest, HashTableHashesTheLeadingNumbersLowBytes)
{
    auto digestOf = [&](const std::string& table) {
        // hash_table answers a table of byte values; string.char packs them into a string
        // comparable with md5Of. EXPECT is used because ASSERT's bare return does not compile in a
        // lambda that returns a string.
        EXPECT_EQ(run("local t = hash_table(" + table + ", HASH_MD5); return string.char(table.unpack(t))"), "")
            << table;
        return stringAt(1);
    };
    // Hashing stops at the first element that is not a number, so the 4 after 'a' is left out.
    EXPECT_EQ(digestOf("{1, 2, 'a', 4}"), md5Of(QByteArray("\x01\x02", 2)));
    // 256 is 0x100, whose low byte is 0. The explicit length keeps that zero byte, which would
    // otherwise end the QByteArray at once.
    EXPECT_EQ(digestOf("{256}"), md5Of(QByteArray("\x00", 1)));
    EXPECT_EQ(digestOf("{}"), md5Of(QByteArray()));
    EXPECT_NE(run("hash_table('abc', HASH_MD5)").find("Argument #1 not a table"), std::string::npos);
    EXPECT_NE(run("hash_table('abc', 99)").find("Invalid hash method"), std::string::npos);
    EXPECT_NE(run("hash_table({1.5}, HASH_MD5)").find("number has no integer representation"), std::string::npos);
}

} // namespace
