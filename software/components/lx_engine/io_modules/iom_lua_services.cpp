/*
 * Binds timers, alarms, stopwatches, inputs and outputs, serial ports and streams to Lua, and
 * supplies the stream members that the network classes reuse. A script creates an object through
 * the "new" of its class, which asks IoModulesApi for the service at that moment and returns nil
 * if there is none. The Lua value holds a shared reference, and each member call goes through it
 * to the object. Stream operations are table entries, and templates turn each entry into a
 * synchronous member and an "_async" method. The async form works at once and calls back before it
 * returns, with a read-only view after reading operations.
 */
#include "io_modules/iom_lua_services.h"

#include <cstring>
#include <string>

#include <QtCore/QIODevice>

#include <lua.hpp>

#include "io/lua_controller.h"
#include "io_modules/io_modules_api.h"
#include "io_modules/iom_gpio.h"
#include "io_modules/iom_http.h"
#include "io_modules/iom_lua_class_helpers.h"
#include "io_modules/iom_lua_objects.h"
#include "io_modules/iom_lua_utils.h"
#include "io_modules/iom_net.h"
#include "io_modules/iom_stream.h"
#include "io_modules/iom_timers.h"
#include "os/log_message.h"
#include "script/binding/lua_binding.h"

namespace IoMLuaApi {

// Pushes bytes as a table of integers from 1 on, unsigned or signed.
void pushByteTable(lua_State* L, const QByteArray& bytes, bool isSigned)
{
    // The table is created at its final size. A byte 0xFF is stored as 255 when unsigned and as -1
    // when signed; no bytes give an empty table, not nil.
    lua_createtable(L, int(bytes.size()), 0);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        lua_pushinteger(L, isSigned ? lua_Integer(int8_t(bytes[i])) : lua_Integer(uint8_t(bytes[i])));
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
}

QByteArray bytesOfTable(lua_State* L, int index)
{
    QByteArray bytes;
    // Anything but a table gives no bytes and no error.
    if (lua_type(L, index) != LUA_TTABLE)
        return bytes;
    // Made absolute because the loop pushes values, which would shift what a negative index refers
    // to.
    index = lua_absindex(L, index);
    for (lua_Integer i = 1;; ++i) {
        lua_rawgeti(L, index, i);
        // The first entry that is not a number ends the list: {72, 105, nil, 33} gives two bytes.
        // A string such as "65" ends it too, since its type is tested without conversion.
        if (lua_type(L, -1) != LUA_TNUMBER) {
            lua_pop(L, 1);
            break;
        }
        int isInteger = 0;
        const lua_Integer value = lua_tointegerx(L, -1, &isInteger);
        lua_pop(L, 1);
        // A float with an integral value passes, so 3.0 becomes 3, while 3.5 raises this error.
        // The entry has already been popped, so the stack is level when the exception leaves.
        if (!isInteger)
            throw ScriptApi::Binding::ScriptError("number has no integer representation");
        // Only the low eight bits are kept: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
        bytes.append(char(uint8_t(value & 0xFF)));
    }
    return bytes;
}

namespace iom_lua_services_detail {

using namespace ScriptApi::Binding;
using namespace IoMLuaApi::Bind;

constexpr unsigned SERVICES_LOG = 5;

// `new` of a class whose objects a service makes: nil when the runtime has no service.
template <class T, class Service, Service* (*serviceOf)()>
int newFromSet(lua_State* L)
{
    // The accessor is a template argument, so each class gets a plain C function that needs no
    // upvalues. It runs on each call, so the service need not exist yet when the class is
    // registered.
    return guardedCall(L, [&] {
        Service* service = serviceOf();
        std::shared_ptr<T> object = service ? service->create(L) : nullptr;
        // Covers both a missing service and a service that returned no object.
        if (!object) {
            lua_pushnil(L);
            return 1;
        }
        return detail::pushResultProtected(L, IoMShared<T>{std::move(object)});
    });
}

// Differs from newFromSet in who makes the object: here it is constructed directly with a
// reference to the service, and the one reason for nil is a missing service.
template <class T, class Service, Service* (*serviceOf)()>
int newWithService(lua_State* L)
{
    return guardedCall(L, [&] {
        Service* service = serviceOf();
        if (!service) {
            lua_pushnil(L);
            return 1;
        }
        return detail::pushResultProtected(L, IoMShared<T>{std::make_shared<T>(L, *service)});
    });
}

// --- Timer, Alarm, Stopwatch ---------------------------------------------------------------

using TimerValue = IoMShared<IoMTimer>;
using AlarmValue = IoMShared<IoMAlarm>;
using StopwatchValue = IoMShared<IoMStopwatch>;

void registerTimerClass(Namespace& target, const char* className)
{
    ClassBuilder<TimerValue> timer(target, className);
    timer.addStaticFunction("new", &newFromSet<IoMTimer, IoMTimerSet, &IoModulesApi::timerRegistry>);
    addHandler<TimerValue, IoMTimer, &IoMTimer::timeoutHandler>(timer, "timeout_handler");
    // The outer lambdas capture nothing, which lets them convert to lua_CFunction; the inner ones
    // may capture L, because guardedCall runs them before it returns.
    addProperty(
        timer, "interval",
        [](lua_State* L) { return guardedCall(L, [&] { pushUnsigned32(L, objectAt<TimerValue>(L).interval()); return 1; }); },
        [](lua_State* L) { return guardedCall(L, [&] { objectAt<TimerValue>(L).setInterval(checkInteger(L, 2)); return 0; }); });
    // Bound with a getter alone, so scripts can read remaining_time and active but not assign
    // them.
    addGetter(timer, "remaining_time", [](lua_State* L) {
        return guardedCall(L, [&] { pushUnsigned32(L, objectAt<TimerValue>(L).remainingTime()); return 1; });
    });
    addGetter(timer, "active", [](lua_State* L) {
        return guardedCall(L, [&] { lua_pushboolean(L, objectAt<TimerValue>(L).isActive()); return 1; });
    });
    // The setter goes by Lua's truth rules: nil and false switch it off, and every other value, 0
    // included, switches it on.
    addProperty(
        timer, "single_shot",
        [](lua_State* L) { return guardedCall(L, [&] { lua_pushboolean(L, objectAt<TimerValue>(L).singleShot()); return 1; }); },
        [](lua_State* L) { return guardedCall(L, [&] { objectAt<TimerValue>(L).setSingleShot(lua_toboolean(L, 2)); return 0; }); });
    addMethod(timer, "start", [](lua_State* L) { return guardedCall(L, [&] { objectAt<TimerValue>(L).start(); return 0; }); });
    addMethod(timer, "stop", [](lua_State* L) { return guardedCall(L, [&] { objectAt<TimerValue>(L).stop(); return 0; }); });
}

void registerAlarmClass(Namespace& target, const char* className)
{
    ClassBuilder<AlarmValue> alarm(target, className);
    alarm.addStaticFunction("new", &newFromSet<IoMAlarm, IoMAlarmSet, &IoModulesApi::alarmRegistry>);
    addHandler<AlarmValue, IoMAlarm, &IoMAlarm::alarmHandler>(alarm, "alarm_handler");
    addGetter(alarm, "condition_valid", [](lua_State* L) {
        return guardedCall(L, [&] { lua_pushboolean(L, objectAt<AlarmValue>(L).conditionValid()); return 1; });
    });
    addGetter(alarm, "active", [](lua_State* L) {
        return guardedCall(L, [&] { lua_pushboolean(L, objectAt<AlarmValue>(L).isActive()); return 1; });
    });
    addProperty(
        alarm, "single_shot",
        [](lua_State* L) { return guardedCall(L, [&] { lua_pushboolean(L, objectAt<AlarmValue>(L).singleShot()); return 1; }); },
        [](lua_State* L) { return guardedCall(L, [&] { objectAt<AlarmValue>(L).setSingleShot(lua_toboolean(L, 2)); return 0; }); });
    addMethod(alarm, "set_time", [](lua_State* L) {
        return guardedCall(L, [&] {
            IoMAlarm& object = objectAt<AlarmValue>(L);
            // Read into variables one after the other because C++ leaves the evaluation order of
            // call arguments open. This way the hour is checked first, and setTime runs only when
            // all three have been accepted.
            const int32_t hour = checkInteger(L, 2);
            const int32_t minute = checkInteger(L, 3);
            const int32_t second = checkInteger(L, 4);
            object.setTime(hour, minute, second);
            return 0;
        });
    });
    addMethod(alarm, "start", [](lua_State* L) { return guardedCall(L, [&] { objectAt<AlarmValue>(L).start(); return 0; }); });
    addMethod(alarm, "cancel", [](lua_State* L) { return guardedCall(L, [&] { objectAt<AlarmValue>(L).cancel(); return 0; }); });
}

void registerStopwatchClass(Namespace& target, const char* className)
{
    ClassBuilder<StopwatchValue> stopwatch(target, className);
    stopwatch.addStaticFunction("new", &newFromSet<IoMStopwatch, IoMStopwatchSet, &IoModulesApi::stopwatchRegistry>);
    // elapsed and active are read-only; the three methods below are the way a script changes the
    // stopwatch.
    addGetter(stopwatch, "elapsed", [](lua_State* L) {
        return guardedCall(L, [&] { pushUnsigned32(L, objectAt<StopwatchValue>(L).elapsed()); return 1; });
    });
    addGetter(stopwatch, "active", [](lua_State* L) {
        return guardedCall(L, [&] { lua_pushboolean(L, objectAt<StopwatchValue>(L).isActive()); return 1; });
    });
    addMethod(stopwatch, "start", [](lua_State* L) { return guardedCall(L, [&] { objectAt<StopwatchValue>(L).start(); return 0; }); });
    addMethod(stopwatch, "stop", [](lua_State* L) { return guardedCall(L, [&] { objectAt<StopwatchValue>(L).stop(); return 0; }); });
    addMethod(stopwatch, "reset", [](lua_State* L) { return guardedCall(L, [&] { objectAt<StopwatchValue>(L).reset(); return 0; }); });
}

// --- Inputs and outputs ------------------------------------------------------------------

using AnalogValue = IoMShared<IoMAnalogInput>;
using DigitalInValue = IoMShared<IoMDigitalInput>;
using DigitalOutValue = IoMShared<IoMDigitalOutput>;

// H is the value a script holds and Resource the interface class it may be bound to; an input
// therefore refuses the interface of an output.
template <class H, class Resource>
int bindResource(lua_State* L)
{
    return guardedCall(L, [&] {
        auto& object = objectAt<H>(L);
        // nil and a missing argument get a message of their own; a value of another class is
        // refused by the class check after it.
        const Resource& resource = referenceArgument<Resource>(L, 2);
        // The outcome is returned as a boolean, so a bind that did not succeed is no script error
        // and has to be tested by the script.
        lua_pushboolean(L, object.bind(resource));
        return 1;
    });
}

template <class H>
int closeObject(lua_State* L)
{
    return guardedCall(L, [&] {
        objectAt<H>(L).close();
        return 0;
    });
}

void registerGpio(Namespace& target)
{
    // The interface classes are registered without members. They exist so that such values have a
    // class, which is what the class check in bind goes by.
    ClassBuilder<SerialResource>(target, "SerialInterface");
    {
        // The inner block ends the nested namespace, so the three interface classes go into "gpio"
        // and the classes after it into target itself.
        Namespace gpio(target, "gpio");
        ClassBuilder<AnalogInputResource>(gpio, "AnalogInputInterface");
        ClassBuilder<DigitalInputResource>(gpio, "DigitalInputInterface");
        ClassBuilder<DigitalOutputResource>(gpio, "DigitalOutputInterface");
    }
    {
        ClassBuilder<AnalogValue> analog(target, "AnalogInput");
        analog.addStaticFunction("new", &newWithService<IoMAnalogInput, IoMGpioRegistry, &IoModulesApi::inputOutputRegistry>);
        addMethod(analog, "bind", &bindResource<AnalogValue, AnalogInputResource>);
        addMethod(analog, "close", &closeObject<AnalogValue>);
        addGetter(analog, "level", [](lua_State* L) {
            return guardedCall(L, [&] {
                uint8_t level = 0;
                // level is filled in only on success. Without a reading the script gets nil, which
                // differs from a true level of 0.
                if (objectAt<AnalogValue>(L).level(level))
                    lua_pushinteger(L, level);
                else
                    lua_pushnil(L);
                return 1;
            });
        });
        addHandler<AnalogValue, IoMAnalogInput, &IoMAnalogInput::levelChangedHandler>(analog, "level_changed_handler");
    }
    {
        ClassBuilder<DigitalInValue> input(target, "DigitalInput");
        input.addStaticFunction("new", &newWithService<IoMDigitalInput, IoMGpioRegistry, &IoModulesApi::inputOutputRegistry>);
        addMethod(input, "bind", &bindResource<DigitalInValue, DigitalInputResource>);
        addMethod(input, "close", &closeObject<DigitalInValue>);
        addGetter(input, "state", [](lua_State* L) {
            return guardedCall(L, [&] { lua_pushboolean(L, objectAt<DigitalInValue>(L).state()); return 1; });
        });
        // state and held can only be read on an input, whereas an output's state can also be
        // assigned.
        addGetter(input, "held", [](lua_State* L) {
            return guardedCall(L, [&] { lua_pushboolean(L, objectAt<DigitalInValue>(L).held()); return 1; });
        });
        addHandler<DigitalInValue, IoMDigitalInput, &IoMDigitalInput::stateChangedHandler>(input, "state_changed_handler");
        addHandler<DigitalInValue, IoMDigitalInput, &IoMDigitalInput::heldHandler>(input, "held_handler");
        addHandler<DigitalInValue, IoMDigitalInput, &IoMDigitalInput::repeatHandler>(input, "repeat_handler");
    }
    {
        ClassBuilder<DigitalOutValue> output(target, "DigitalOutput");
        output.addStaticFunction("new", &newWithService<IoMDigitalOutput, IoMGpioRegistry, &IoModulesApi::inputOutputRegistry>);
        addMethod(output, "bind", &bindResource<DigitalOutValue, DigitalOutputResource>);
        addMethod(output, "close", &closeObject<DigitalOutValue>);
        addProperty(
            output, "state",
            [](lua_State* L) { return guardedCall(L, [&] { lua_pushboolean(L, objectAt<DigitalOutValue>(L).state()); return 1; }); },
            [](lua_State* L) { return guardedCall(L, [&] { objectAt<DigitalOutValue>(L).setState(lua_toboolean(L, 2)); return 0; }); });
    }
}

// --- Streams -------------------------------------------------------------------------------

using StreamValue = IoMShared<IoMStream>;
using StreamView = IoMSharedView<IoMStream>;
using SerialValue = IoMShared<IoMSerial>;

// Texts cross as UTF-8 up to their first zero byte.
void pushText(lua_State* L, const QByteArray& bytes)
{
    // The round trip through QString replaces invalid sequences with U+FFFD, and lua_pushstring
    // stops at the first zero: the bytes "a", 0xFF, "b", 0, "c" reach the script as three
    // characters. Binary data belongs in the "_bytes" operations.
    const QByteArray text = QString::fromUtf8(bytes).toUtf8();
    lua_pushstring(L, text.constData());
}

// One stream operation: its arguments start at index first; it pushes one result (or
// none for close). RO marks what the read-only view offers; Full what hands the full
// object to an async callback.
struct StreamOp
{
    // Used as the member name as it stands, and with "_async" appended for the callback form.
    const char* name;
    // Tells asyncOp where the callback is, so it must match what run reads. For read_bytes it is
    // 1: the stream at index 1, the length at 2 and the callback at 3.
    int arguments;
    // Has two effects: the operation also appears on the read-only view, and its "_async" callback
    // receives a view instead of the full object.
    bool readOnly;
    // Must leave exactly one value on top of the stack, because asyncOp takes its result from
    // there and pops one.
    int (*run)(lua_State* L, IoMStream& stream, int first);
};

// A const array at namespace scope would otherwise be internal to this translation unit. The array
// is passed by reference as a template argument, and its length is part of that parameter's type,
// so both declarations must agree.
extern const StreamOp streamOps[13];
// These become methods. The reading operations return bytes unsigned, except peek_bytes, which
// returns them signed.
const StreamOp streamOps[13] = {
    {"read_bytes", 1, true, [](lua_State* L, IoMStream& s, int a) { pushByteTable(L, s.read(checkInteger(L, a)), false); return 1; }},
    {"read_string", 1, true, [](lua_State* L, IoMStream& s, int a) { pushText(L, s.read(checkInteger(L, a))); return 1; }},
    {"read_line_bytes", 1, true, [](lua_State* L, IoMStream& s, int a) { pushByteTable(L, s.readLine(checkInteger(L, a)), false); return 1; }},
    {"read_line_string", 1, true, [](lua_State* L, IoMStream& s, int a) { pushText(L, s.readLine(checkInteger(L, a))); return 1; }},
    {"read_all_bytes", 0, true, [](lua_State* L, IoMStream& s, int) { pushByteTable(L, s.readAll(), false); return 1; }},
    {"read_all_string", 0, true, [](lua_State* L, IoMStream& s, int) { pushText(L, s.readAll()); return 1; }},
    {"peek_bytes", 1, true, [](lua_State* L, IoMStream& s, int a) { pushByteTable(L, s.peek(checkInteger(L, a)), true); return 1; }},
    {"peek_string", 1, true, [](lua_State* L, IoMStream& s, int a) { pushText(L, s.peek(checkInteger(L, a))); return 1; }},
    {"write_bytes", 1, false,
     [](lua_State* L, IoMStream& s, int a) {
         qint64 written = 0;
         // Without a device, or with an argument that is not a table, nothing is written and the
         // script gets 0.
         if (s.device() && lua_type(L, a) == LUA_TTABLE)
             written = s.write(bytesOfTable(L, a));
         pushUnsigned32(L, written);
         return 1;
     }},
    {"write_string", 1, false,
     [](lua_State* L, IoMStream& s, int a) {
         const char* text = checkText(L, a);
         // A null text is written as an empty one. QByteArray takes the characters up to the first
         // zero, so "a\0b" writes one byte; write_bytes can send zeros.
         pushUnsigned32(L, s.write(QByteArray(text ? text : "")));
         return 1;
     }},
    {"seek", 1, false, [](lua_State* L, IoMStream& s, int a) { lua_pushboolean(L, s.seek(checkInteger(L, a))); return 1; }},
    {"reset", 0, false, [](lua_State* L, IoMStream& s, int) { lua_pushboolean(L, s.reset()); return 1; }},
    {"open", 1, false, [](lua_State* L, IoMStream& s, int a) { lua_pushboolean(L, s.open(checkInteger(L, a))); return 1; }},
};

extern const StreamOp streamQueries[11];
// Queries without arguments. The plain form is a property, as in stream.pos, while the callback
// form is still a method with the callback as its only argument, as in stream:pos_async(f).
const StreamOp streamQueries[11] = {
    {"open_mode", 0, true, [](lua_State* L, IoMStream& s, int) { pushUnsigned32(L, s.openMode()); return 1; }},
    {"bytes_available", 0, true, [](lua_State* L, IoMStream& s, int) { pushUnsigned32(L, s.bytesAvailable()); return 1; }},
    {"bytes_to_write", 0, true, [](lua_State* L, IoMStream& s, int) { pushUnsigned32(L, s.bytesToWrite()); return 1; }},
    {"at_end", 0, true, [](lua_State* L, IoMStream& s, int) { lua_pushboolean(L, s.atEnd()); return 1; }},
    {"pos", 0, true, [](lua_State* L, IoMStream& s, int) { pushUnsigned32(L, s.pos()); return 1; }},
    {"readable", 0, true, [](lua_State* L, IoMStream& s, int) { lua_pushboolean(L, s.isReadable()); return 1; }},
    {"writeable", 0, true, [](lua_State* L, IoMStream& s, int) { lua_pushboolean(L, s.isWriteable()); return 1; }},
    {"sequential", 0, true, [](lua_State* L, IoMStream& s, int) { lua_pushboolean(L, s.isSequential()); return 1; }},
    {"can_read_line", 0, true, [](lua_State* L, IoMStream& s, int) { lua_pushboolean(L, s.canReadLine()); return 1; }},
    {"error_string", 0, true, [](lua_State* L, IoMStream& s, int) { pushText(L, s.errorString().toUtf8()); return 1; }},
    {"is_open", 0, true, [](lua_State* L, IoMStream& s, int) { lua_pushboolean(L, s.isOpen()); return 1; }},
};

// Returns a strong reference of its own. For a derived handle such as SerialValue the pointer
// converts to the stream base, so the operations need just one implementation.
template <class H>
std::shared_ptr<IoMStream> streamOf(lua_State* L)
{
    return checkObject<H>(L, 1).object;
}

// The synchronous form: the operation's result.
template <class H, size_t N, const StreamOp (&Ops)[N], size_t I>
int syncOp(lua_State* L)
{
    // The entry is chosen by the template index, which makes each operation a distinct plain C
    // function without upvalues.
    const StreamOp* Op = &Ops[I];
    return guardedCall(L, [&] {
        const std::shared_ptr<IoMStream> stream = streamOf<H>(L);
        return Op->run(L, *stream, 2);
    });
}

// What the callback of an "_async" form gets, made before the protected call so that
// nothing with a destructor is created where a Lua error can unwind.
struct AsyncCall
{
    // The pointers refer to variables in asyncOp's frame, which outlives the protected call. The
    // struct has nothing to destroy, so an error that jumps out of the callback leaks nothing.
    const LuaRef* callback;
    const StreamView* view;     // the read-only forms hand over the view,
    const StreamValue* full;    // the others the object itself
    const LuaRef* result;
};

// Runs inside lua_pcall: calls the callback with (stream, result) and drops its result.
int callAsyncCallback(lua_State* L)
{
    const auto* call = static_cast<const AsyncCall*>(lua_touserdata(L, 1));
    call->callback->push(L);
    // view decides which object is handed over; full is set in either case.
    if (call->view)
        pushObject(L, *call->view);
    else
        pushObject(L, *call->full);
    call->result->push(L);
    // Unprotected here: an error in the callback passes through to the lua_pcall in asyncOp.
    lua_call(L, 2, 1);
    return 0;
}

// The "_async" form: the operation at once, then the callback with the object and the
// result before returning; nothing is returned. A nil callback is skipped, any other value
// that is not a function is logged, and an error the callback raises becomes the error of
// the "_async" call, after the operation took effect.
template <class H, size_t N, const StreamOp (&Ops)[N], size_t I>
int asyncOp(lua_State* L)
{
    const StreamOp* Op = &Ops[I];
    return guardedCall(L, [&] {
        // Held until the callback has returned, so the stream survives even if the callback drops
        // the script's last reference to it.
        const std::shared_ptr<IoMStream> stream = streamOf<H>(L);
        // A missing callback counts as nil.
        const int callbackIndex = 2 + Op->arguments;
        if (lua_gettop(L) < callbackIndex)
            lua_settop(L, callbackIndex);
        const LuaRef callback(L, callbackIndex);
        // Runs before the callback is looked at, so the operation takes effect with a bad or
        // missing callback too: read_bytes_async(4) still reads and discards the result.
        Op->run(L, *stream, 2);
        // Moved off the stack into a reference, which leaves the stack as the script passed it and
        // lets callAsyncCallback push the result again later.
        const LuaRef result(L, -1);
        lua_pop(L, 1);
        if (callback.isEmpty())
            return 0;
        if (lua_type(L, callbackIndex) != LUA_TFUNCTION) {
            logMessage(SERVICES_LOG, 2, "%s_async callback must be a function.", Op->name);
            return 0;
        }
        // Both wrappers are made from the stream base, whatever H is. The callback of a serial
        // port's write_bytes_async therefore gets a plain "Stream" value, which has no bind.
        const StreamView view{stream};
        const StreamValue full{stream};
        const AsyncCall call{&callback, Op->readOnly ? &view : nullptr, &full, &result};
        refreshSharedLocalTime();
        lua_pushcfunction(L, &callAsyncCallback);
        lua_pushlightuserdata(L, const_cast<AsyncCall*>(&call));
        // Calls with one argument, the pointer to call, and no message handler, so the error text
        // carries no traceback.
        if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
            // Copied before the pop, since Lua may collect the string once it is off the stack.
            // Any error value that is not a string, a table or a number included, gives the fixed
            // text.
            std::string message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error without a message";
            lua_pop(L, 1);
            throw ScriptError(message);
        }
        return 0;
    });
}

template <class H, size_t N, const StreamOp (&Ops)[N], size_t... I>
void addStreamOps(ClassBuilderBase& builder, bool viewOnly, bool asProperties, std::index_sequence<I...>)
{
    const auto add = [&](const StreamOp& op, lua_CFunction sync, lua_CFunction async) {
        // On a view a changing operation is left out in both forms, so its "_async" variant is no
        // way round the restriction.
        if (viewOnly && !op.readOnly)
            return;
        if (asProperties)
            addGetter(builder, op.name, sync);
        else
            addMethod(builder, op.name, sync);
        // The joined name is a temporary that lasts until addMethod has returned.
        addMethod(builder, (std::string(op.name) + "_async").c_str(), async);
    };
    (add(Ops[I], &syncOp<H, N, Ops, I>, &asyncOp<H, N, Ops, I>), ...);
}

template <class H>
void addStreamMembers(ClassBuilderBase& builder, bool viewOnly)
{
    constexpr size_t ops = std::size(streamOps);
    constexpr size_t queries = std::size(streamQueries);
    addStreamOps<H, ops, streamOps>(builder, viewOnly, false, std::make_index_sequence<ops>{});
    addStreamOps<H, queries, streamQueries>(builder, viewOnly, true, std::make_index_sequence<queries>{});
    if (!viewOnly) {
        // Bound by hand instead of through the table because it leaves no result, which asyncOp
        // counts on; accordingly there is no close_async.
        addMethod(builder, "close", [](lua_State* L) {
            return guardedCall(L, [&] {
                streamOf<H>(L)->close();
                return 0;
            });
        });
    }
    // The numbers are those of QIODevice's open mode flags, so they can be added: WRITE_ONLY_MODE
    // with APPEND_MODE is 2 + 4 = 6. The full class and the view both carry them.
    static constexpr std::pair<const char*, int32_t> modes[] = {
        {"NOT_OPEN_MODE", 0}, {"READ_ONLY_MODE", 1}, {"WRITE_ONLY_MODE", 2},
        {"READ_WRITE_MODE", 3}, {"APPEND_MODE", 4}, {"TRUNCATE_MODE", 8},
    };
    for (const auto& [name, value] : modes)
        builder.addClassConstant(name, value);
    if (viewOnly) {
        // Handlers can be read through the view, never set.
        addGetter(builder, "ready_read_handler", &getHandler<H, IoMStream, &IoMStream::readyReadHandler>);
        addGetter(builder, "bytes_written_handler", &getHandler<H, IoMStream, &IoMStream::bytesWrittenHandler>);
        addGetter(builder, "about_to_close_handler", &getHandler<H, IoMStream, &IoMStream::aboutToCloseHandler>);
    } else {
        addHandler<H, IoMStream, &IoMStream::readyReadHandler>(builder, "ready_read_handler");
        addHandler<H, IoMStream, &IoMStream::bytesWrittenHandler>(builder, "bytes_written_handler");
        addHandler<H, IoMStream, &IoMStream::aboutToCloseHandler>(builder, "about_to_close_handler");
    }
}

void registerStreamClass(Namespace& target, const char* className)
{
    {
        // No "new" is added, so this class gives scripts no way to create a bare stream.
        ClassBuilder<StreamValue> stream(target, className);
        addStreamMembers<StreamValue>(stream, false);
    }
    // The read-only view lives outside every sandbox: scripts only meet its values.
    Namespace hidden(target.state(), "__iom_stream_views");
    // Needed by every stream-derived class, since asyncOp hands this view to the callbacks of
    // reading operations on sockets and serial ports as well. It carries the same class name as
    // the full object.
    ClassBuilder<StreamView> view(hidden, className);
    addStreamMembers<StreamView>(view, true);
}

void registerSerialClass(Namespace& target, const char* className)
{
    ClassBuilder<SerialValue> serial(target, className);
    // The class adds creation and bind to the common stream members, which follow below with
    // closing and writing included.
    serial.addStaticFunction("new", &newWithService<IoMSerial, IoMSerialManager, &IoModulesApi::serialManager>);
    addMethod(serial, "bind", [](lua_State* L) {
        return guardedCall(L, [&] {
            IoMSerial& object = objectAt<SerialValue>(L);
            const SerialResource& resource = referenceArgument<SerialResource>(L, 2);
            lua_pushboolean(L, object.bind(resource));
            return 1;
        });
    });
    addStreamMembers<SerialValue>(serial, false);
}

} // namespace iom_lua_services_detail

