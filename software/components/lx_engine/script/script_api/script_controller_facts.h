#pragma once

#include <cstdint>

#include "script/binding/lua_binding.h"

// What a script learns about its controller and surroundings: the system, protocol
// interface, web server and output namespaces, the project location, the logging and
// time-server settings, and the text slots. On a controller these read hardware and
// firmware; this program answers the fixed values scripts are written to expect.
namespace ScriptApi {

// The text of every controller fact the program cannot know.
inline constexpr const char* unknownText = "Unknown";

void registerWebServerNamespace(Binding::Namespace& target, uint16_t version);
void registerProtocolInterfaceNamespace(Binding::Namespace& target, uint16_t version);
void registerSystemNamespace(Binding::Namespace& target, uint16_t version);
void registerOutputNamespace(Binding::Namespace& target, uint16_t version);
void registerControllerFactFunctions(Binding::Namespace& target, uint16_t version);

} // namespace ScriptApi
