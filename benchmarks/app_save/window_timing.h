#pragma once

// Timing of what the user waits for in the application's window, shared by its benchmarks:
// wall clock and thread time, the event loop run until a widget has painted, and medians.

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include <QtCore/QObject>

namespace window_timing {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to);

// A few rounds of the event loop, for what the last step posted to be handled.
void settle();

// The calling thread's processor time: beside the wall clock, it tells work that took
// longer from work that waited for a busy machine or the disk.
double threadCpuMs();

// The middle of the values once sorted; 0 for none.
double medianOf(std::vector<double> values);

// Notes when a watched widget first paints after it is armed: the start of its paint event
// (seen by an application-wide filter, since the widget may be made, or paint, while the
// event loop is held) and the end of the round of events that painted it, the time the user
// sees it by. Armed when made.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(std::function<bool(const QObject*)> isTarget);
    ~FirstPaint() override;

    void arm();
    // After each round of events: the round that painted the widget ends at `now`.
    void note(Clock::time_point now);
    bool painted() const { return m_seen.has_value(); }
    // Only once painted.
    Clock::time_point started() const { return *m_started; }
    Clock::time_point seen() const { return *m_seen; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(const QObject*)> m_isTarget;
    std::optional<Clock::time_point> m_started;
    std::optional<Clock::time_point> m_seen;
};

// Runs the event loop until every one awaited has painted, noting the others' first paints
// on the way; false if one awaited never painted.
bool processUntilPainted(std::initializer_list<FirstPaint*> awaited, std::initializer_list<FirstPaint*> others = {});

} // namespace window_timing
