#include <QtGui/QGuiApplication>

#include "lx_objects_registration.h"
#include "stream/korvel_core_types.h"
#include "test_main.h"

// Icons and images need a GUI application; the tests run on the offscreen platform.
int main(int argc, char** argv)
{
    return korvel::test::runTestsIn<QGuiApplication>(argc, argv, {&registerKorvelCoreTypes, &registerLxObjectsTypes});
}
