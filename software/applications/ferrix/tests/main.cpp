#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>

#include "appengine/compiled_resources.h"
#include "controller_comms_test_settings.h"
#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "models/zelvo_universe_owner.h"
#include "ru_dev/operations/frame_array_invalidation.h"
#include "ru_dev/presets/preset_value_converters.h"
#include "stream/korvel_core_types.h"
#include "test_main.h"
#include "touch_engine_registration.h"

// A widget application, so that the kit's widgets can be created, painted and hovered.
// Simulated touch stations draw Qt Quick with the software scene graph, as the offscreen
// platform offers no OpenGL.
int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Theme files of the same path may be replaced within a second between tests; the
    // compiled-QML cache would hand out the earlier one.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    return korvel::test::runTestsIn<QApplication>(
        argc, argv,
        {&registerCompiledResources, &registerKorvelCoreTypes, &registerLxObjectsTypes, &registerLxEngineTypes,
         &ZelvoUniverseOwner::registerMetaType, &PellixOperations::installFrameArrayInvalidation,
         &PresetTemplates::registerPresetValueConverters, &registerTouchEngineTypes, [] {
             QSettings settings;
             controller_comms_test::keepOffNetwork(settings);
         }});
}
