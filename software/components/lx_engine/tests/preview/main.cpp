#include <QtGui/QGuiApplication>

#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "stream/korvel_core_types.h"
#include "test_main.h"

// The previews draw pixmaps, which need the GUI application rather than the core one the
// other engine tests run under.
int main(int argc, char** argv)
{
    return korvel::test::runTestsIn<QGuiApplication>(
        argc, argv, {&registerKorvelCoreTypes, &registerLxObjectsTypes, &registerLxEngineTypes});
}
