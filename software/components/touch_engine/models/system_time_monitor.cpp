#include "models/system_time_monitor.h"

namespace Touch {

SystemTimeMonitor::SystemTimeMonitor(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { onTick(QDateTime::currentDateTime()); });
    m_timer.start(1000);
}

void SystemTimeMonitor::onTick(const QDateTime& now)
{
    const int lastMinute = m_last.isValid() ? m_last.time().minute() : -1;
    if (now.time().minute() == lastMinute)
        return;
    m_last = now;
    emit systemTimeChanged(now);
}

} // namespace Touch
