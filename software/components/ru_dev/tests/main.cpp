#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "os/log_dispatch.h"
#include "stream/korvel_core_types.h"

// Icons, images and the message boxes of refused commands need a widget application;
// the tests run on the offscreen platform.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerDebugOutputLogSink();
    registerKorvelCoreTypes();
    registerLxObjectsTypes();
    registerLxEngineTypes();
    return RUN_ALL_TESTS();
}
