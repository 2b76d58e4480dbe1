/*
 * Keeps a simulated date and time that runs at a multiple of real time. The value is computed, not
 * counted: the base plus, while the tick timer is active, the nanoseconds since the anchor times
 * the rate. Ticks only announce the current value, so a late one costs no accuracy. Before the
 * rate or the clock source changes, or the timer stops, rebase() must fold the elapsed time into
 * the base, or the change would also apply to time already past.
 */
#include "appengine/simulation/simulated_absolute_time.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>

#include "appengine/style/zelvo_app_theme.h"
#include "widgets/action_texts.h"

namespace {

constexpr int64_t NanosecondsPerSecond = 1000000000;

// Whole seconds of the nanoseconds, halves to the even second. The product of a long run
// and a high rate exceeds 64 bits, so the arithmetic is done in 128.
int64_t roundedSeconds(__int128 nanoseconds)
{
    __int128 quotient = nanoseconds / NanosecondsPerSecond;
    __int128 remainder = nanoseconds % NanosecondsPerSecond;
    // Division truncates towards zero, so a negative remainder is shifted to make the quotient a
    // floor: -1.5 s starts as -1 and -0.5 s and becomes -2 and +0.5 s. The half then stays at the
    // even -2, just as 2.5 s gives 2 and 3.5 s gives 4.
    if (remainder < 0) {
        remainder += NanosecondsPerSecond;
        --quotient;
    }
    const __int128 twice = remainder * 2;
    if (twice > NanosecondsPerSecond || (twice == NanosecondsPerSecond && (quotient & 1) != 0))
        ++quotient;
    return int64_t(quotient);
}

QDateTime utcWallClock(const QDate& date, const QTime& time)
{
    // The digits are kept as given and merely labelled UTC, so adding seconds to them meets no
    // daylight-saving change.
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

SimulatedAbsoluteTime::SimulatedAbsoluteTime(SteadyClock steadyNow)
    : m_steadyNow(std::move(steadyNow))
{
    m_tickTimer.setInterval(1000);
    connect(&m_tickTimer, &QTimer::timeout, this, &SimulatedAbsoluteTime::onTimeout);
    m_resetAction = new QAction(this);
    connect(m_resetAction, &QAction::triggered, this, &SimulatedAbsoluteTime::setToCurrentTime);
    setToCurrentTime();
    retranslate();
    updateIcons();
}

SimulatedAbsoluteTime::~SimulatedAbsoluteTime() = default;

void SimulatedAbsoluteTime::setSteadyClock(SteadyClock steadyNow)
{
    // The time run so far must be measured with the old clock and the new anchor taken from the
    // new one, since readings of two clocks need not share an origin.
    rebase();
    m_steadyNow = std::move(steadyNow);
    m_anchor = now();
}

int64_t SimulatedAbsoluteTime::now() const
{
    if (m_steadyNow)
        return m_steadyNow();
    return realNow();
}

int64_t SimulatedAbsoluteTime::realNow()
{
#ifdef CLOCK_BOOTTIME
    // The steady clock stands still while the machine sleeps or the system holds the
    // process up, and a simulated clock measured on it falls behind the wall for good;
    // the boot-time clock goes on counting then and never jumps with the wall clock.
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return int64_t(ts.tv_sec) * NanosecondsPerSecond + ts.tv_nsec;
#endif
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QDateTime SimulatedAbsoluteTime::computeDateTime(int64_t steadyNow) const
{
    if (!m_base.isValid())
        return m_base;
    // While the timer is stopped the base itself is the current value. Running at rate 60, 2.5 s
    // since the anchor add 150 s.
    const __int128 elapsed = m_tickTimer.isActive() ? __int128(steadyNow - m_anchor) * m_rate : 0;
    return m_base.addSecs(roundedSeconds(elapsed));
}

QDateTime SimulatedAbsoluteTime::currentDateTime() const
{
    return computeDateTime(now());
}

void SimulatedAbsoluteTime::storeBase(const QDateTime& dateTime)
{
    if (dateTime == m_base)
        return;
    m_base = dateTime;
    emit timeChanged(m_base);
}

void SimulatedAbsoluteTime::setToCurrentTime()
{
    const QDateTime local = QDateTime::currentDateTime();
    m_anchor = now();
    storeBase(utcWallClock(local.date(), local.time()));
}

void SimulatedAbsoluteTime::reset()
{
    setToCurrentTime();
    if (m_rate == 1)
        return;
    rebase();
    m_rate = 1;
    m_tickTimer.setInterval(1000);
    emit rateChanged(1);
}

void SimulatedAbsoluteTime::setRate(uint rate)
{
    rate = std::clamp(rate, MinimumRate, MaximumRate);
    if (rate == m_rate)
        return;
    rebase();
    m_rate = rate;
    // Aims at one tick per simulated second: rate 4 gives 250 ms. From rate 63 the division falls
    // below 16 and the floor of 16 ms would hold, each tick then covering more than a second.
    m_tickTimer.setInterval(std::clamp(int(1000 / rate), 16, 1000));
    emit rateChanged(m_rate);
}

void SimulatedAbsoluteTime::setDateTime(const QDate& date, const QTime& time)
{
    m_anchor = now();
    storeBase(utcWallClock(date, time));
}

void SimulatedAbsoluteTime::start()
{
    // A fresh anchor keeps the time spent stopped out of the simulated time.
    m_anchor = now();
    m_tickTimer.start();
}

void SimulatedAbsoluteTime::stop()
{
    // Must come before the timer stops: once it is inactive computeDateTime counts no elapsed
    // time, and the run since the last anchor would be lost.
    rebase();
    m_tickTimer.stop();
}

void SimulatedAbsoluteTime::rebase()
{
    const int64_t instant = now();
    const QDateTime reached = computeDateTime(instant);
    // The anchor moves before storeBase emits, so a listener that reads the current time during
    // the signal does not add the same elapsed time twice.
    m_anchor = instant;
    storeBase(reached);
}

void SimulatedAbsoluteTime::onTimeout()
{
    emit timeChanged(currentDateTime());
}

void SimulatedAbsoluteTime::retranslate()
{
    setActionTextAndToolTip(m_resetAction, QCoreApplication::translate("SimulatedAbsoluteTime", "Reset"),
                            QCoreApplication::translate("SimulatedAbsoluteTime",
                                                        "Set the simulated date and time to the current time"));
}

void SimulatedAbsoluteTime::updateIcons()
{
    m_resetAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("reset")));
}
