#include <QtWidgets/QApplication>

#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "ru_dev/operations/frame_array_invalidation.h"
#include "ru_dev/presets/preset_value_converters.h"
#include "stream/korvel_core_types.h"
#include "test_main.h"

// Icons, images and the message boxes of refused commands need a widget application;
// the tests run on the offscreen platform.
int main(int argc, char** argv)
{
    return korvel::test::runTestsIn<QApplication>(
        argc, argv, {&registerKorvelCoreTypes, &registerLxObjectsTypes, &registerLxEngineTypes,
                         &PellixOperations::installFrameArrayInvalidation,
                         &PresetTemplates::registerPresetValueConverters});
}
