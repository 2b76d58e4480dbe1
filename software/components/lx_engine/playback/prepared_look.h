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
// The elements wait as images here, not in pool blocks: the firing frame copies each
// image into the block of the element it replaces on its list, or into a block it takes
// from the pool as it puts the element there, just as the ordinary application does, so
// that a parameter's elements stay where its earlier ones lay. Elements taken from the
// pool ahead grew it by a cue's worth and scattered every later cue's elements over a
// fifth more memory, which the frames after a pause then waited on.
//
// What the set-up was made from is kept so that the playing frame can tell whether it
// still holds; when it does not, the images are dropped and the look is played the
// ordinary way. Only plain value looks are set up ahead (no release sets, DALI values or
// other element kinds, no emitter-mixed colour players).
struct PreparedLook
{
    struct Entry
    {
        PlayFixElement* player = nullptr;
        PlayParam* param = nullptr;
        const Lkel* lkel = nullptr;
        // The first entry of a run of one fixture element's look elements: the fixture
        // element's state of the application starts afresh.
        bool firstOfFixel = false;
        // The image is a 16-bit element (else an 8-bit one); it is still held here.
        bool wide = false;
        bool imaged = false;
    };
    // Room for one element image, on a line of its own as in the pools.
    struct alignas(64) Image
    {
        unsigned char bytes[64];
    };
    static_assert(sizeof(LtpPlayEl<uint8_t>) <= sizeof(Image) && sizeof(LtpPlayEl<uint16_t>) <= sizeof(Image));

    ~PreparedLook() { dropImages(); }

    // Drops the images and forgets the look.
    void discard()
    {
        dropImages();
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

    // Room for `count` entries and their images (none may be held).
    void reserve(size_t count)
    {
        entries.reserve(count);
        if (imageRoom < count) {
            images.reset(new Image[count]);
            imageRoom = count;
        }
    }
    // Where the image of entry `at` lies.
    void* imageAt(size_t at) { return images[at].bytes; }
    // Entry `at`'s image, no longer held here: the caller copies it into the list and
    // destroys it.
    template <class T>
    LtpPlayEl<T>* takeImage(size_t at)
    {
        entries[at].imaged = false;
        return static_cast<LtpPlayEl<T>*>(imageAt(at));
    }
    void dropImages()
    {
        for (size_t at = 0; at < entries.size(); ++at) {
            Entry& entry = entries[at];
            if (!entry.imaged)
                continue;
            entry.imaged = false;
            if (entry.wide)
                LtpPlayEl<uint16_t>::destroyImage(static_cast<LtpPlayEl<uint16_t>*>(imageAt(at)));
            else
                LtpPlayEl<uint8_t>::destroyImage(static_cast<LtpPlayEl<uint8_t>*>(imageAt(at)));
        }
    }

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
    // Entry i's image is images[i].
    std::unique_ptr<Image[]> images;
    size_t imageRoom = 0;
};
