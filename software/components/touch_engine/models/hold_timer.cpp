/*
 * Supplies the default hold timer, a wrapper around a QTimer, and keeps the one factory slot that
 * can replace it.
 */
#include "models/hold_timer.h"

#include <QtCore/QTimer>

namespace Touch {

namespace {

class EventLoopHoldTimer : public HoldTimer
{
public:
    EventLoopHoldTimer()
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(HOLD_MS);
        connect(&m_timer, &QTimer::timeout, this, &HoldTimer::timeout);
    }

    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

HoldTimer::Factory& installedFactory()
{
    static HoldTimer::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<HoldTimer> HoldTimer::create()
{
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<EventLoopHoldTimer>();
}

// Swaps the new factory in and keeps the old one, so nested scopes have to end in reverse order
// for each to restore the right one.
HoldTimer::FactoryScope::FactoryScope(Factory factory)
    : m_previous(std::exchange(installedFactory(), std::move(factory)))
{
}

HoldTimer::FactoryScope::~FactoryScope()
{
    installedFactory() = std::move(m_previous);
}

} // namespace Touch
