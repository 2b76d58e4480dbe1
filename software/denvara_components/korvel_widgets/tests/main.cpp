/*
 * Prepares the settings, application names, application object and type registrations in that
 * order, then runs the tests and returns their result. Invalid scratch settings end the program
 * with 2 before any test runs.
 */
#include <gtest/gtest.h>

#include "os/log_dispatch.h"
#include "scratch_user_settings.h"
#include "stream/korvel_core_types.h"
#include "test_app.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Declared before the app, so it is destroyed after it.
    const ScratchUserSettings settings;
    if (!settings.isValid())
        return 2;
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
