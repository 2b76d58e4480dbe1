#include "test_main.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "os/log_dispatch.h"

namespace korvel::test {

int runTests(int argc, char** argv, std::initializer_list<std::function<void()>> registrations)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    // Runtime log lines show up in the test output beside the failures they explain.
    registerDebugOutputLogSink();
    for (const auto& registration : registrations)
        registration();
    return RUN_ALL_TESTS();
}

} // namespace korvel::test
