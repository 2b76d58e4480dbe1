/*
 * Advances script timers, alarms and stopwatches from periodic ticks and calls their Lua handlers.
 * Starting an object puts it in its set; each set tick walks shared copies of the running objects,
 * so handlers may change the set meanwhile. Timers and stopwatches go from Started to Running on
 * their first tick, which supplies their time base, while alarms compare the clock with a time of
 * day. A set must outlive its objects, because their destructors call back into it.
 */
#include "io_modules/iom_timers.h"

#include <vector>

#include "io_modules/iom_lua_objects.h"
#include "io_modules/iom_lua_utils.h"
#include "os/log_message.h"

namespace iom_timers_detail {

constexpr unsigned TIMERS_LOG = 5;

// A handler call that keeps the called object alive until it returns: a handler may drop
// the last script reference to its own object.
template <class T>
void callWithObject(const std::shared_ptr<T>& object, const ScriptApi::Binding::LuaRef& handler, const char* name)
{
    IoMLuaUtils::callHandlerWithArguments(object->luaState(), handler, QString::fromLatin1(name), [&](lua_State* L) {
        ScriptApi::Binding::pushObject(L, IoMShared<T>{object});
        return 1;
    });
}

} // namespace iom_timers_detail

using namespace iom_timers_detail;

// --- Sets --------------------------------------------------------------------------------

template <class T>
std::shared_ptr<T> IoMRunningSet<T>::create(lua_State* L)
{
    // The count rises here and falls in the object's destructor through forget, so stopped objects
    // count towards the limit as well.
    size_t& live = m_live[L];
    if (live >= MAX_PER_STATE) {
        logMessage(TIMERS_LOG, 2, "An IO module may keep at most %zu timers, alarms or stopwatches of one kind",
                   MAX_PER_STATE);
        return nullptr;
    }
    ++live;
    return std::make_shared<T>(static_cast<typename T::Set*>(this), L);
}

template <class T>
size_t IoMRunningSet<T>::liveCount(lua_State* L) const
{
    const auto found = m_live.find(L);
    return found == m_live.end() ? 0 : found->second;
}

template <class T>
void IoMRunningSet<T>::forget(lua_State* L)
{
    const auto found = m_live.find(L);
    // The entry goes with the last object, so the map keeps no key for a Lua state that has none
    // left.
    if (found != m_live.end() && --found->second == 0)
        m_live.erase(found);
}

template <class T>
std::vector<std::shared_ptr<T>> IoMRunningSet<T>::runningCopies() const
{
    std::vector<std::shared_ptr<T>> copies;
    copies.reserve(m_running.size());
    for (T* object : m_running) {
        // An object whose last shared reference is gone cannot be locked and is left out.
        if (std::shared_ptr<T> held = object->weak_from_this().lock())
            copies.push_back(std::move(held));
    }
    return copies;
}

// --- Timer -------------------------------------------------------------------------------

IoMTimer::IoMTimer(IoMTimerSet* set, lua_State* L) : m_set(set), m_state(L)
{
}

IoMTimer::~IoMTimer()
{
    // A timer can be destroyed while running; without this the set would keep a dangling pointer.
    m_set->erase(this);
    m_set->forget(m_state);
}

void IoMTimer::setInterval(int32_t milliseconds)
{
    if (milliseconds < 0) {
        m_interval = -1;
        logMessage(TIMERS_LOG, 2,
                   "Negative interval set for an IO module timer. Timer deactivated. Negative interval timers cannot be "
                   "activated.\n");
        stop();
        return;
    }
    // Whole 10 ms units, rounded down: 255 ms becomes 25 units and reads back as 250. An active
    // timer returns to Started, so its period begins anew at the next tick.
    m_interval = milliseconds / 10;
    if (isActive())
        m_runState = Started;
}

int32_t IoMTimer::remainingTime() const
{
    switch (m_runState) {
    case Idle:
        return -1;
    case Started:
        return int32_t(m_interval * 10);
    case Running: {
        // Measured at the last tick, not at the moment of the call. With an interval of 50, a
        // period start of 1000 and a last tick at 1020, 30 units are left, which gives 300 ms.
        const int64_t left = m_interval - (m_lastSeen - m_periodStart);
        return left > 0 ? int32_t(left * 10) : 0;
    }
    }
    return -1;
}

void IoMTimer::start()
{
    if (m_interval < 0) {
        logMessage(TIMERS_LOG, 2, "Attempt to start an IO module timer with a negative interval.\n");
        return;
    }
    m_runState = Started;
    m_set->insert(this);
}

void IoMTimer::stop()
{
    m_runState = Idle;
    m_set->erase(this);
}

void IoMTimer::tick(int64_t now)
{
    if (m_runState == Idle)
        return;
    m_lastSeen = now;
    // The first tick after a start only fixes the period's beginning, so even a zero interval does
    // not expire until the tick after it.
    if (m_runState == Started) {
        m_periodStart = now;
        m_runState = Running;
        return;
    }
    const int64_t elapsed = now - m_periodStart;
    // Engine time has gone backwards, so the period starts again from the new time.
    if (elapsed < 0)
        m_periodStart = now;
    else if (elapsed >= m_interval)
        expire(now);
}

