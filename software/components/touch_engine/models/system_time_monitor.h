#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QTimer>

namespace Touch {

// Announces each new minute of the local clock, so that QML clocks and the schedule's
// "now" follow it without a timer of their own.
class SystemTimeMonitor : public QObject
{
    Q_OBJECT

public:
    explicit SystemTimeMonitor(QObject* parent = nullptr);

    // One tick: announces now when its minute differs from the last announced one.
    void onTick(const QDateTime& now);

signals:
    void systemTimeChanged(QDateTime now);

private:
    QTimer m_timer;
    QDateTime m_last;
};

} // namespace Touch
