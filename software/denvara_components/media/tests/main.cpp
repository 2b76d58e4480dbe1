/*
 * Passes the command line to the shared test runner, together with registerKorvelCoreTypes.
 */
#include "stream/korvel_core_types.h"
#include "test_main.h"

int main(int argc, char** argv)
{
    return korvel::test::runTests(argc, argv, {&registerKorvelCoreTypes});
}
