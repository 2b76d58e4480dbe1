#include "models/system_time_monitor.h"

#include <utility>

namespace Touch {

namespace {

// The minute a time falls in: a jump of a whole hour or day lands on a new one too.
QDateTime minuteOf(const QDateTime& time)
{
    const QTime t = time.time();
    return QDateTime(time.date(), QTime(t.hour(), t.minute()), time.timeSpec());
}

} // namespace

SystemTimeMonitor::SystemTimeMonitor(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &SystemTimeMonitor::tick);
    m_timer.start(1000);
}

void SystemTimeMonitor::setClock(Clock clock)
{
    m_clock = std::move(clock);
    tick();
}

QDateTime SystemTimeMonitor::now() const
{
    if (m_clock) {
        const QDateTime set = m_clock();
        if (set.isValid())
            return set;
    }
    return QDateTime::currentDateTime();
}

void SystemTimeMonitor::onTick(const QDateTime& now)
{
    if (m_last.isValid() && minuteOf(now) == minuteOf(m_last))
        return;
    m_last = now;
    emit systemTimeChanged(now);
}

} // namespace Touch
