#include "schedule/schedule_engine.h"

#include <QCoreApplication>

#include "os/log_message.h"

namespace {
constexpr unsigned kScheduleLogCategory = 5;
constexpr int kScheduleLogSeverity = 2;
} // namespace

void EngineScheduleSwitch::setSuppressed(bool suppressed, int64_t)
{
    if (m_suppressed.exchange(suppressed, std::memory_order_relaxed) == suppressed)
        return;
    logMessage(kScheduleLogCategory, kScheduleLogSeverity, suppressed ? "Schedule is off\n" : "Schedule is on\n");
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new PlaybackAPI::ScheduleSuppressedChangeEvent(suppressed));
}

void EngineScheduleSwitch::reset()
{
}

void EngineScheduleSwitch::setDateTime(const QDate& date, int32_t millisecondsOfDay, int64_t)
{
    m_date = date;
    m_millisecondsOfDay = millisecondsOfDay;
}

void EngineScheduleSwitch::processProjectPropertiesChanges(int64_t)
{
}

QEvent::Type PlaybackAPI::ScheduleSuppressedChangeEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
