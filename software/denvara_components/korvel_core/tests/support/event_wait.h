#pragma once

// A wait on the event loop for tests that drive sockets, timers and queued calls: it runs
// the events until a condition holds, waking for every event rather than on a fixed sleep.

#include <functional>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEvent>
#include <QtCore/QTimer>

namespace korvel::test {

// Whether a wait also deletes the objects deleted later while it runs.
enum class DeferredDeletes { Run, Keep };

// Runs the event loop until the condition holds or the time is up. QTest::qWaitFor sleeps
// 10 ms between its rounds, and a request's body goes to Qt's network thread one chunk per
// round of this thread's event loop, which held an upload to some 1.6 MB/s; this wait wakes
// for every event instead.
inline bool runEventsUntil(const std::function<bool()>& condition, int milliseconds,
                           DeferredDeletes deletes = DeferredDeletes::Run)
{
    const QDeadlineTimer deadline(milliseconds);
    // A steady tick, so that the blocking wait for events looks at the deadline often.
    QTimer tick;
    tick.start(10);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // As QTest::qWaitFor does: what was deleted later goes now, outside any event loop.
        if (deletes == DeferredDeletes::Run)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace korvel::test
