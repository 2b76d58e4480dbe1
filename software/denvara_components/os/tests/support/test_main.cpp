#include "test_main.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace korvel::test {

int runTests(int argc, char** argv, std::initializer_list<std::function<void()>> registrations)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    for (const auto& registration : registrations)
        registration();
    return RUN_ALL_TESTS();
}

} // namespace korvel::test
