#pragma once

#include "app/zelvo_app_engine.h"
#include "commands/scene_commands.h"

namespace scene_command_test {

// What the engine hands its scene painter's commands: the hooks it holds at each run, its
// preset library and preferences, and itself as the owner of the wait before the editor
// opens. For tests that push scene commands over a whole engine.
inline SceneCommandMembers sceneCommandMembersOf(ZelvoAppEngine& engine)
{
    ZelvoAppEngine* host = &engine;
    return SceneCommandMembers{
        .hooks = [host] { return host->sceneEditingHooks(); },
        .presetLibrary = engine.libraryServices().presetLibrary(),
        .preferences = engine.workspaceServices().preferences(),
        .idleWaitOwner = host,
    };
}

} // namespace scene_command_test
