/*
 * Timing helpers built around FirstPaint, which gets its two times from different places. Its
 * event filter stamps the start while a paint event is being delivered, and processUntilPainted
 * stamps the end through note() once that round of events has returned. Filters are installed on
 * the application object, so one must exist before a FirstPaint is made and still exist when it is
 * destroyed.
 */
#include "window_timing.h"

#include <algorithm>
#include <utility>

#include <time.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QApplication>

namespace window_timing {

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void settle()
{
    for (int round = 0; round < 50; ++round)
        QApplication::processEvents();
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // An even count takes the upper of the two middle values, not their mean: 1, 2, 3, 4 gives
    // index 2, so 3.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

FirstPaint::FirstPaint(std::function<bool(const QObject*)> isTarget) : m_isTarget(std::move(isTarget))
{
    QCoreApplication::instance()->installEventFilter(this);
}

FirstPaint::~FirstPaint()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void FirstPaint::arm()
{
    m_started.reset();
    m_seen.reset();
}

void FirstPaint::note(Clock::time_point now)
{
    // A round without a start leaves the end unset, and later rounds never move an end already
    // noted.
    if (m_started && !m_seen)
        m_seen = now;
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    // The cheap tests come first, so the predicate runs only for paint events and no longer once a
    // start is held.
    if (!m_started && event->type() == QEvent::Paint && m_isTarget(watched))
        m_started = Clock::now();
    // False passes the event on; true would keep the widget from painting.
    return false;
}

bool processUntilPainted(std::initializer_list<FirstPaint*> awaited, std::initializer_list<FirstPaint*> others)
{
    const auto allPainted = [&] {
        return std::all_of(awaited.begin(), awaited.end(), [](const FirstPaint* paint) { return paint->painted(); });
    };
    // Each round handles what the one before posted; a handful suffice.
    constexpr int kRounds = 1000;
    // If all awaited have already painted, no round runs, so arm them before the step being timed.
    for (int round = 0; round < kRounds && !allPainted(); ++round) {
        QApplication::processEvents();
        const auto now = Clock::now();
        for (FirstPaint* paint : awaited)
            paint->note(now);
        for (FirstPaint* other : others)
            other->note(now);
    }
    return allPainted();
}

} // namespace window_timing
