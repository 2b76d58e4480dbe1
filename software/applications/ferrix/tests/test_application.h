#pragma once

#include <cstdint>
#include <functional>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/compiled_resources.h"
#include "appengine/walkthrough/walkthrough.h"
#include "commands/operations/zelvo_project_initialiser.h"
#include "controller_comms_test_settings.h"
#include "interface/interface_constants.h"
#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "os/crash/crash_client.h"
#include "os/log_dispatch.h"
#include "ru_dev/operations/frame_array_invalidation.h"
#include "ru_dev/presets/preset_value_converters.h"
#include "scratch_user_settings.h"
#include "stream/korvel_core_types.h"

// The application object itself, for the programs that run over it (its tests, the
// benchmark of its Save): one ZelvoApp for the whole run, launched as the event loop would
// launch it. Runs `run` while it lives and returns what that returns, or 2 when the run
// could have no scratch user folders.
inline int runOnTestApplication(char** argv, const std::function<int()>& run)
{
    const ScratchUserSettings settings;
    if (!settings.isValid())
        return 2;

    // The process's own crash-information block, as the program's entry gives it.
    CrashClient::setSharedMemoryKey(uint32_t(QCoreApplication::applicationPid()));

    // The application's engine starts its controller table at once.
    {
        QSettings comms(QString::fromLatin1(ZelvoApp::ORGANISATION_NAME), QString::fromLatin1(ZelvoApp::APPLICATION_NAME));
        controller_comms_test::keepOffNetwork(comms);
    }

    // Only the program's name reaches the application's command line.
    registerCompiledResources();
    int appArgc = 1;
    ZelvoApp app(appArgc, argv);
    // Runs that only need a new project get one without the new-project helper; the tests
    // of the helper run it themselves.
    app.setNewProjectRunner(&ZelvoApp::defaultProjectInitialiser);
    registerDebugOutputLogSink();
    registerKorvelCoreTypes();
    registerLxObjectsTypes();
    registerLxEngineTypes();
    PellixOperations::installFrameArrayInvalidation();
    PresetTemplates::registerPresetValueConverters();
    QCoreApplication::sendPostedEvents(&app);
    // The tour would start with the first new project of whichever test runs first; the
    // tests that want it reset the flag themselves.
    if (app.engine())
        markWalkthroughSeen(*app.engine()->helpServices().walkthroughSettings(),
                            InterfaceConstants::guiTourWalkthroughId);
    return run();
}
