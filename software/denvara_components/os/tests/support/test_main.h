#pragma once

#include <functional>
#include <initializer_list>

#include <gtest/gtest.h>

#include <QtCore/QtGlobal>

#include "os/log_dispatch.h"
#include "scratch_user_settings.h"

namespace korvel::test {

// Runs every test of the executable in an application object of the given kind
// (QCoreApplication, QGuiApplication, QApplication), after calling the given start-up
// registrations once, as the application does before it reads any stream. The run has a
// home and standard folders of its own (ScratchUserSettings), and runtime log lines show
// up in the test output beside the failures they explain.
template <class Application>
int runTestsIn(int argc, char** argv, std::initializer_list<std::function<void()>> registrations = {})
{
    ::testing::InitGoogleTest(&argc, argv);
    const ScratchUserSettings settings;
    if (!settings.isValid())
        return 2;
    // Test discovery runs without the tests' environment; no display is ever needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    registerDebugOutputLogSink();
    for (const auto& registration : registrations)
        registration();
    return RUN_ALL_TESTS();
}

// The same in a QCoreApplication.
int runTests(int argc, char** argv, std::initializer_list<std::function<void()>> registrations = {});

} // namespace korvel::test
