/*
 * Checks the text that failed checks and debug prints write to stderr, and whether the program
 * goes on afterwards. The fatal forms run as death tests, in a child process whose stderr is
 * matched against a pattern; the others run in this process with stderr captured.
 */
#include "os/failed_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

#include "os/debug_print.h"

TEST(FailedCheckDeathTest, FatalErrorWritesTheReportAndAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(fatalError("Assert: 'isStopped()' is FALSE", 42, "engine/playback.cpp"),
                 "^Error Assert: 'isStopped\\(\\)' is FALSE at line 42 in file engine/playback\\.cpp\n$");
}

TEST(FailedCheckDeathTest, CheckMacrosNameTheCondition)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // One value serves all three macros: the assert fires because its condition is false, the trap
    // and the logic error because theirs are true.
    const int running = 1;
    EXPECT_DEATH(KORVEL_ASSERT(running == 0), "Error Assert: 'running == 0' is FALSE at line [0-9]+ in file .*failed_check_test\\.cpp");
    EXPECT_DEATH(KORVEL_TRAP(running == 1), "Error Trap: 'running == 1' is TRUE at line [0-9]+ in file ");
    EXPECT_DEATH(KORVEL_LOGIC_ERROR(running > 0), "Error Logic error: 'running > 0' is TRUE at line ");
}

TEST(FailedCheck, ReportErrorWritesTheSameReportAndReturns)
{
    testing::internal::CaptureStderr();
    reportError("Assert: 'ready' is FALSE", 7, "a/b.cpp");
    const int ready = 0;
    // Reached only if reportError() returned; its report must follow the first one in the same
    // capture.
    KORVEL_REPORT_ASSERT(ready == 1);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_THAT(output, testing::StartsWith("Error Assert: 'ready' is FALSE at line 7 in file a/b.cpp\n"));
    EXPECT_THAT(output, testing::HasSubstr("Error Assert: 'ready == 1' is FALSE at line "));
}

TEST(DebugPrint, WritesTheTextUnchangedAndCutTo511Characters)
{
    testing::internal::CaptureStderr();
    debugPrint("%s=%d", "level", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "level=3") << "no newline, level or time is added";

    const std::string longText(600, 'x');
    testing::internal::CaptureStderr();
    debugPrint("%s", longText.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(511, 'x'));
}
