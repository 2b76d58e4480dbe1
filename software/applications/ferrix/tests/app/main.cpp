/*
 * Runs the gtest suite inside the test application, once gtest has taken its own flags out of the
 * arguments.
 */
#include <gtest/gtest.h>

#include "tests/test_application.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return runOnTestApplication(argv, [] { return RUN_ALL_TESTS(); });
}
