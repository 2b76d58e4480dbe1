/*
 * Instantiates the runTestsIn template for QCoreApplication here, so that callers need not include
 * that header.
 */
#include "test_main.h"

#include <QtCore/QCoreApplication>

namespace korvel::test {

int runTests(int argc, char** argv, std::initializer_list<std::function<void()>> registrations)
{
    return runTestsIn<QCoreApplication>(argc, argv, registrations);
}

} // namespace korvel::test
