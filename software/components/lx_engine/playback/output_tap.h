#pragma once

#include <compare>
#include <cstdint>
#include <vector>

// One output channel of a patch record that a player writes after its refresh (see
// PlayFixElement::addOutputRun): its position after the record's first channel, the
// parameter (by position in the player's array) and which byte of its output it sends.
struct OutputTapEntry
{
    uint16_t offset = 0;
    uint16_t param = 0;
    uint8_t highByte = 0;
    auto operator<=>(const OutputTapEntry&) const = default;
};
using OutputTapRun = std::vector<OutputTapEntry>;
