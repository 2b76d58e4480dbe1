#pragma once

#include <functional>

#include <QtCore/QDateTime>

namespace Scheduling {

// Moves the schedule clock from a running simulated clock: the schedule only needs to
// hear of a time when a minute boundary has passed or the time went back, so it is
// handed on then and at no other step.
class ScheduleMinuteClock
{
public:
    using SetDateTime = std::function<void(const QDateTime&)>;

    explicit ScheduleMinuteClock(SetDateTime setDateTime) : m_setDateTime(std::move(setDateTime)) {}

    // One step of the simulated clock.
    void timeStep(const QDateTime& time);

    QDateTime nextBoundary() const { return m_nextBoundary; }

private:
    SetDateTime m_setDateTime;
    QDateTime m_last;
    QDateTime m_nextBoundary;
};

} // namespace Scheduling
