/*
 * Drives the script-facing IO services, from timers to serial streams, through a module's Lua
 * state. A test runs script text, moves engine time with tick(), then compares the text of Lua
 * expressions and the captured log with what it expects. Scripts work in milliseconds while ticks
 * count units of 10 ms, so the numbers on the two sides differ by a factor of ten. Resources reach
 * the scripts as Lua globals pushed from C++, because bind() takes such an object. The alarm test
 * stands apart: it builds its own alarm set, feeds it a local clock variable and ticks it
 * directly.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "io/trigger_manager.h"
#include "io_modules/io_modules_api.h"
#include "io_modules/iom_gpio.h"
#include "io_modules/iom_lua_objects.h"
#include "io_modules/iom_runtime_module.h"
#include "io_modules/iom_serial.h"
#include "io_modules/iom_stream.h"
#include "io_modules/iom_timers.h"
#include "io_modules_test_support.h"
#include "script/binding/lua_binding.h"

namespace iom_services_test {

using iom_test::ModuleProject;
using iom_test::ThreadLog;

// A running runtime (with its timers, alarms, stopwatches, serial ports and inputs) and a
// module's Lua state in which the test runs code against the 2.0.0 API. Ticks go through
// the engine's path: the runtime thread refreshes while the test waits.
struct IoMServices : ::testing::Test, iom_test::RunningModule
{
    void SetUp() override
    {
        // A fatal googletest assertion returns only from the function that raised it, so a failed
        // start would not end SetUp. The check that follows keeps script from running in a state
        // that may not have been set up.
        startModule("Services", SoftwareVersion(2, 0, 0));
        if (!HasFatalFailure())
            run("api = iomodulesV200");
    }
    void TearDown() override { stopModule(); }
    void tick(int64_t time) { IoModulesApi::timeTick(time); }
    // A serial-port property value as the global name.
    void setPort(const char* name, const SerialResource& port)
    {
        // pushObject leaves the value on the Lua stack and lua_setglobal pops it, so the stack
        // ends at its old height.
        ScriptApi::Binding::pushObject(L, port);
        lua_setglobal(L, name);
    }

    // As a fixture member it exists before SetUp starts the runtime and outlives TearDown. The
    // tests never clear it, so each count is a total since the test began.
    ThreadLog log;
};

TEST_F(IoMServices, TimerPropertiesReadBackInMillisecondsAndRefuseNegativeIntervals)
{
    run("t = api.Timer.new()");
    // An unstarted timer reports -1 for its remaining time, which scripts see as unsigned 32 bits:
    // 2^32 - 1.
    EXPECT_EQ(value("t.remaining_time"), "4294967295");
    EXPECT_EQ(value("t.active"), "false");
    // Intervals are kept in whole ticks, so 25 ms becomes 2 ticks and reads back as 20.
    run("t.interval = 25");
    EXPECT_EQ(value("t.interval"), "20");
    run("t:start()");
    EXPECT_EQ(value("t.remaining_time"), "20");
    // The first tick after start() only begins the period. The second uses up one of the two
    // ticks, which leaves 10 ms.
    tick(100);
    tick(101);
    EXPECT_EQ(value("t.remaining_time"), "10");
    // Rounding goes downwards here: -5 ms becomes -1 tick, or -10 ms, and reads back as 2^32 - 10
    // = 4294967286. Setting it also stops the running timer.
    run("t.interval = -5");
    EXPECT_EQ(value("t.active"), "false");
    EXPECT_EQ(value("t.interval"), "4294967286");
    EXPECT_TRUE(log.contains("Negative interval set for an IO module timer. Timer deactivated.")) << log.all();
    run("t:start()");
    EXPECT_EQ(value("t.active"), "false");
    EXPECT_TRUE(log.contains("Attempt to start an IO module timer with a negative interval.")) << log.all();
}

TEST_F(IoMServices, TimersExpireOnTheirGridAndSkipMissedPeriods)
{
    // The first timer sets no interval and so expires on each tick after the one that starts its
    // period. The second lasts 10 ticks.
    run("zero = api.Timer.new(); zero.timeout_handler = function(t) print('zero fired') end; zero:start()\n"
        "late = api.Timer.new(); late.interval = 100\n"
        "late.timeout_handler = function(t) print('late fired', t.remaining_time) end; late:start()");
    tick(0);  // both start their first period
    EXPECT_EQ(log.count("zero fired"), 0);
    tick(1);
    EXPECT_EQ(log.count("zero fired"), 1);
    tick(2);
    EXPECT_EQ(log.count("zero fired"), 2);
    run("zero:stop()");
    // 3.5 intervals late: one expiry, and the next stays on the grid of 0, 10, 20, ...
    tick(35);
    // The expiries due at ticks 10, 20 and 30 collapse into one at 35. The next is due at 40, not
    // at 45, so a late tick does not shift the grid.
    EXPECT_EQ(log.count("late fired"), 1);
    tick(39);
    EXPECT_EQ(log.count("late fired"), 1);
    tick(40);
    EXPECT_EQ(log.count("late fired"), 2);
    EXPECT_EQ(log.count("zero fired"), 2) << "a stopped timer never fires again";
}

TEST_F(IoMServices, ASingleShotTimerIsInactiveInItsHandlerAndCanRestartThere)
{
    // Only the first firing restarts the timer, so the test can tell a restart made in the handler
    // from a timer that merely repeats. The interval is 5 ticks.
    run("s = api.Timer.new(); s.interval = 50; s.single_shot = true; fires = 0\n"
        "s.timeout_handler = function(t) fires = fires + 1; print('inside active', t.active)\n"
        "  if fires == 1 then t:start() end end\n"
        "s:start()");
    tick(0);
    tick(5);
    EXPECT_TRUE(log.contains("inside active\tfalse")) << log.all();
    EXPECT_EQ(value("s.active"), "true");
    // Restarted at tick 5, the timer is next due at 10, so tick 9 must leave the count alone.
    tick(9);
    EXPECT_EQ(value("fires"), "1");
    tick(10);  // the restarted period counts from the tick that fired it
    EXPECT_EQ(value("fires"), "2");
    EXPECT_EQ(value("s.active"), "false");
    tick(100);
    EXPECT_EQ(value("fires"), "2");
}

TEST_F(IoMServices, ATimerDroppedInItsOwnHandlerIsNeverTouchedAgain)
{
    // The handler clears the only global reference and forces a collection during its own call.
    // Its parameter t is then the one script reference left.
    run("doomed = api.Timer.new(); doomed.interval = 10\n"
        "doomed.timeout_handler = function(t) print('doomed fired'); doomed = nil; collectgarbage(); collectgarbage() end\n"
        "doomed:start()\n"
        "other = api.Timer.new(); other.interval = 10\n"
        "other.timeout_handler = function(t) print('other fired') end; other:start()");
    tick(0);
    tick(1);  // the handler holds the timer while it runs, so it survives its own collection
    EXPECT_EQ(log.count("doomed fired"), 1) << log.all();
    tick(2);  // still running until the collector finds it unreferenced
    // Once the handler has returned, nothing in the script refers to the timer, so a full
    // collection can remove it. Only the other timer may remain in the running set.
    run("collectgarbage(); collectgarbage()");
    EXPECT_EQ(IoModulesApi::timerRegistry()->runningCount(), 1u) << "the dropped timer left its set";
    // Whether tick 2 still fired the dropped timer depends on when the collector ran, so the test
    // compares with the count taken here instead of a fixed number.
    const int doomedBefore = log.count("doomed fired");
    tick(3);
    EXPECT_EQ(log.count("doomed fired"), doomedBefore) << log.all();
    // The other timer has a one-tick interval and fires at ticks 1, 2 and 3, undisturbed by its
    // neighbour's removal from the set.
    EXPECT_EQ(log.count("other fired"), 3) << log.all();
}

TEST_F(IoMServices, AStateKeepsABoundedNumberOfTimers)
{
    // The table keeps 1000 timers reachable, so the limit is met exactly and the next new()
    // returns nil with a log entry instead of raising an error.
    run("kept = {}\n"
        "for i = 1, 1000 do kept[i] = api.Timer.new() end\n"
        "extra = api.Timer.new()");
    EXPECT_EQ(value("extra"), "nil");
    EXPECT_TRUE(log.contains("may keep at most 1000")) << log.all();
    // Clearing the slot alone is not enough: the timer counts until it is collected, hence the
    // forced collection before the next new().
    run("kept[1] = nil; collectgarbage(); collectgarbage(); extra = api.Timer.new()");
    EXPECT_NE(value("extra"), "nil") << "a dropped timer makes room";
}

TEST_F(IoMServices, StopwatchesCountEngineTime)
{
    run("w = api.Stopwatch.new(); w:start()");
    // Counting starts at the first tick after start(), not at the call: from tick 10 to tick 15 is
    // 5 ticks, or 50 ms.
    tick(10);
    tick(15);
    EXPECT_EQ(value("w.elapsed"), "50");
    // Resetting a running stopwatch keeps it running but drops its starting point. The next tick
    // sets a new one, so the ticks from 15 to 20 are not counted.
    run("w:reset()");
    tick(20);  // counting resumes from this tick
    EXPECT_EQ(value("w.elapsed"), "0");
    tick(22);
    EXPECT_EQ(value("w.elapsed"), "20");
    run("w:stop()");
    tick(30);
    EXPECT_EQ(value("w.elapsed"), "20");
    EXPECT_EQ(value("w.active"), "false");
    // Resetting a stopped stopwatch clears the time without starting it.
    run("w:reset()");
    EXPECT_EQ(value("w.elapsed"), "0");
    EXPECT_EQ(value("w.active"), "false");
}

TEST_F(IoMServices, AlarmsFireOnceInTheirSecond)
{
    DateTime now;
    now.year = 26;
    now.month = 11;
    now.day = 17;
    now.hour = 7;
    now.minute = 30;
    now.second = 0;
    // Declared after the clock variable, which the lambda captures by reference, so the set is
    // destroyed first and never reads a dead variable.
    IoMAlarmSet alarms;
    alarms.setClock([&] { return now; });
    // Alarms made for the state by the set itself; the handler is a script function.
    std::shared_ptr<IoMAlarm> alarm = alarms.create(L);
    run("api = iomodulesV200; return function(a) print('alarm fired', a.active) end");
    // run() leaves the returned function on top of the stack. The reference must be taken before
    // the pop, which would otherwise drop the function.
    alarm->alarmHandler = ScriptApi::Binding::LuaRef(L, -1);
    lua_pop(L, 1);

    alarm->setTime(25, 0, 0);
    EXPECT_FALSE(alarm->conditionValid());
    EXPECT_TRUE(log.contains("Invalid time set on Alarm.")) << log.all();
    alarm->start();
    EXPECT_FALSE(alarm->isActive());
    EXPECT_TRUE(log.contains("Cannot start an Alarm until a valid time is set")) << log.all();

    alarm->setTime(7, 30, 1);
    alarm->setSingleShot(false);
    alarm->start();
    alarms.tick();
    EXPECT_EQ(log.count("alarm fired"), 0);
    now.second = 1;
    // Three ticks fall within 07:30:01 and must give one firing, since ticks come far more often
    // than once a second.
    alarms.tick();
    alarms.tick();
    alarms.tick();
    EXPECT_EQ(log.count("alarm fired\ttrue"), 1) << "a repeating alarm fires once in its second";
    now.day = 18;
    alarms.tick();
    EXPECT_EQ(log.count("alarm fired"), 2) << "and again the next day";
    // A single shot is already inactive when its handler runs, so this firing prints false where
    // the two before it printed true.
    alarm->setSingleShot(true);
    now.day = 19;
    alarms.tick();
    EXPECT_EQ(log.count("alarm fired\tfalse"), 1) << "a single shot is cancelled before its handler";
    EXPECT_FALSE(alarm->isActive());
    // The test's own pointer goes first; while it is held, the collection below could not bring
    // the live count to zero.
    alarm.reset();
    // The handler's argument kept a reference in the state; it must go before this set does.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(alarms.runningCount(), 0u);
    EXPECT_EQ(alarms.liveCount(L), 0u);
}

TEST_F(IoMServices, InputsAndOutputsBindEachResourceOnce)
{
    ScriptApi::Binding::pushObject(L, AnalogInputResource(1, 0, 3));
    lua_setglobal(L, "analog");
    ScriptApi::Binding::pushObject(L, DigitalInputResource(2, 0, 1));
    lua_setglobal(L, "button");
    ScriptApi::Binding::pushObject(L, DigitalOutputResource(3, 0, 1));
    lua_setglobal(L, "relay");

    run("a = api.AnalogInput.new()");
    EXPECT_EQ(value("a.level"), "nil");
    EXPECT_EQ(value("a:bind(analog)"), "true");
    EXPECT_EQ(value("a.level"), "0");
    run("a:close()");
    EXPECT_EQ(value("a.level"), "nil");

    run("first = api.DigitalInput.new(); second = api.DigitalInput.new()");
    EXPECT_EQ(value("first:bind(button)"), "true");
    // The resource belongs to the first object that binds it. A second bind returns false and
    // leaves that object unbound.
    EXPECT_EQ(value("second:bind(button)"), "false");
    EXPECT_EQ(value("first.state"), "false");
    EXPECT_EQ(value("first.held"), "false");
    EXPECT_EQ(value("second.held"), "false");
    // Of the three reads above, only the one on the unbound second input logs, which gives the
    // count of one.
    EXPECT_EQ(log.count("Queried state of unbound DigitalInput"), 1);
    run("first:close()");
    EXPECT_EQ(value("second:bind(button)"), "true");
    run("first:close()");  // closing again leaves the second binding alone
    EXPECT_EQ(value("first:bind(button)"), "false");

    // A value written before binding is not remembered: the state still reads false.
    run("out = api.DigitalOutput.new(); out.state = true");
    EXPECT_EQ(value("out.state"), "false");
    EXPECT_TRUE(log.contains("Queried state of unbound DigitalOutput")) << log.all();
    EXPECT_EQ(value("out:bind(relay)"), "true");
    run("out.state = true");
    EXPECT_EQ(value("out.state"), "true");
    // Written values count by their Lua truth: 0 switches on, nil off.
    run("out.state = false; out.state = 0");
    EXPECT_EQ(value("out.state"), "true");
    run("out.state = nil");
    EXPECT_EQ(value("out.state"), "false");
    EXPECT_NE(error("out:bind(nil)").find("nil passed to reference"), std::string::npos);
    // An object that goes while bound releases its resource.
    run("out = nil; collectgarbage(); collectgarbage(); again = api.DigitalOutput.new()");
    EXPECT_EQ(value("again:bind(relay)"), "true");
}

TEST_F(IoMServices, SerialPortsTakeWritesUntilTheNextRefresh)
{
    setPort("port", SerialResource(1, 2));
    run("a = api.Serial.new(); b = api.Serial.new()");
    EXPECT_EQ(value("a:bind(port)"), "true");
    EXPECT_EQ(value("b:bind(port)"), "false");
    EXPECT_EQ(value("a:open(api.Serial.READ_WRITE_MODE)"), "true");
    // The extra 16 makes the mode one that open() refuses, and it says so in the log.
    EXPECT_EQ(value("b:open(api.Serial.READ_WRITE_MODE + 16)"), "false");
    EXPECT_TRUE(log.contains("Serial: Unsupported open mode")) << log.all();
    EXPECT_EQ(value("a:write_string('hello')"), "5");
    EXPECT_EQ(value("a.bytes_to_write"), "5");
    // Written bytes wait in the outgoing count only. Nothing has been received, so the reading
    // side is at its end.
    EXPECT_EQ(value("a.at_end"), "true");
    EXPECT_EQ(value("a.can_read_line"), "false");
    run("b:close()");
    EXPECT_EQ(value("a.bytes_to_write"), "5") << "closing the second leaves the first's port";
    tick(1);
    EXPECT_EQ(value("a.bytes_to_write"), "0");
    run("a.about_to_close_handler = function(s) print('closing', s.is_open) end\n"
        "a:close(); print('closed')");
    EXPECT_EQ(log.count("closing"), 1) << log.all();
    // The handler runs inside close(), so its output must precede the line printed after the call.
    // The close also frees the port for the second object.
    EXPECT_LT(log.all().find("closing"), log.all().find("closed"));
    EXPECT_EQ(value("b:bind(port)"), "true");
}

TEST_F(IoMServices, StreamsWithoutADeviceAndTheAsyncConvention)
{
    // A serial stream whose device is taken away acts as a stream without a device.
    run("s = api.Serial.new()");
    // The comma expression pushes the global and then yields its index, -1. Copying the shared
    // pointer lets the test use the stream after the stack entry is popped.
    std::shared_ptr<IoMSerial> serial = ScriptApi::Binding::checkObject<IoMShared<IoMSerial>>(L, (lua_getglobal(L, "s"), -1)).object;
    lua_pop(L, 1);
    serial->setDevice(nullptr);
    EXPECT_EQ(value("s.at_end"), "true");
    EXPECT_EQ(value("s.bytes_available"), "0");
    EXPECT_EQ(value("s:read_all_string()"), "");
    EXPECT_EQ(value("s:write_string('abc')"), "0");
    EXPECT_EQ(value("s:open(api.Stream.READ_WRITE_MODE)"), "false");
    run("s:close()");

    // A device that refuses a write reports -1, which scripts read as its unsigned 32 bits.
    setPort("closedPort", SerialResource(5, 0));
    run("c = api.Serial.new(); assert(c:bind(closedPort))");
    // The port is bound but was never opened. This -1 differs from the 0 a stream without a device
    // returns above.
    EXPECT_EQ(value("c:write_string('abc')"), "4294967295");
    EXPECT_EQ(value("c:write_bytes({1, 2})"), "4294967295");
    EXPECT_EQ(value("c.open_mode"), "0");
}

TEST_F(IoMServices, ByteTablesAndAsyncCallbacksOfABoundSerialStream)
{
    setPort("port", SerialResource(4, 0));
    run("s = api.Serial.new(); assert(s:bind(port)); assert(s:open(api.Stream.READ_WRITE_MODE))");
    // Writing stops at the first entry that is not a number, so 72 and 105 go out and 33 does not.
    // Integers outside 0 to 255 still count as one byte each, and a non-table writes nothing.
    EXPECT_EQ(value("s:write_bytes({72, 105, 'x', 33})"), "2");
    EXPECT_EQ(value("s:write_bytes({256, -1})"), "2");
    EXPECT_EQ(value("s:write_bytes('abc')"), "0");
    EXPECT_EQ(value("s.bytes_to_write"), "4");
    EXPECT_NE(error("s:write_bytes({1.5})").find("number has no integer representation"), std::string::npos);
    // The script string holds a zero byte after the first letter, and writing ends there, so one
    // byte of three is sent.
    EXPECT_EQ(value("s:write_string('a\\0b')"), "1");

    run("s:read_bytes_async(4, nil)");
    run("s:read_bytes_async(4, 7)");
    EXPECT_TRUE(log.contains("read_bytes_async callback must be a function.")) << log.all();
    run("s:read_bytes_async(4, function(view, bytes)\n"
        "  print('view reads', view.read_bytes ~= nil, 'writes', view.write_bytes ~= nil, #bytes) end)\n"
        "s:write_bytes_async({1}, function(full, n) print('full writes', full.write_bytes ~= nil, n) end)\n"
        "s:at_end_async(function(view, v) print('at end', v) end)\n"
        "s:pos_async()");
    // No tick separates the calls from these checks, so the callbacks ran within the calls.
    // Reading callbacks get a view without write methods, while writing callbacks get the full
    // stream.
    EXPECT_TRUE(log.contains("view reads\ttrue\twrites\tfalse\t0")) << log.all();
    EXPECT_TRUE(log.contains("full writes\ttrue\t1")) << log.all();
    EXPECT_TRUE(log.contains("at end\ttrue")) << log.all();
    // The callback's error is the error of the call, once the write took effect.
    EXPECT_NE(error("s:write_string_async('z', function() error('callback boom') end); print('after')").find("callback boom"),
              std::string::npos);
    EXPECT_FALSE(log.contains("after"));
    // The sum is 2 + 2 from the byte tables, 1 from the string cut at its zero byte, 1 from the
    // async byte and 1 from 'z'. The write that raised an error on 1.5 added nothing.
    EXPECT_EQ(value("s.bytes_to_write"), "7") << "the write happened before the callback failed";
}

} // namespace iom_services_test
