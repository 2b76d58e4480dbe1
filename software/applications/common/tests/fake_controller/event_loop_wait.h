#pragma once

#include <functional>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

// Waits of the network tests: the event loop runs while they wait.
namespace comms_test {

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 4000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void spin(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

} // namespace comms_test
