#pragma once

#include <cstdint>

// The packed key of a group fader or space intensity master: kind byte (1 group, 3 space),
// space byte, group id in the high 16 bits.
using GroupFaderKey = uint32_t;

// The fading state of one group fader. Levels are 16.16. Until the faders fade, a new
// level is taken at once.
struct GroupFader
{
    int32_t level = 0x10000;
    int32_t target = 0x10000;
    int32_t users = 0;
};
