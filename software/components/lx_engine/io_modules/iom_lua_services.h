#pragma once

#include "core/software_version.h"

namespace ScriptApi::Binding {
class Namespace;
}

// The classes through which IO-module scripts use the runtime's services: Timer, and from
// 2.0.0 Alarm, Stopwatch, Serial, AnalogInput, DigitalInput, DigitalOutput with the
// interface values (SerialInterface, gpio.*Interface); Stream in every version.
namespace IoMLuaApi {

void registerServices(ScriptApi::Binding::Namespace& versionNamespace, const SoftwareVersion& version);

} // namespace IoMLuaApi
