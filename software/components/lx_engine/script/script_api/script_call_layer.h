#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/QString>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "script/binding/lua_binding.h"

// The global functions of the controller script API whose whole body lives in the binding
// layer: input lookups, the hardware readings a desktop program answers with fixed values,
// the controller check, the adapter texts and the trigger enqueueing.
namespace ScriptApi {

// The stored object of the current project with that id; null when there is none (no
// project is open, or the id names nothing).
template <class T>
Archive::ConstObjectPtr<T> storedObject(int32_t id)
{
    if (id < 0 || !Archive::findArray(T::ARRAY_ID))
        return {};
    return Archive::get<T>(Archive::ObjectId(id));
}

// The conversions of required arguments: the value, or a script error made of the script
// log prefix and the conversion's text.
int32_t requiredInteger(const Variant& value);
int32_t requiredFraction(const Variant& value);
std::string requiredText(const Variant& value);
// The value's text; nothing for a value without one (an absent or nil argument).
std::optional<std::string> optionalText(const Variant& value);

// Runs push (which pushes one value) inside a protected call and returns the Lua status;
// on failure the error message is on the stack. Raw functions that build tables from
// C++ objects push through it, so that a Lua error there (the state's memory cap) never
// unwinds past their objects: they let those go first and then raise the message.
int pushProtected(lua_State* L, const std::function<void(lua_State*)>& push);
// The end of such a function: one result, or the error raised.
int resultOrError(lua_State* L, int status);

// Where registration steps hand their named constants: the value is computed once and
// becomes a global integer when the target is the global table, else a read-only
// property of the target namespace.
void addConstant(Binding::Namespace& target, const char* name, const std::function<int32_t()>& value);

// The body of enqueue_trigger (queued, broadcast), enqueue_local_trigger (queued),
// force_trigger (broadcast) and force_local_trigger (neither): trigger number first, then
// any number of values handed to the trigger as its variables.
int enqueueTrigger(lua_State* L, bool queued, bool broadcast);
int luaEnqueueTrigger(lua_State* L);
int luaInjectTrigger(lua_State* L);
int luaEnqueueLocalTrigger(lua_State* L);
int luaForceTrigger(lua_State* L);
int luaForceLocalTrigger(lua_State* L);

// get_trigger_number(): the number of the trigger whose script runs, nil while none runs.
int luaGetTriggerNumber(lua_State* L);
// push_to_web(key, value): both as texts in a LuaController::LuaPushRequestEvent posted to
// the application object; a value without a text form is a Lua error.
int luaPushToWeb(lua_State* L);

// get_input(n): logs a non-numeric n; never returns a value.
int luaGetInput(lua_State* L);
// get_dmx_input(value): 0 for API versions up to 3, nil from version 4.
int32_t getDmxInputBeforeV4(Variant value);
Binding::Nil getDmxInput(Variant value);
// get_temperature(...), get_fan_speed(...): nil.
int luaNoReading(lua_State* L);
// is_controller_online(n): false once n converts to an integer.
bool isControllerOnline(Variant controller);

// get_scenes([group]), get_timelines([group]): the user numbers of the current project's
// static scenes or timelines in stored order. Without a group (nil) every object; with a
// text those whose playback group's display name is exactly that text; with a number
// those whose playback group has that number. An object without an existing playback
// group is only in the unfiltered list.
std::vector<int32_t> getScenes(Variant group);
std::vector<int32_t> getTimelines(Variant group);

// The dotted texts of the program's network adapter (index -1 of the adapter table):
// address, netmask, gateway and broadcast address; "0.0.0.0" when there is none.
QString adapterAddressText();
QString adapterNetmaskText();
QString adapterGatewayText();
QString adapterBroadcastText();
QString dottedAddress(uint32_t address);

} // namespace ScriptApi
