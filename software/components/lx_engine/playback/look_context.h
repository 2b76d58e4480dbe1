#pragma once

#include <cstdint>

class PlayFixElement;

// The state of one application of a look that play elements read while they set
// themselves up: when the look's elements start, their effect phase reference, the fade
// and delay of the element being added, the direction of the fixture element's
// intensity and the fixture element's player. The look application fills the rest of
// what it keeps while it walks a look beside these.
struct LookContext
{
    // Playback position at which the look's elements start.
    int32_t startTime = 0;
    // The effect phase reference time of the look's elements.
    int32_t mediaOffset = 0;
    // Fade and delay of the element being added.
    int32_t fade = 0;
    int32_t delay = 0;
    // 0 none, 1 the intensity rises from zero, 2 it falls to zero.
    uint32_t intensityDirection = 0;
    PlayFixElement* player = nullptr;
};
