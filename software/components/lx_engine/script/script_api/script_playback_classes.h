#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "script/binding/lua_binding.h"
#include "script/script_api/script_actions.h"

// The scenes, timelines, groups, playback groups, overrides and content targets that
// scripts control, and the global playback controls. Script calls reach the playback
// engine only through the actions of script_actions.h and the engine's locked queries.
namespace ScriptApi {

// A stored static scene: its id and the name it had when the value was made.
struct StaticScene
{
    int32_t id = -1;
    QString name;
};

// A timeline: its id and the name it had when the value was made.
struct Timeline
{
    int32_t id = -1;
    QString name;
};

struct Group
{
    int32_t id = -1;
};

struct PlaybackGroup
{
    int32_t id = -1;
};

// The override of a fixture or of a group, with the user number it was looked up by.
struct Override
{
    int32_t id = -1;
    int32_t number = 0;
    bool group = false;
};

// Registered for the scripts that name them; no function of this program makes one.
struct ContentTarget
{
    uint8_t composition = 0;
    uint8_t target = 0;
};
struct Adjustment
{
};

// A playback-group argument: an integer names a playback group by user number; any other
// value is a name (empty for every group, a leading "!" for every other group). Logs and
// answers an invalid selection when nothing matches.
GroupSelection playbackGroupArgument(const Variant& argument);

// The engine volume (0 to 100) of a script's set_volume level: held to that range before it
// is narrowed to a byte, so 256 is full volume rather than the silence of its low byte.
uint8_t scriptVolume(int32_t level);

// The classes, each with the members of the API version.
void registerSceneClass(Binding::Namespace& target, uint16_t version);
void registerTimelineClass(Binding::Namespace& target, uint16_t version);
void registerGroupClass(Binding::Namespace& target, uint16_t version);
void registerPlaybackGroupClass(Binding::Namespace& target, uint16_t version);
void registerOverrideClass(Binding::Namespace& target, uint16_t version);
void registerContentTargetClass(Binding::Namespace& target, uint16_t version);
void registerAdjustmentClass(Binding::Namespace& target, uint16_t version);
// The lookups and the global playback controls of the API version.
void registerPlaybackFunctions(Binding::Namespace& target, uint16_t version);

// The custom property texts of the object of the array, as a table pushed on the stack.
// It holds the texts while it pushes: call it inside a protected call (pushProtected).
void pushCustomPropertiesTable(lua_State* L, int32_t arrayId, int32_t objectId);

} // namespace ScriptApi
