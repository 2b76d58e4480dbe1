#pragma once

#include "stream/bitvector.h"

// What the space commands ask of the space editor on the plan: before spaces are deleted, a
// move of any of them is abandoned. The editor provides it through the engine; without it
// there is nothing to do.
class SpaceEditingHooks
{
public:
    virtual ~SpaceEditingHooks() = default;
    // The spaces (a set of space ids) are about to be deleted.
    virtual void onSpacesRemoved(const bitvector& spaces) = 0;
};
