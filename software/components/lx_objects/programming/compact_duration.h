#pragma once

#include <cstdint>

// The 16-bit code in which look elements and looks keep fade and delay times. Durations
// are in centiseconds: exact up to 81.91 s, then in steps of 0.1 s (to about 15 minutes),
// 1 s (to about 4.8 hours) and 10 s; 0xffff is the largest code. The top bits of a code
// say which step it counts in.
namespace CompactDuration {

inline constexpr uint32_t TENTHS_FROM = 8192;
inline constexpr uint32_t SECONDS_FROM = 90110;
inline constexpr uint32_t TEN_SECONDS_FROM = 1728490;
inline constexpr uint32_t LARGEST_FROM = 34496090;
inline constexpr uint16_t LARGEST_CODE = 0xffff;

} // namespace CompactDuration

constexpr uint16_t encodeDuration(uint32_t centiseconds)
{
    using namespace CompactDuration;
    if (centiseconds < TENTHS_FROM)
        return uint16_t(centiseconds);
    if (centiseconds < SECONDS_FROM)
        return uint16_t(0x2000 | (centiseconds - 8190) / 10);
    if (centiseconds < TEN_SECONDS_FROM)
        return uint16_t(0x4000 | (centiseconds - 90090) / 100);
    if (centiseconds < LARGEST_FROM)
        return uint16_t(0x8000 | (centiseconds - 1728090) / 1000);
    return LARGEST_CODE;
}

constexpr uint32_t decodeDuration(uint16_t code)
{
    if (code & 0x8000)
        return uint32_t(code & 0x7fff) * 1000 + 1728090;
    if (code & 0x4000)
        return uint32_t(code & 0x3fff) * 100 + 90090;
    if (code & 0x2000)
        return uint32_t(code & 0x1fff) * 10 + 8190;
    return code;
}

namespace CompactDuration {
// The longest duration a code keeps (about 95.8 hours), in centiseconds.
inline constexpr uint32_t LONGEST = decodeDuration(LARGEST_CODE);
} // namespace CompactDuration

// A duration typed or computed in ms (any 64-bit count) as the centiseconds a look keeps:
// cut towards zero, nothing below 0 and nothing past the longest code, so that a long run
// of typed digits keeps the longest fade instead of wrapping round to a short one.
constexpr uint32_t lookCentiseconds(int64_t milliseconds)
{
    if (milliseconds <= 0)
        return 0;
    const int64_t centiseconds = milliseconds / 10;
    return centiseconds >= int64_t{CompactDuration::LONGEST} ? CompactDuration::LONGEST : uint32_t(centiseconds);
}
