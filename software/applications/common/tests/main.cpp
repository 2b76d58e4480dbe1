#include <QtWidgets/QApplication>

#include "lx_objects_registration.h"
#include "stream/korvel_core_types.h"
#include "test_main.h"

// A widget application, so that the project's questions can be shown and answered.
int main(int argc, char** argv)
{
    return korvel::test::runTestsIn<QApplication>(argc, argv, {&registerKorvelCoreTypes, &registerLxObjectsTypes});
}
