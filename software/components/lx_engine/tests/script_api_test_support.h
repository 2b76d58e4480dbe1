#pragma once

#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/script_api/script_api_registration.h"
#include "script/script_api/script_libraries.h"
#include "script_test_support.h"

namespace script_test {

// A state as the trigger-script runner prepares it (the libraries and the newest API as
// globals), with the log lines written while the test runs.
class ScriptApiTest : public ::testing::Test
{
protected:
    // Code, what it gives (result()'s text, or "error: " and a text the error message
    // holds) and the one line it logs at the script problem level (null: none).
    struct Row
    {
        const char* code;
        const char* expected;
        const char* logLine = nullptr;
    };

    ScriptApiTest()
    {
        ScriptApi::openLibraries(state.L);
        ScriptApi::registerFunctions(state.L, ScriptApi::latestVersion(), nullptr);
    }

    // "<math.type or type> <tostring>" of what the expression gives, or "error: <message>".
    std::string result(const std::string& expression)
    {
        const std::string error =
            state.run("local x = " + expression + "\nreturn (math.type(x) or type(x)) .. ' ' .. tostring(x)");
        return error.empty() ? lua_tostring(state.L, 1) : "error: " + error;
    }

    // The texts of the lines logged so far, without their line ends.
    std::vector<std::string> scriptLines() const
    {
        std::vector<std::string> lines;
        for (const auto& line : log.lines)
            lines.push_back(line.text.substr(0, line.text.find_last_not_of('\n') + 1));
        return lines;
    }

    void expectRows(std::span<const Row> rows)
    {
        for (const Row& row : rows) {
            log.lines.clear();
            const std::string actual = result(row.code);
            const std::string expected = row.expected;
            if (expected.starts_with("error: "))
                EXPECT_NE(actual.find(expected.substr(7)), std::string::npos) << row.code << " gave " << actual;
            else
                EXPECT_EQ(actual, expected) << row.code;
            EXPECT_EQ(scriptLines(), row.logLine ? std::vector<std::string>{row.logLine} : std::vector<std::string>{})
                << row.code;
            for (const auto& line : log.lines)
                EXPECT_EQ(line.level, LogCapture::scriptLevel(2)) << row.code;
        }
    }
    void expectRows(std::initializer_list<Row> rows) { expectRows(std::span<const Row>(rows.begin(), rows.size())); }

    ScriptState state;
    LogCapture log;
};

} // namespace script_test
