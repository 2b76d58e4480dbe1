#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

#include "lx_objects_registration.h"
#include "os/log_dispatch.h"
#include "stream/korvel_core_types.h"

// Icons and images need a GUI application; the tests run on the offscreen platform.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerDebugOutputLogSink();
    registerKorvelCoreTypes();
    registerLxObjectsTypes();
    return RUN_ALL_TESTS();
}
