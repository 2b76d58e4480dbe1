#pragma once

#include <functional>

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QTimer>

namespace Touch {

// Announces each new minute of the station's clock, so that QML clocks and the schedule's
// "now" follow it without a timer of their own. The clock is the local wall clock unless
// one is set: a station previewed inside a project simulation runs on the simulation's time.
class SystemTimeMonitor : public QObject
{
    Q_OBJECT

public:
    // The local date and time; an invalid one falls back on the wall clock.
    using Clock = std::function<QDateTime()>;

    explicit SystemTimeMonitor(QObject* parent = nullptr);

    // Replaces the clock (empty: the wall clock) and announces its time at once.
    void setClock(Clock clock);
    QDateTime now() const;

    // One tick: announces now when its minute differs from the last announced one.
    void onTick(const QDateTime& now);
    // A tick on the clock's own time: what its owner calls when the clock moved.
    void tick() { onTick(now()); }

signals:
    void systemTimeChanged(QDateTime now);

private:
    QTimer m_timer;
    QDateTime m_last;
    Clock m_clock;
};

} // namespace Touch
