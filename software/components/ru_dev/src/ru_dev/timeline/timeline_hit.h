#pragma once

#include <cstdint>

// The new times of one element displaced by a drag.
struct ElementTimes
{
    uint32_t elementId = 0;
    int64_t start = 0;
    int64_t end = 0;
    bool operator==(const ElementTimes&) const = default;
};

// What lies under the pointer on a timeline row, and what a drag begins from.
struct Hit
{
    enum Part : int32_t
    {
        StartEdge = 0,
        Body = 1,
        EndEdge = 2,
    };

    uint32_t elementId = 0;
    // The time of the grabbed edge, or the pointer's time over the body.
    int64_t time = 0;
    int32_t part = Body;
    bool valid = false;
    bool operator==(const Hit&) const = default;
};
