#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "os/log_dispatch.h"
#include "scheduling_registration.h"
#include "stream/korvel_core_types.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    registerDebugOutputLogSink();
    registerKorvelCoreTypes();
    registerSchedulingTypes();
    return RUN_ALL_TESTS();
}
