#pragma once

#include <cstdint>

class InStream;
class OutStream;

// The 12-byte key of a fixture element's channel: two 32-bit and two 16-bit values, in
// their stream order.
struct ChannelKey
{
    uint32_t first = 0;
    uint32_t second = 0;
    uint16_t third = 0;
    uint16_t fourth = 0;

    void read(InStream& in);
    void write(OutStream& out) const;

    // Orders by the first value, then the third, then the second taken as signed, then
    // the fourth: not the stream order, and not all unsigned.
    static bool less(const ChannelKey& a, const ChannelKey& b);
    bool operator<(const ChannelKey& other) const { return less(*this, other); }
    bool operator==(const ChannelKey&) const = default;
};
