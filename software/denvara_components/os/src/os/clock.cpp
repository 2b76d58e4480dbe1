#include "os/clock.h"

#include <ctime>

namespace detail_clock {

bool readClock(clockid_t clock, timespec& now)
{
    return ::clock_gettime(clock, &now) == 0;
}

} // namespace detail_clock

uint64_t tickCount()
{
    timespec now{};
    // The boot-time clock goes on counting while the machine sleeps, as the
    // system tick count does; the monotonic clock is the fallback.
    if (!detail_clock::readClock(CLOCK_BOOTTIME, now) && !detail_clock::readClock(CLOCK_MONOTONIC, now))
        return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

uint64_t elapsedMs()
{
    static const uint64_t origin = tickCount();
    return tickCount() - origin;
}

int64_t microsecondClock()
{
    timespec now{};
    if (!detail_clock::readClock(CLOCK_MONOTONIC, now))
        return 0;
    // Whole seconds and the remainder are scaled apart, so nothing overflows.
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
