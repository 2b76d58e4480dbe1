#pragma once

#include <cstdint>

#include <QtCore/QEvent>
#include <QtCore/QString>
#include <QtCore/QUuid>

// What the remote-site trigger actions hand to the application object. Nothing in this
// program handles them; the application's event handling drops them. Each event type is
// registered with Qt on first use.

// A notification for the users of the remote site.
class SendTavloAlertEvent : public QEvent
{
public:
    SendTavloAlertEvent(uint8_t notificationKind, int64_t madeAt, const QString& message);
    static QEvent::Type eventType();

    uint8_t notificationKind = 0;
    // System clock, 100 ns units since 1 January 1970.
    int64_t madeAt = 0;
    QString message;
};

// Asks the remote site to run one of its tasks.
class RunCloudTaskEvent : public QEvent
{
public:
    explicit RunCloudTaskEvent(const QUuid& taskId);
    static QEvent::Type eventType();

    QUuid taskId;
};

// Asks the remote site to send its last event again.
class RerunCloudLastEvent : public QEvent
{
public:
    RerunCloudLastEvent();
    static QEvent::Type eventType();
};
