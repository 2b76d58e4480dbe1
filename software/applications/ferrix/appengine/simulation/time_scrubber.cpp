#include "appengine/simulation/time_scrubber.h"

#include <QtCore/QTimer>

TimeScrubber::TimeScrubber(TimeCursor& cursor, QObject* parent)
    : QObject(parent)
    , m_cursor(cursor)
    , m_timer(new QTimer(this))
{
    connect(&m_cursor, &TimeCursor::timeTypeChanged, this, &TimeScrubber::onTimeTypeChanged);
    connect(&m_cursor, &TimeCursor::timeChanged, this, &TimeScrubber::onTimeChanged);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &TimeScrubber::onTimeout);
}

bool TimeScrubber::isPolling() const
{
    return m_timer->isActive();
}

void TimeScrubber::onTimeTypeChanged()
{
    // The signal's argument is not trusted: the cursor is read as it stands now.
    const std::optional<TimeCursor::TimeType> type = m_cursor.timeType();
    if (type && *type == TimeCursor::PointerTime) {
        m_timer->start();
        m_pointerTime = m_cursor.time();
        m_sentTime.reset();
        if (m_pointerTime)
            send(*m_pointerTime);
        emit started();
    } else {
        // Only a scrub ends here: the playback's own time coming to the front (the first
        // tick of a timeline held at its start, say) is no release, and would set playing a
        // simulation nobody asked to play.
        const bool scrubbing = m_timer->isActive();
        // A release between two polls let the playback go on from the time polled last, and
        // the cursor sprang back there from where the user let go.
        if (scrubbing && m_pointerTime && m_pointerTime != m_sentTime)
            send(*m_pointerTime);
        m_timer->stop();
        m_pointerTime.reset();
        m_sentTime.reset();
        if (scrubbing)
            emit finished();
    }
}

void TimeScrubber::onTimeChanged()
{
    // Only the pointer's own moves: the time that comes in front once it is cleared is not
    // where the user let go.
    const std::optional<TimeCursor::TimeType> type = m_cursor.timeType();
    if (m_timer->isActive() && type && *type == TimeCursor::PointerTime)
        m_pointerTime = m_cursor.time();
}

void TimeScrubber::onTimeout()
{
    if (const auto time = m_cursor.time())
        send(*time);
}

void TimeScrubber::send(std::chrono::milliseconds time)
{
    m_sentTime = time;
    emit timeChanged(time);
}
