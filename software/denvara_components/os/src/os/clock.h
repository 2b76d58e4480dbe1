#pragma once

#include <cstdint>

// Milliseconds since the system started, time spent suspended included.
uint64_t tickCount();

// The same clock under the name the KiNET scan timing reads it by: milliseconds since
// the system started, from the 64-bit tick.
inline uint64_t tickCount64()
{
    return tickCount();
}

// Milliseconds since the first call of elapsedMs() in this process; the frame
// clocks of playback and output run on it.
uint64_t elapsedMs();

// Microseconds of the monotonic high-resolution clock; 0 if there is none.
int64_t microsecondClock();
