#include <gtest/gtest.h>

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "os/log_dispatch.h"
#include "stream/korvel_core_types.h"
#include "test_app.h"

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
    QCoreApplication::setOrganizationName(QStringLiteral("KorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("korvel_widgets_tests"));

    widgets_test::TestApp app(argc, argv);
    registerDebugOutputLogSink();
    registerKorvelCoreTypes();
    widgets_test::registerWidgetsTestTypes();
    ProgressHandler progress(nullptr, nullptr, nullptr);
    app.onLaunched(progress);
    return RUN_ALL_TESTS();
}
