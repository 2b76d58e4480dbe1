#pragma once

#include <cstdint>
#include <functional>

class QObject;

// Runs `function` on the GUI thread once the frame-array builder has no work queued or
// running, from the event loop and never from inside the caller: the caller returns at
// once and the builder is looked at again on later turns of the loop. A command may ask
// for it in its afterEdit, while the undo stack is still inside push(), without any
// event (and so any other command) being processed inside that push.
//
// With no builder, or an idle one, the function still waits for the next turn of the
// loop. The wait is dropped unrun when `context` is destroyed first; a null context ties
// it to the application object. GUI thread only.
void runWhenEngineIdle(QObject* context, std::function<void()> function);

// How often a pending wait looks at the builder again, in milliseconds.
inline constexpr int ENGINE_IDLE_POLL_MS = 20;

// How many times, since the program started, a pending wait found the builder busy and
// looked again later. Lets a caller see that a wait is still polling. GUI thread only.
uint64_t engineIdleBusyChecks();
