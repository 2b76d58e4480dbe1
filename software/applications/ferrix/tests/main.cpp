#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include "appengine/compiled_resources.h"
#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "os/log_dispatch.h"
#include "scratch_user_settings.h"
#include "stream/korvel_core_types.h"

// A widget application, so that the kit's widgets can be created, painted and hovered.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const ScratchUserSettings settings;
    if (!settings.isValid())
        return 2;
    registerCompiledResources();
    QApplication app(argc, argv);
    registerDebugOutputLogSink();
    registerKorvelCoreTypes();
    registerLxObjectsTypes();
    registerLxEngineTypes();
    return RUN_ALL_TESTS();
}