void IoMTimer::expire(int64_t now)
{
    const int64_t interval = m_interval;
    // Stopping before the call lets the handler start the timer again without that start being
    // undone.
    if (m_singleShot)
        stop();
    callWithObject(shared_from_this(), timeoutHandler, "Timer timeout handler");
    // The handler may have changed the state. The copy held by IoMTimerSet::tick keeps this timer
    // alive here even if the script has dropped it.
    switch (m_runState) {
    case Started:
        m_periodStart = now;
        m_runState = Running;
        break;
    // With a period start of 100, an interval of 10 and a late tick at 137, the new start is 130
    // and the next expiry is due at 140. A zero interval has no grid and must not reach the
    // modulo.
    case Running:
        if (m_interval != interval) {
            logMessage(0, 5, "IO module timer not reset after interval change; restarting\n");
            start();
        }
        // Later expiries stay on the grid of the first period; missed periods are skipped.
        if (m_interval > 0)
            m_periodStart = now - ((now - m_periodStart) % m_interval);
        else
            m_periodStart = now;
        break;
    case Idle:
        break;
    }
}

void IoMTimerSet::tick(int64_t now)
{
    for (const std::shared_ptr<IoMTimer>& timer : runningCopies())
        timer->tick(now);
}

// --- Alarm -------------------------------------------------------------------------------

IoMAlarm::IoMAlarm(IoMAlarmSet* set, lua_State* L) : m_set(set), m_state(L)
{
    m_lastFired.setInvalid();
}

IoMAlarm::~IoMAlarm()
{
    m_set->erase(this);
    m_set->forget(m_state);
}

void IoMAlarm::setTime(int32_t hour, int32_t minute, int32_t second)
{
    m_timeOfDay = QTime(hour, minute, second, 0);
    // Hour 24, for example, is invalid and cancels a running alarm. A valid time does not start
    // the alarm, but a running one follows it at once.
    if (!m_timeOfDay.isValid()) {
        cancel();
        logMessage(TIMERS_LOG, 2, "Invalid time set on Alarm. Cannot start an Alarm until a valid time is set\n");
    }
}

void IoMAlarm::start()
{
    if (m_started)
        return;
    if (!m_timeOfDay.isValid()) {
        logMessage(TIMERS_LOG, 2, "Cannot start an Alarm until a valid time is set\n");
        return;
    }
    m_started = true;
    m_set->insert(this);
}

void IoMAlarm::cancel()
{
    m_started = false;
    m_set->erase(this);
}

void IoMAlarm::tick(const DateTime& now)
{
    if (!m_started || now == m_lastFired)
        return;
    // The match is to the second: an alarm for 08:30:00 does not fire on a tick at 08:30:01.
    if (now.hour != m_timeOfDay.hour() || now.minute != m_timeOfDay.minute() || now.second != m_timeOfDay.second())
        return;
    if (m_singleShot)
        cancel();
    // Holds the alarm past the handler, because m_lastFired is written afterwards. That value
    // stops an equal time from firing again, even when the handler restarts a single-shot alarm.
    const std::shared_ptr<IoMAlarm> self = shared_from_this();
    callWithObject(self, alarmHandler, "Alarm handler");
    m_lastFired = now;
}

IoMAlarmSet::IoMAlarmSet() : m_clock(&DateTime::now)
{
}

void IoMAlarmSet::tick()
{
    const std::vector<std::shared_ptr<IoMAlarm>> alarms = runningCopies();
    if (alarms.empty())
        return;
    // Read once per pass, so all the alarms are compared with the same time.
    const DateTime now = m_clock();
    for (const std::shared_ptr<IoMAlarm>& alarm : alarms)
        alarm->tick(now);
}

// --- Stopwatch ---------------------------------------------------------------------------

IoMStopwatch::IoMStopwatch(IoMStopwatchSet* set, lua_State* L) : m_set(set), m_state(L)
{
}

IoMStopwatch::~IoMStopwatch()
{
    m_set->erase(this);
    m_set->forget(m_state);
}

void IoMStopwatch::start()
{
    if (m_runState != Idle)
        return;
    m_runState = Started;
    m_set->insert(this);
}

void IoMStopwatch::stop()
{
    m_runState = Idle;
    m_set->erase(this);
}

void IoMStopwatch::reset()
{
    m_total = 0;
    if (m_runState != Idle)
        m_runState = Started;
}

// Time is added from tick to tick: ticks at 100, 103 and 107 give a total of 7 units, or 70 ms.
// Stopping keeps the total, and the first tick after a restart takes a new base, so the pause is
// not counted.
void IoMStopwatch::tick(int64_t now)
{
    if (m_runState == Started) {
        m_lastTime = now;
        m_runState = Running;
    } else if (m_runState == Running) {
        m_total += now - m_lastTime;
        m_lastTime = now;
    }
}

void IoMStopwatchSet::tick(int64_t now)
{
    for (const std::shared_ptr<IoMStopwatch>& stopwatch : runningCopies())
        stopwatch->tick(now);
}

// The member templates are defined in this source file, so each kind needs its instantiation here
// for other files to link against.
template class IoMRunningSet<IoMTimer>;
template class IoMRunningSet<IoMAlarm>;
template class IoMRunningSet<IoMStopwatch>;
