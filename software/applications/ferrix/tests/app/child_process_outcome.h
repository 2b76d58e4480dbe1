#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

// For a row of hostile input run in a child process of its own (EXPECT_EXIT in the
// thread-safe style, ExitedWithCode(0)), so that an input that ends the program fails its
// row and not the run.
namespace child_process_outcome {

// Runs the check here and ends the process: status 0 when every expectation held, else 1
// with the failures written to stderr, where the parent shows them.
[[noreturn]] inline void endWithTheOutcome(const std::function<void()>& check)
{
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        check();
    }
    for (int i = 0; i < failures.size(); ++i) {
        const ::testing::TestPartResult& failure = failures.GetTestPartResult(i);
        std::fprintf(stderr, "%s:%d: %s\n", failure.file_name() ? failure.file_name() : "?", failure.line_number(),
                     failure.message());
    }
    std::fflush(stderr);
    std::_Exit(failures.size() == 0 ? 0 : 1);
}

} // namespace child_process_outcome
