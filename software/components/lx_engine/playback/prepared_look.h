#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "playback/play_el.h"

class Look;
class PlayFixElement;
class PlayParam;
struct Lkel;

// A look that a playback will play soon, set up on the frames before it: the parameter
// each look element lands on and its play element, made and initialised as far as nothing
// but the look, the start time and the parameters' definitions decide. Playing the look
// then only finishes each element by the state of that frame (its look instance, the path
// by the direction of the intensity) and puts it on its parameter's list, so that the
// frame that fires a cue no longer pays for finding players and parameters and building
// thousands of elements.
//
// What the set-up was made from is kept so that the playing frame can tell whether it
// still holds; when it does not, the elements go back to their pools and the look is
// played the ordinary way. Only plain value looks are set up ahead (no release sets, DALI
// values or other element kinds, no emitter-mixed colour players).
struct PreparedLook
{
    struct Entry
    {
        PlayFixElement* player = nullptr;
        PlayParam* param = nullptr;
        const Lkel* lkel = nullptr;
        PlayElPtr element;
        // The first entry of a run of one fixture element's look elements: the fixture
        // element's state of the application starts afresh.
        bool firstOfFixel = false;
    };

    // Returns the elements to their pools and forgets the look.
    void discard()
    {
        entries.clear();
        owner.reset();
        look = nullptr;
        scanned = 0;
        usable = false;
        scanFixel = -1;
        scanPlayer = nullptr;
        scanCursor = 0;
        scanFirst = false;
    }
    bool complete(size_t lkelCount) const { return usable && scanned == lkelCount; }

    // Keeps the look alive while it is set up (the cue list that holds it).
    std::shared_ptr<const void> owner;
    const Look* look = nullptr;
    // PlayFixElement::layoutRevision() when the set-up began.
    uint64_t layoutRevision = 0;
    int32_t startTime = 0;
    int32_t fadeOverride = 0;
    int32_t mediaOffset = 0;
    bool samePlayback = false;
    // False once a look element turned out not to be set up ahead.
    bool usable = false;
    // The look elements gone through so far, and where the walk stands among them.
    size_t scanned = 0;
    int32_t scanFixel = -1;
    PlayFixElement* scanPlayer = nullptr;
    size_t scanCursor = 0;
    bool scanFirst = false;
    std::vector<Entry> entries;
};
