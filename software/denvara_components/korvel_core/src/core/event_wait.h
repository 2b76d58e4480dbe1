#pragma once

#include <functional>

// Runs the calling thread's events until `done` answers true, sleeping while none come:
// a wait of minutes (a controller's transfer) costs no processor time, where a loop of
// QCoreApplication::processEvents(flags, maxTime) spins a core (that overload runs only
// what is pending and never waits). A timer wakes the thread every `lookEveryMs` for what
// changes without an event of its own, such as a cancel flag set by another thread. The
// thread needs an event dispatcher.
void processEventsUntil(const std::function<bool()>& done, int lookEveryMs = 50);
