/*
 * Runs the GoogleTest suite under a QApplication, after registering the log sink and the stream
 * and object types for the tests.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "lx_objects_registration.h"
#include "os/log_dispatch.h"
#include "stream/korvel_core_types.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The discovery table reads the application palette.
    QApplication app(argc, argv);
    registerDebugOutputLogSink();
    registerKorvelCoreTypes();
    registerLxObjectsTypes();
    return RUN_ALL_TESTS();
}
