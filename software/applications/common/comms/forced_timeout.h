#pragma once

#include <utility>

#include <QtCore/QTimer>

// Ends a running timer's wait at once, as its time-out would: stops the timer and runs what
// its time-out runs. The test hooks of the controller table, the DALI controller and the
// highlighter use it, so that a test of a silent peer need not wait out the real seconds.
// Answers the interval that was running (a test checks the length), 0 when none ran.
template <class OnTimeout>
int forceTimeout(QTimer* timer, OnTimeout&& onTimeout)
{
    if (!timer || !timer->isActive())
        return 0;
    const int interval = timer->interval();
    timer->stop();
    std::forward<OnTimeout>(onTimeout)();
    return interval;
}
