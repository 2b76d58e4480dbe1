#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <QtCore/QFile>
#include <QtCore/QString>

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

// For a test whose rows run in child processes that run the test again from its start (the
// thread-safe style, set for as long as this lives): the folder of the test's own run, named
// in the environment variable, which the children inherit and keep, so that they work on
// the files the run made. The variable and the style go back as they were when this goes.
class SharedWithChildren
{
public:
    SharedWithChildren(const char* variable, const QString& ownFolder)
        : m_variable(variable), m_child(qEnvironmentVariableIsSet(variable)), m_style(GTEST_FLAG_GET(death_test_style))
    {
        if (!m_child)
            qputenv(m_variable, QFile::encodeName(ownFolder));
        m_folder = QFile::decodeName(qgetenv(m_variable));
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    ~SharedWithChildren()
    {
        GTEST_FLAG_SET(death_test_style, m_style);
        if (!m_child)
            qunsetenv(m_variable);
    }
    SharedWithChildren(const SharedWithChildren&) = delete;
    SharedWithChildren& operator=(const SharedWithChildren&) = delete;

    // Whether this process is one of the children.
    bool child() const { return m_child; }
    const QString& folder() const { return m_folder; }

private:
    const char* m_variable;
    bool m_child;
    std::string m_style;
    QString m_folder;
};

} // namespace child_process_outcome
