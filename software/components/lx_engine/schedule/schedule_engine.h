#pragma once

#include <atomic>
#include <cstdint>

#include <QDate>
#include <QEvent>

// The schedule runner owned by the playback engine. What the engine needs of it is
// here: the suppressed switch (read by any thread without a lock), the reset, the date
// and time the simulation sets, and the notice of changed project properties. It runs
// no calendar events yet.
class EngineScheduleSwitch
{
public:
    EngineScheduleSwitch() = default;
    virtual ~EngineScheduleSwitch() = default;
    EngineScheduleSwitch(const EngineScheduleSwitch&) = delete;
    EngineScheduleSwitch& operator=(const EngineScheduleSwitch&) = delete;

    bool suppressed() const { return m_suppressed.load(std::memory_order_relaxed); }
    // When the switch changes: logs "Schedule is off" or "Schedule is on" and posts a
    // ScheduleSuppressedChangeEvent to the application object; nothing otherwise.
    virtual void setSuppressed(bool suppressed, int64_t engineTime);
    // Clears the schedule's time markers (it keeps none yet).
    virtual void reset();
    // Moves the schedule clock to the date and time of day (milliseconds since midnight).
    virtual void setDateTime(const QDate& date, int32_t millisecondsOfDay, int64_t engineTime);
    virtual void processProjectPropertiesChanges(int64_t engineTime);
    // The local date and time handed over when the tag engine starts its scene support;
    // the schedule takes no action on it.
    virtual void onLocalDateTime(const QDate&, int32_t) {}

    // The date and time that setDateTime set last; invalid before.
    QDate date() const { return m_date; }
    int32_t millisecondsOfDay() const { return m_millisecondsOfDay; }

private:
    std::atomic<bool> m_suppressed{false};
    QDate m_date;
    int32_t m_millisecondsOfDay = 0;
};

namespace PlaybackAPI {
// Posted to the application object when the schedule is switched off or on.
class ScheduleSuppressedChangeEvent : public QEvent
{
public:
    explicit ScheduleSuppressedChangeEvent(bool suppressed) : QEvent(eventType()), m_suppressed(suppressed) {}
    bool suppressed() const { return m_suppressed; }
    // Registered with Qt on first use.
    static QEvent::Type eventType();

private:
    bool m_suppressed;
};
} // namespace PlaybackAPI
