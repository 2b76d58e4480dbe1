#pragma once

#include <cstdint>
#include <map>

// Per-space facts that the canvas and the lists read, computed from the stored spaces.
class SpaceMetaData
{
public:
    static constexpr int32_t UNKNOWN_ORDER = 30;

    // Space id to its position in the depth-first order of the space tree: each root space
    // (ascending ids), followed by the spaces inside it, from 0.
    static std::map<int32_t, int32_t> depthFirstOrder();
    // One space's position; UNKNOWN_ORDER for a space that is not stored.
    static int32_t spaceOrder(int32_t spaceId);
};
