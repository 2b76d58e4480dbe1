#include "commands/engine_idle_wait.h"

#include <memory>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include "framebuilding/timeline_builder.h"

namespace {

uint64_t busyChecks = 0;

// One pending wait: it re-arms itself on a single-shot timer until the builder is idle.
// The timers are owned by the context, so destroying it drops the wait.
void checkEngineIdle(QObject* context, std::shared_ptr<std::function<void()>> function, int delayMs)
{
    QTimer::singleShot(delayMs, context, [context, function] {
        if (TimelineBuilder::pendingCount() > 0) {
            ++busyChecks;
            checkEngineIdle(context, function, ENGINE_IDLE_POLL_MS);
            return;
        }
        (*function)();
    });
}

} // namespace

void runWhenEngineIdle(QObject* context, std::function<void()> function)
{
    if (!function)
        return;
    if (!context)
        context = QCoreApplication::instance();
    if (!context)
        return;
    checkEngineIdle(context, std::make_shared<std::function<void()>>(std::move(function)), 0);
}

uint64_t engineIdleBusyChecks()
{
    return busyChecks;
}
