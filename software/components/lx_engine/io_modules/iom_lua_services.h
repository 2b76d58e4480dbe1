#pragma once

struct lua_State;

// The classes through which IO-module scripts use the runtime's services, each registered
// into the global namespace named (a version namespace) under its Lua name: Timer and
// Stream in every version; from 2.0.0 Alarm, Stopwatch, Serial, and the inputs and outputs
// with their interface values (SerialInterface, AnalogInput, DigitalInput, DigitalOutput,
// gpio.*Interface).
namespace IoMLuaApi {

void registerTimer(lua_State* L, const char* globalNamespace, const char* className);
void registerAlarm(lua_State* L, const char* globalNamespace, const char* className);
void registerStopwatch(lua_State* L, const char* globalNamespace, const char* className);
void registerStream(lua_State* L, const char* globalNamespace, const char* className);
void registerSerial(lua_State* L, const char* globalNamespace, const char* className);
void registerInputsAndOutputs(lua_State* L, const char* globalNamespace);

} // namespace IoMLuaApi
