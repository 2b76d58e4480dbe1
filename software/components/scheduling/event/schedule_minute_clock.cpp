/*
 * Hands a time on at the first step, on reaching the stored boundary and on running backwards.
 */
#include "event/schedule_minute_clock.h"

namespace Scheduling {

void ScheduleMinuteClock::timeStep(const QDateTime& time)
{
    const bool wentBack = m_last.isValid() && time < m_last;
    const bool passedBoundary = !m_nextBoundary.isValid() || !(time < m_nextBoundary);
    if (wentBack || passedBoundary) {
        if (m_setDateTime)
            m_setDateTime(time);
        const QTime clock = time.time();
        // 12:03:20.500 adds 60000 - 20000 - 500 = 39500 ms, giving 12:04:00.
        m_nextBoundary = time.addMSecs(60000 - clock.second() * 1000 - clock.msec());
    }
    m_last = time;
}

} // namespace Scheduling
