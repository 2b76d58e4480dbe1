#include "appengine/simulation/time_scrubber.h"

#include <QtCore/QTimer>

TimeScrubber::TimeScrubber(TimeCursor& cursor, QObject* parent)
    : QObject(parent)
    , m_cursor(cursor)
    , m_timer(new QTimer(this))
{
    connect(&m_cursor, &TimeCursor::timeTypeChanged, this, &TimeScrubber::onTimeTypeChanged);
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
        if (const auto time = m_cursor.time())
            emit timeChanged(*time);
        emit started();
    } else {
        m_timer->stop();
        emit finished();
    }
}

void TimeScrubber::onTimeout()
{
    if (const auto time = m_cursor.time())
        emit timeChanged(*time);
}
