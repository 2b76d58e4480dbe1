#pragma once

#include <cstdint>

// The packed key of a group fader or space intensity master, ordered as an unsigned
// number: bits 0-7 the kind (1 group fader, 3 space master; 2 is a kind the engine
// ignores), bits 8-31 the space id (kind 3: byte 1 for the ids below 256, so no space id
// is cut down to another space's), bits 16-31 the group id (kind 1).
using GroupFaderKey = uint32_t;

namespace GroupFaderKeys {
constexpr uint32_t GROUP = 1;
constexpr uint32_t IGNORED = 2;
constexpr uint32_t SPACE = 3;

constexpr uint32_t kindOf(GroupFaderKey key) { return key & 0xFFu; }
constexpr uint32_t spaceOf(GroupFaderKey key) { return key >> 8; }
constexpr uint32_t groupOf(GroupFaderKey key) { return key >> 16; }
constexpr GroupFaderKey forGroup(uint32_t groupId) { return (groupId << 16) | GROUP; }
constexpr GroupFaderKey forSpace(uint32_t spaceId) { return (spaceId << 8) | SPACE; }
} // namespace GroupFaderKeys

// The fading state of one master. Levels are 16.16 (0x10000 = full, the same as no
// master); times in engine units of 10 ms. Element players and the space engine point at
// it, so it lives in the engine's map and never moves while attached.
struct GroupFader
{
    int32_t target = 0x10000;
    int32_t startLevel = 0x10000;
    // Read by the element players every frame.
    int32_t level = 0x10000;
    int64_t startTime = 0;
    int32_t fade = 0;
    int32_t delay = 0;
    // The element players that hold the fader.
    int32_t users = 0;
};
