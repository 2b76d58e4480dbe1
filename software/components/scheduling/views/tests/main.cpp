/*
 * Hands the tests to the shared runner with a QApplication and two registration functions.
 */
#include <QtWidgets/QApplication>

#include "scheduling_registration.h"
#include "stream/korvel_core_types.h"
#include "test_main.h"

int main(int argc, char** argv)
{
    return korvel::test::runTestsIn<QApplication>(argc, argv, {&registerKorvelCoreTypes, &registerSchedulingTypes});
}
