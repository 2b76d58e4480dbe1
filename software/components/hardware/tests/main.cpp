/*
 * Hands the command line to the shared test runner and returns its result as the exit status.
 */
#include "test_main.h"

int main(int argc, char** argv)
{
    return korvel::test::runTests(argc, argv);
}
