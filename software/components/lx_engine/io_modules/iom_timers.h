#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <QtCore/QTime>

#include "core/date_time.h"
#include "script/binding/lua_binding.h"
#include <vector>

struct lua_State;

// The interval timers, time-of-day alarms and stopwatches of IO-module scripts. None owns
// an operating-system timer: the runtime keeps one set of running objects per kind and
// advances them on every refresh, timers and stopwatches in engine time (10 ms units),
// alarms by the local time of day. Scripts hold the objects through shared references;
// a set only points at the running ones, and an object leaves its set when it goes.
//
// A script cannot exhaust memory or the runtime thread with them: each Lua state may keep
// at most MAX_PER_STATE objects of each kind alive at once, and a creation beyond that is
// refused (the script gets nil) with a log line.

// The running objects of one kind and the count of live objects per Lua state.
template <class T>
class IoMRunningSet
{
public:
    static constexpr size_t MAX_PER_STATE = 1000;

    // The new object of L, or null (logged) when L has as many as it may keep.
    std::shared_ptr<T> create(lua_State* L);
    void insert(T* object) { m_running.insert(object); }
    void erase(T* object) { m_running.erase(object); }
    bool contains(const T* object) const { return m_running.count(const_cast<T*>(object)) != 0; }
    size_t runningCount() const { return m_running.size(); }
    size_t liveCount(lua_State* L) const;
    // Called by an object as it goes.
    void forget(lua_State* L);

protected:
    // The running objects as shared references, in set order: handlers may start, stop or
    // drop any object while the copies are visited.
    std::vector<std::shared_ptr<T>> runningCopies() const;

private:
    std::set<T*> m_running;
    std::map<lua_State*, size_t> m_live;
};

class IoMTimerSet;
class IoMAlarmSet;
class IoMStopwatchSet;

class IoMTimer : public std::enable_shared_from_this<IoMTimer>
{
public:
    using Set = IoMTimerSet;
    enum State : int32_t { Idle = 0, Started = 1, Running = 2 };

    IoMTimer(IoMTimerSet* set, lua_State* L);
    ~IoMTimer();
    IoMTimer(const IoMTimer&) = delete;
    IoMTimer& operator=(const IoMTimer&) = delete;

    lua_State* luaState() const { return m_state; }
    State state() const { return m_runState; }
    bool isActive() const { return m_runState != Idle; }
    bool singleShot() const { return m_singleShot; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    // In milliseconds: the interval in 10 ms units times 10 (-10 after a refused negative).
    int32_t interval() const { return int32_t(m_interval * 10); }
    void setInterval(int32_t milliseconds);
    int32_t remainingTime() const;
    void start();
    void stop();

    ScriptApi::Binding::LuaRef timeoutHandler;

private:
    friend class IoMTimerSet;
    void tick(int64_t now);
    void expire(int64_t now);

    IoMTimerSet* m_set;
    lua_State* m_state;
    State m_runState = Idle;
    bool m_singleShot = false;
    int64_t m_periodStart = 0;
    int64_t m_interval = 0;
    int64_t m_lastSeen = INT64_MAX;
};

class IoMTimerSet : public IoMRunningSet<IoMTimer>
{
public:
    void tick(int64_t now);
};

class IoMAlarm : public std::enable_shared_from_this<IoMAlarm>
{
public:
    using Set = IoMAlarmSet;
    IoMAlarm(IoMAlarmSet* set, lua_State* L);
    ~IoMAlarm();
    IoMAlarm(const IoMAlarm&) = delete;
    IoMAlarm& operator=(const IoMAlarm&) = delete;

    lua_State* luaState() const { return m_state; }
    bool isActive() const { return m_started; }
    bool singleShot() const { return m_singleShot; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool conditionValid() const { return m_timeOfDay.isValid(); }
    void setTime(int32_t hour, int32_t minute, int32_t second);
    void start();
    void cancel();

    ScriptApi::Binding::LuaRef alarmHandler;

private:
    friend class IoMAlarmSet;
    void tick(const DateTime& now);

    IoMAlarmSet* m_set;
    lua_State* m_state;
    bool m_started = false;
    bool m_singleShot = true;
    QTime m_timeOfDay;
    DateTime m_lastFired;
};

class IoMAlarmSet : public IoMRunningSet<IoMAlarm>
{
public:
    using Clock = std::function<DateTime()>;
    // Reads DateTime::now(); tests give a clock of their own.
    IoMAlarmSet();
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void tick();

private:
    Clock m_clock;
};

class IoMStopwatch : public std::enable_shared_from_this<IoMStopwatch>
{
public:
    using Set = IoMStopwatchSet;
    enum State : int32_t { Idle = 0, Started = 1, Running = 2 };

    IoMStopwatch(IoMStopwatchSet* set, lua_State* L);
    ~IoMStopwatch();
    IoMStopwatch(const IoMStopwatch&) = delete;
    IoMStopwatch& operator=(const IoMStopwatch&) = delete;

    lua_State* luaState() const { return m_state; }
    bool isActive() const { return m_runState != Idle; }
    // In milliseconds, as a 32-bit count.
    int32_t elapsed() const { return int32_t(m_total * 10); }
    void start();
    void stop();
    void reset();

private:
    friend class IoMStopwatchSet;
    void tick(int64_t now);

    IoMStopwatchSet* m_set;
    lua_State* m_state;
    State m_runState = Idle;
    int64_t m_lastTime = 0;
    int64_t m_total = 0;
};

class IoMStopwatchSet : public IoMRunningSet<IoMStopwatch>
{
public:
    void tick(int64_t now);
};
