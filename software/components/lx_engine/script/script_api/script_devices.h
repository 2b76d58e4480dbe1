#pragma once

#include <cstdint>

#include "script/binding/lua_binding.h"

// The controllers, remote devices and project that scripts see. There is no physical
// controller here: the current controller is a placeholder, inputs read false, outputs
// and LEDs are accepted and dropped, and device descriptions come from the project.
namespace ScriptApi {

// A controller by its object id; -1 is the controller the script runs on.
struct Controller
{
    int32_t id = -1;
};

// A remote device by type code and number.
struct KUV
{
    uint8_t type = 0;
    uint8_t number = 0;
};
struct GVN
{
    uint8_t type = 104;
    uint8_t number = 0;
};
struct TouchDevice
{
    uint8_t type = 0;
    uint8_t number = 0;
};

// The current project. It holds nothing of the project itself and reads the project
// properties afresh on every access, so a value a script keeps never reaches a project
// that was closed meanwhile.
struct Project
{
};

// A replication entry; no function of this program returns one.
struct Replication
{
};

void registerReplicationClass(Binding::Namespace& target, uint16_t version);
void registerControllerClass(Binding::Namespace& target, uint16_t version);
void registerKuvClass(Binding::Namespace& target, uint16_t version);
void registerGvnClass(Binding::Namespace& target, uint16_t version);
void registerTouchDeviceClass(Binding::Namespace& target, uint16_t version);
void registerProjectClass(Binding::Namespace& target, uint16_t version);
void registerDeviceFunctions(Binding::Namespace& target, uint16_t version);

} // namespace ScriptApi
