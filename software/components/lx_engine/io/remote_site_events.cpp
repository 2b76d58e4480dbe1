#include "io/remote_site_events.h"

SendTavloAlertEvent::SendTavloAlertEvent(uint8_t kind, int64_t made, const QString& text)
    : QEvent(eventType()), notificationKind(kind), madeAt(made), message(text)
{
}

QEvent::Type SendTavloAlertEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

RunCloudTaskEvent::RunCloudTaskEvent(const QUuid& id) : QEvent(eventType()), taskId(id) {}

QEvent::Type RunCloudTaskEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

RerunCloudLastEvent::RerunCloudLastEvent() : QEvent(eventType()) {}

QEvent::Type RerunCloudLastEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
