/*
 * Answers script calls straight from the project archive, the network adapter table and the
 * trigger queue. Arguments arrive either as raw Lua stack slots or as Variants, and a Variant that
 * does not convert becomes a script error through the required... helpers. The trigger functions
 * share enqueueTrigger and differ only in two flags; the scene and timeline lists share one
 * filtering template. The queue is the one piece of state kept here, and it has to be set before
 * triggers go anywhere. Functions that own C++ objects must let them go before a Lua error is
 * raised, because such an error skips destructors.
 */
#include "script/script_api/script_call_layer.h"

#include <atomic>
#include <QtCore/QCoreApplication>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "archive/archive_access.h"
#include "archive/object_iterator.h"
#include "archive/typed_access.h"
#include "io/lua_controller.h"
#include "os/log_message.h"
#include "programming/playback_group.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"
#include "os/net/network_adapters.h"
#include "script/script_api/script_libraries.h"
#include "script/script_api/script_trigger_queue.h"

namespace ScriptApi {

namespace script_call_layer_detail {

constexpr unsigned scriptCategory = 6;
constexpr int normalSeverity = 2;
// The adapter the program speaks through.
constexpr uint32_t programAdapterIndex = static_cast<uint32_t>(-1);

// Null until setScriptTriggerQueue is called, and enqueueTrigger then drops the trigger without a
// log line. The atomic covers the pointer alone: whoever sets it must keep the queue alive while
// scripts can still reach it.
std::atomic<ScriptTriggerQueue*> triggerQueue{nullptr};

// A text for the log of a value that has none of its own (nil, booleans, tables).
const char* shownValue(lua_State* L, int index)
{
    // In enqueueTrigger this sees only values that failed lua_isnumber, so the strings that arrive
    // here are ones that do not read as a number.
    if (lua_isstring(L, index))
        return lua_tostring(L, index);
    return luaL_typename(L, index);
}

// The trigger number: the argument read as a float and cut toward zero; numbers beyond
// the 32-bit range saturate.
int32_t triggerNumberOf(lua_State* L, int index)
{
    // The float step costs precision above 24 bits: 16777217 becomes 16777216. Truncation goes
    // toward zero, so 2.9 gives 2 and -2.9 gives -2.
    const double number = std::trunc(static_cast<double>(static_cast<float>(lua_tonumber(L, index))));
    // NaN compares false with both limits below and would otherwise reach the integer cast, which
    // is undefined for it.
    if (std::isnan(number))
        return 0;
    // Both limits are tested before the cast because converting an out-of-range double is
    // undefined. 2147483647 itself rounds up to 2147483648 as a float and comes back as 2147483647
    // here.
    if (number >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (number <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(number);
}

// These small readers give numbersByPlaybackGroup one signature for two types whose fields differ.
// The number is the one users see, not the archive's object id.
int32_t sceneNumber(const ::StaticScene& scene)
{
    return scene.userId.number();
}
int32_t sceneGroup(const ::StaticScene& scene)
{
    return scene.playbackGroupId;
}
int32_t timelineNumber(const ::Timeline& timeline)
{
    return timeline.id.number();
}
int32_t timelineGroup(const ::Timeline& timeline)
{
    return static_cast<int32_t>(timeline.playbackGroupId);
}

// Walks the stored objects of type T once and collects numberOf for those that pass the selector.
// The result keeps the archive's order and is not sorted or stripped of duplicates.
template <class T>
std::vector<int32_t> numbersByPlaybackGroup(const Variant& selector, int32_t (*numberOf)(const T&),
                                            int32_t (*groupOf)(const T&))
{
    std::vector<int32_t> numbers;
    if (!Archive::findArray(T::ARRAY_ID))
        return numbers;  // no project is open
    // A selector of any kind but these four switches the filter off, so a missing argument lists
    // everything.
    const bool all = selector.kind() != Variant::Integer && selector.kind() != Variant::Real &&
                     selector.kind() != Variant::String && selector.kind() != Variant::Ipv4Address;
    // Text is matched against names only: "3" finds a group displayed as "3", while the number 3
    // finds the group numbered 3.
    const bool byName = selector.kind() == Variant::String;
    const QString name = byName ? QString::fromUtf8(selector.text() ? selector.text() : "") : QString();
    const int32_t groupNumber = selector.integerOr(0);
    auto it = Archive::iterate<T>();
    while (it.advance()) {
        const T& object = *it;
        if (!all) {
            const int32_t groupId = groupOf(object);
            // A negative id means no group and must not reach the cast to ObjectId. The empty
            // pointer then fails the test below, as does an id whose group no longer exists.
            const auto group = groupId < 0 ? Archive::ConstObjectPtr<::PlaybackGroup>()
                                           : Archive::get<::PlaybackGroup>(static_cast<Archive::ObjectId>(groupId));
            if (!group)
                continue;
            if (byName ? group->displayName(false) != name : group->id.number() != groupNumber)
                continue;
        }
        numbers.push_back(numberOf(object));
    }
    return numbers;
}

} // namespace script_call_layer_detail

using namespace script_call_layer_detail;

int32_t requiredInteger(const Variant& value)
{
    int32_t result = 0;
    const char* error = nullptr;
    if (!value.toInteger(result, &error))
        throw Binding::ScriptError(std::string(scriptLogPrefix) + (error ? error : ""));
    return result;
}

int32_t requiredFraction(const Variant& value)
{
    int32_t result = 0;
    const char* error = nullptr;
    if (!value.toFraction(result, &error))
        throw Binding::ScriptError(std::string(scriptLogPrefix) + (error ? error : ""));
    return result;
}

std::string requiredText(const Variant& value)
{
    std::string result;
    const char* error = nullptr;
    if (!value.toText(result, &error))
        throw Binding::ScriptError(std::string(scriptLogPrefix) + (error ? error : ""));
    return result;
}

// Unlike requiredText, a failed conversion is no error here; it gives the same empty result as an
// absent argument.
std::optional<std::string> optionalText(const Variant& value)
{
    std::string result;
    if (value.kind() == Variant::Unknown || !value.toText(result))
        return std::nullopt;
    return result;
}

// Leaves exactly one new value on the stack either way, the pushed result or the error message,
// which is what resultOrError expects. The callable is passed by address, which is fine because
// lua_pcall returns before push goes out of scope.
int pushProtected(lua_State* L, const std::function<void(lua_State*)>& push)
{
    // Neither push allocates, so nothing can unwind before the protected call.
    lua_pushcfunction(L, [](lua_State* S) {
        (*static_cast<const std::function<void(lua_State*)>*>(lua_touserdata(S, 1)))(S);
        return 1;
    });
    lua_pushlightuserdata(L, const_cast<std::function<void(lua_State*)>*>(&push));
    return lua_pcall(L, 1, 1, 0);
}

// lua_error does not return, so the caller's objects with destructors must already be gone when
// this runs.
int resultOrError(lua_State* L, int status)
{
    return status == LUA_OK ? 1 : lua_error(L);
}

void addConstant(Binding::Namespace& target, const char* name, const std::function<int32_t()>& value)
{
    target.addConstant(name, value());
}

void setScriptTriggerQueue(ScriptTriggerQueue* queue)
{
    triggerQueue.store(queue);
}

ScriptTriggerQueue* scriptTriggerQueue()
{
    return triggerQueue.load();
}

int enqueueTrigger(lua_State* L, bool queued, bool broadcast)
{
    // lua_isnumber also accepts numeric strings, so "12" works like 12.
    if (!lua_isnumber(L, 1)) {
        logMessage(scriptCategory, normalSeverity, "%sInvalid trigger number passed to enqueue trigger [%s].",
                   scriptLogPrefix, shownValue(L, 1));
        return 0;
    }
    const int32_t triggerNumber = triggerNumberOf(L, 1);
    ScriptTriggerQueue* queue = scriptTriggerQueue();
    if (!queue)
        return 0;
    // A negative index means the queue has no trigger with that number; the call ends without a
    // log line.
    const int32_t index = queue->triggerIndexFromNumber(triggerNumber);
    if (index < 0)
        return 0;
    const int count = lua_gettop(L);
    // With no variables there are no C++ objects to protect, so this path can do without
    // guardedCall.
    if (count <= 1) {
        queue->raiseScriptEvent(index, queued, broadcast);
        logMessage(scriptCategory, normalSeverity, "%sEnqueue trigger %d", scriptLogPrefix, triggerNumber);
        return 0;
    }
    // The vector and its Variants need destructors, so this part runs under guardedCall. For a
    // call such as (5, "a", 2), count is 3 and slots 2 and 3 become two variables.
    return Binding::guardedCall(L, [&] {
        std::vector<Variant> variables;
        variables.reserve(static_cast<size_t>(count - 1));
        for (int i = 2; i <= count; ++i)
            variables.push_back(Variant::fromLua(L, i));
        queue->raiseScriptEventWithVariables(index, std::move(variables), queued, broadcast);
        // The count comes from the stack size because the vector has been moved from by now.
        logMessage(scriptCategory, normalSeverity, "%sEnqueue trigger %d with %d variables", scriptLogPrefix,
                   triggerNumber, count - 1);
        return 0;
    });
}

int luaEnqueueTrigger(lua_State* L)
{
    return enqueueTrigger(L, true, true);
}

int luaInjectTrigger(lua_State* L)
{
    return enqueueTrigger(L, true, true);
}

int luaEnqueueLocalTrigger(lua_State* L)
{
    return enqueueTrigger(L, true, false);
}

int luaForceTrigger(lua_State* L)
{
    return enqueueTrigger(L, false, true);
}

int luaForceLocalTrigger(lua_State* L)
{
    return enqueueTrigger(L, false, false);
}

int luaGetInput(lua_State* L)
{
    if (!lua_isnumber(L, 1)) {
        // luaL_tolstring gives text for tables, booleans and nil too. The extra string may stay on
        // the stack, since returning 0 discards it.
        luaL_tolstring(L, 1, nullptr);
        logMessage(scriptCategory, normalSeverity, "%sInvalid data requested from input [%s].", scriptLogPrefix,
                   lua_tostring(L, -1));
    }
    return 0;
}

int32_t getDmxInputBeforeV4(Variant)
{
    return 0;
}

Binding::Nil getDmxInput(Variant)
{
    return {};
}

int luaNoReading(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

bool isControllerOnline(Variant controller)
{
    // Called only for its error: a controller argument that is not an integer must still fail the
    // script.
    requiredInteger(controller);
    // This program simulates the controllers; none of them is ever reachable.
    return false;
}

std::vector<int32_t> getScenes(Variant group)
{
    return numbersByPlaybackGroup<::StaticScene>(group, &sceneNumber, &sceneGroup);
}

std::vector<int32_t> getTimelines(Variant group)
{
    return numbersByPlaybackGroup<::Timeline>(group, &timelineNumber, &timelineGroup);
}

QString dottedAddress(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

QString adapterAddressText()
{
    return dottedAddress(NetworkAdapters::instance().address(programAdapterIndex));
}

QString adapterNetmaskText()
{
    return dottedAddress(NetworkAdapters::instance().netmask(programAdapterIndex));
}

QString adapterGatewayText()
{
    return dottedAddress(NetworkAdapters::instance().gateway(programAdapterIndex));
}

QString adapterBroadcastText()
{
    NetworkAdapters& adapters = NetworkAdapters::instance();
    // An absent entry answers 0 for all four texts, not the all-ones broadcast of 0/0.
    if (!adapters.isKnownInterface(programAdapterIndex))
        return dottedAddress(0);
    return dottedAddress(adapters.broadcastAddress(programAdapterIndex));
}

} // namespace ScriptApi

namespace ScriptApi {

int luaGetTriggerNumber(lua_State* L)
{
    const int32_t number = LuaController::instance().servedTriggerNumber();
    if (number == -1)
        lua_pushnil(L);
    else
        lua_pushinteger(L, number);
    return 1;
}

int luaPushToWeb(lua_State* L)
{
    // Lua errors unwind without destructors, so the texts live in a scope that ends first.
    const char* error = nullptr;
    {
        std::string texts[2];
        // Stops at the first argument that fails, so the error raised below belongs to the
        // earliest bad one.
        for (int i = 0; i < 2 && !error; ++i)
            Variant::fromLua(L, i + 1).toText(texts[i], &error);
        // Without an application object (a test, a tool) there is nobody to hand it to.
        QCoreApplication* application = QCoreApplication::instance();
        // postEvent takes ownership of the event and may be called from any thread; the event is
        // handled later, in the application object's thread.
        if (!error && application)
            QCoreApplication::postEvent(application, new LuaController::LuaPushRequestEvent(QString::fromStdString(texts[0]),
                                                                                            QString::fromStdString(texts[1])));
    }
    // The texts and Variants are gone by this point, so the message toText hands out must not live
    // inside them.
    if (error)
        return luaL_error(L, "%s%s", scriptLogPrefix, error);
    return 0;
}

} // namespace ScriptApi
