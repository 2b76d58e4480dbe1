#pragma once

#include <QtCore/QByteArray>

struct lua_State;
namespace ScriptApi::Binding {
class ClassBuilderBase;
}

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

// Byte tables, the Lua form of bytes: keys 1 to n, one integer a byte. Reading stops at
// the first entry that is not a number and keeps each number's low 8 bits; a number
// without an integer value raises "number has no integer representation"; a value that
// is not a table gives no bytes.
QByteArray bytesOfTable(lua_State* L, int index);
// Unsigned (0 to 255) or signed (-128 to 127) values.
void pushByteTable(lua_State* L, const QByteArray& bytes, bool isSigned);

// Adds every Stream member to the class of a stream-derived object held as H (a shared
// handle of a socket or an HTTP reply).
template <class H>
void addStreamClassMembers(ScriptApi::Binding::ClassBuilderBase& builder);

} // namespace IoMLuaApi