using namespace iom_lua_services_detail;

namespace iom_lua_services_detail {

// Opens the global namespace named and registers one class into it.
void registerInto(lua_State* L, const char* globalNamespace, const char* className,
                  void (*registerClass)(Namespace&, const char*))
{
    // Stays open until registerClass returns, so the registration functions for single classes can
    // work on a Namespace without managing it.
    Namespace target(L, globalNamespace);
    registerClass(target, className);
}

} // namespace iom_lua_services_detail

void registerTimer(lua_State* L, const char* globalNamespace, const char* className)
{
    registerInto(L, globalNamespace, className, &registerTimerClass);
}

void registerAlarm(lua_State* L, const char* globalNamespace, const char* className)
{
    registerInto(L, globalNamespace, className, &registerAlarmClass);
}

void registerStopwatch(lua_State* L, const char* globalNamespace, const char* className)
{
    registerInto(L, globalNamespace, className, &registerStopwatchClass);
}

void registerStream(lua_State* L, const char* globalNamespace, const char* className)
{
    registerInto(L, globalNamespace, className, &registerStreamClass);
}

void registerSerial(lua_State* L, const char* globalNamespace, const char* className)
{
    registerInto(L, globalNamespace, className, &registerSerialClass);
}

void registerInputsAndOutputs(lua_State* L, const char* globalNamespace)
{
    // Opened here rather than through registerInto, because registerGpio registers several classes
    // under fixed names and takes no class name.
    Namespace target(L, globalNamespace);
    registerGpio(target);
}

// Gives code elsewhere the full set of stream members while the operation tables stay private to
// this file. The template is defined here, so only the instantiations listed below can be linked.
template <class H>
void addStreamClassMembers(ClassBuilderBase& builder)
{
    addStreamMembers<H>(builder, false);
}

// The stream-derived objects of the network classes.
template void addStreamClassMembers<IoMShared<IoMNetTcpSocket>>(ClassBuilderBase&);
// Another stream-derived class needs its own line here, or its registration fails to link.
template void addStreamClassMembers<IoMShared<IoMNetSslSocket>>(ClassBuilderBase&);
template void addStreamClassMembers<IoMShared<IoMHttpReply>>(ClassBuilderBase&);

} // namespace IoMLuaApi
