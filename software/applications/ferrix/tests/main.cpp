#include <QtWidgets/QApplication>

#include "appengine/compiled_resources.h"
#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "models/zelvo_universe_owner.h"
#include "ru_dev/operations/frame_array_invalidation.h"
#include "ru_dev/presets/preset_value_converters.h"
#include "stream/korvel_core_types.h"
#include "test_main.h"

// A widget application, so that the kit's widgets can be created, painted and hovered.
int main(int argc, char** argv)
{
    return korvel::test::runTestsIn<QApplication>(
        argc, argv,
        {&registerCompiledResources, &registerKorvelCoreTypes, &registerLxObjectsTypes, &registerLxEngineTypes,
         &ZelvoUniverseOwner::registerMetaType, &PellixOperations::installFrameArrayInvalidation,
         &PresetTemplates::registerPresetValueConverters});
}
