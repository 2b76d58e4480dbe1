/*
 * Wraps a repeating 100 ms QTimer whose ticks are relayed as the class's own timeout signal, which
 * force() also emits directly without touching the timer.
 */
#include "appengine/simulation/forceable_timer.h"

#include <QtCore/QTimer>

ForceableTimer::ForceableTimer(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &ForceableTimer::timeout);
}

void ForceableTimer::start()
{
    m_timer->start();
}

void ForceableTimer::stop()
{
    m_timer->stop();
}

void ForceableTimer::force()
{
    emit timeout();
}

bool ForceableTimer::isActive() const
{
    return m_timer->isActive();
}
