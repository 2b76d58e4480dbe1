#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

class Look;
class MappedFileRef;
class PlayFixElement;
struct FlickerResultHolder;
struct VideoTimer;

// The state of one application of a look: what the caller asked for, the cue clock of the
// look's media, and what the walk keeps about the fixture element it is filling. Play
// elements read the timing fields while they set themselves up.
struct LookContext
{
    // The players of the look elements ahead that start a fixture element (null for the
    // others), by position modulo the ring's size: found once, when the prefetch pipeline
    // first reaches the element, and read by its later steps.
    static constexpr size_t AHEAD = 32;
    const PlayFixElement* playersAhead[AHEAD] = {};
    // The look being applied.
    const Look* look = nullptr;
    // The caller's key of the look (a cue index, 0 for a scene, -1 for previews).
    uint32_t key = 0;
    // The fade asked for by the caller; INT_MAX takes each element's own times.
    int32_t fadeOverride = INT_MAX;
    // Elements go beside this playback's own elements on the parameter.
    bool samePlayback = false;
    // Playback position at which the look's elements start.
    int32_t startTime = 0;
    // The clock of this look's media elements, created on first need.
    std::shared_ptr<VideoTimer> cueClock;
    // The effect phase reference time of the look's elements.
    int32_t mediaOffset = 0;
    // Set when a fixture element is selected, cleared at its first intensity element.
    bool newFixel = false;
    // The fixture element being filled, -1 for none.
    int32_t fixel = -1;
    // Fade and delay of the element being added.
    int32_t fade = 0;
    int32_t delay = 0;
    // 0 none, 1 the intensity rises from zero, 2 it falls to zero.
    uint32_t intensityDirection = 0;
    PlayFixElement* player = nullptr;
    // The fixture element's pixel index in the pixel matrix its frame array was rendered
    // for; -1 when not looked up or not in a matrix.
    int32_t frameSlot = -1;
    // The frame array or recording referenced for this fixture element (looked up once),
    // its id, and whether the lookup was made.
    std::shared_ptr<MappedFileRef> reference;
    uint32_t referenceId = 0;
    bool referenceLooked = false;
    bool referenceFound = false;
    // When not 0, the key of every element added for this fixture element.
    uint32_t keyOverride = 0;
    // Where the search for the next element's parameter starts in the player's list.
    size_t paramCursor = 0;
    // The flicker of the fixture element, which flicker-colour sequences follow.
    std::shared_ptr<FlickerResultHolder> flickerHolder;
    // An element for an emitter channel of the fixture type was added.
    bool hueTableSeen = false;
};
