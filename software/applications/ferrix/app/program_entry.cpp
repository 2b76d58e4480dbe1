#include "app/program_entry.h"

#include <exception>

#include <QDir>
#include <QLockFile>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include "app/zelvo_app.h"
#include "appengine/compiled_resources.h"
#include "lx_engine_registration.h"
#include "lx_objects_registration.h"
#include "models/zelvo_universe_owner.h"
#include "os/crash/crash_client.h"
#include "os/log_dispatch.h"
#include "ru_dev/operations/frame_array_invalidation.h"
#include "ru_dev/presets/preset_value_converters.h"
#include "stream/korvel_core_types.h"
#include "touch_engine_registration.h"

namespace {

// Marks a running instance for as long as the process lives. Nothing waits on it or
// refuses to start because of it; it goes with the process.
constexpr const char* INSTANCE_MARKER = "orvane_zelvo-{C4CE8C1C-5AA4-4156-B026-50B1961488E6}.lock";

} // namespace

int runProgram(int argc, char** argv, const std::function<int(ZelvoApp&)>& session)
{
    registerCompiledResources();

    QLockFile instanceMarker(QDir::temp().filePath(QString::fromLatin1(INSTANCE_MARKER)));
    instanceMarker.setStaleLockTime(0);
    instanceMarker.tryLock(0);

    CrashClient crashClient;
    CrashClient::startForProcess(crashClient);

    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);

    // Persistent types are known before the first database is read.
    registerDebugOutputLogSink();
    registerKorvelCoreTypes();
    registerLxObjectsTypes();
    registerLxEngineTypes();
    // What the simulated touch stations' comms signals carry.
    registerTouchEngineTypes();
    // Universe lists group by owner and show the group as text from a QVariant.
    ZelvoUniverseOwner::registerMetaType();
    PellixOperations::installFrameArrayInvalidation();
    // Preset property edits arrive as QVariants of the editors' plain types.
    PresetTemplates::registerPresetValueConverters();

    ZelvoApp* application = nullptr;
    try {
        application = new ZelvoApp(argc, argv);
    } catch (const std::exception&) {
        CrashClient::stop(crashClient);
        return 1;
    }

    if (session) {
        QTimer::singleShot(0, application, [application, &session] { application->exit(session(*application)); });
    }
    const int result = application->exec();
    delete application;
    CrashClient::stop(crashClient);
    return result;
}
