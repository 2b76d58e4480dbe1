#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "os/log_dispatch.h"
#include "stream/korvel_core_types.h"

// The previews draw pixmaps, which need the GUI application rather than the core one the
// other engine tests run under.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs without the tests' environment; no display is ever needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerDebugOutputLogSink();
    registerKorvelCoreTypes();
    registerLxObjectsTypes();
    registerLxEngineTypes();
    return RUN_ALL_TESTS();
}
