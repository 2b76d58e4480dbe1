#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "models/hold_timer.h"

namespace touch_engine_test {

// A clock the test moves by hand, and hold timers that run on it. While one lives, every
// hold timer the engine makes runs on it.
class ManualClock
{
public:
    ManualClock()
        : m_scope([this] { return std::unique_ptr<Touch::HoldTimer>(new Timer(*this)); })
    {
    }

    // Moves the clock on, firing every timer whose time has come, in time order.
    void advance(int64_t ms)
    {
        const int64_t end = m_now + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* timer : m_timers) {
                if (timer->m_active && timer->m_deadline <= end && (!next || timer->m_deadline < next->m_deadline))
                    next = timer;
            }
            if (!next)
                break;
            m_now = next->m_deadline;
            next->m_active = false;
            emit next->timeout();
        }
        m_now = end;
    }

    int64_t now() const { return m_now; }

private:
    class Timer : public Touch::HoldTimer
    {
    public:
        explicit Timer(ManualClock& clock)
            : m_clock(clock)
        {
            m_clock.m_timers.push_back(this);
        }
        ~Timer() override { std::erase(m_clock.m_timers, this); }

        void start() override
        {
            m_active = true;
            m_deadline = m_clock.m_now + HOLD_MS;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

        ManualClock& m_clock;
        bool m_active = false;
        int64_t m_deadline = 0;
    };

    int64_t m_now = 0;
    std::vector<Timer*> m_timers;
    Touch::HoldTimer::FactoryScope m_scope;
};

} // namespace touch_engine_test
