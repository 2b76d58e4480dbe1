#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "os/log_dispatch.h"
#include "stream/korvel_core_types.h"

// A widget application, so that the kit's widgets can be created, painted and hovered.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Settings and standard folders of the tests never touch the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settingsDir;
    if (!settingsDir.isValid())
        return 2;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QApplication app(argc, argv);
    registerDebugOutputLogSink();
    registerKorvelCoreTypes();
    registerLxObjectsTypes();
    registerLxEngineTypes();
    return RUN_ALL_TESTS();
}
