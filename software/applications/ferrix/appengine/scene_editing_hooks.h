#pragma once

#include <cstdint>

#include "stream/bitvector.h"

// What the scene commands ask of the scene editor and of the timeline-element painter:
// opening a scene for editing, and letting go of scenes whose preset template the
// painter may be painting with (it returns to the library's default template). Both
// provide it through the engine while they exist; without them there is nothing to do.
class SceneEditingHooks
{
public:
    virtual ~SceneEditingHooks() = default;
    // Opens the scene editor on the scene; nothing for -1, for the scene already open and
    // for a space's own scene.
    virtual void editScene(int32_t sceneId) = 0;
    // The painter returns to the default template when it paints with a template of one
    // of the scenes (a set of scene ids).
    virtual void releaseScenes(const bitvector& scenes) = 0;
};
