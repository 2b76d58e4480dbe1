#pragma once

#include <cstdint>

// Milliseconds since the system started, time spent suspended included.
uint64_t tickCount();

// Milliseconds since the first call of elapsedMs() in this process; the frame
// clocks of playback and output run on it.
uint64_t elapsedMs();

// Microseconds of the monotonic high-resolution clock; 0 if there is none.
int64_t microsecondClock();
