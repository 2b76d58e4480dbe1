#pragma once

#include <cstdint>
#include <functional>

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QTimer>

class QAction;

// The date and time of the simulated world, which schedules, astronomical times and tags
// of the project simulation run against. Frozen while the simulation does not run; while
// it runs it advances at a whole multiple (the rate, 1 to 3600) of real time, measured on
// a steady clock that also counts the time the machine slept or held the program up. The
// date and time carry the UTC spec with the local wall-clock value, so that a
// daylight-saving change of the local zone never makes the simulated clock jump.
// Resolution one second. GUI thread only.
class SimulatedAbsoluteTime : public QObject
{
    Q_OBJECT

public:
    static constexpr uint MinimumRate = 1;
    static constexpr uint MaximumRate = 3600;

    // Nanoseconds of a steady clock.
    using SteadyClock = std::function<int64_t()>;

    // Without a clock realNow is used; tests pass one they move.
    explicit SimulatedAbsoluteTime(SteadyClock steadyNow = {});
    ~SimulatedAbsoluteTime() override;

    // Measures from now on with the clock (empty: realNow), keeping the time reached; for the
    // tests of what runs on the engine's own simulated time.
    void setSteadyClock(SteadyClock steadyNow);

    QDateTime currentDateTime() const;
    uint rate() const { return m_rate; }
    bool isRunning() const { return m_tickTimer.isActive(); }
    int tickInterval() const { return m_tickTimer.interval(); }
    QAction* resetAction() const { return m_resetAction; }

    void setToCurrentTime();
    // Now, and rate 1.
    void reset();
    void setRate(uint rate);
    void setDateTime(const QDate& date, const QTime& time);
    // Runs from the time reached; stop freezes it where it got to.
    void start();
    void stop();
    // What the running clock's next tick does, at once: tells the time reached. For the
    // tests that move a steady clock of their own instead of waiting for the tick.
    void tickNow() { onTimeout(); }

    void retranslate();
    void updateIcons();

    // The simulated date and time at the steady instant, rounded to whole seconds (halves
    // to the even second).
    QDateTime computeDateTime(int64_t steadyNow) const;

    // Nanoseconds of real time that also run on while the machine sleeps or stalls the
    // program, and never jump when the wall clock is set.
    static int64_t realNow();

signals:
    void timeChanged(QDateTime dateTime);
    void rateChanged(uint rate);

private:
    int64_t now() const;
    // Moves the anchor to now, keeping the time reached; the dropped fraction of a second
    // is lost.
    void rebase();
    void storeBase(const QDateTime& dateTime);
    void onTimeout();

    QDateTime m_base;
    int64_t m_anchor = 0;
    uint m_rate = 1;
    QTimer m_tickTimer;
    QAction* m_resetAction;
    SteadyClock m_steadyNow;
};
