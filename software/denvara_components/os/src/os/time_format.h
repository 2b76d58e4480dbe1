#pragma once

#include <cstdint>

class QString;

// Length as days, hours, minutes and seconds, e.g. "1h 2m 3.5s", rounded to
// `precision` (0, 1 or 2) decimal places of the seconds. Fields that are 0 are
// left out, so a zero length gives an empty text. A negative length gives the
// text of its magnitude after a "-".
QString formatDuration(int32_t milliseconds, int precision);

// Clock time such as "01:02:03.50". Hours are not wrapped at 24.
// - compact false: hours, minutes and seconds, each at least two digits;
//   compact true: leading zero fields are left out and the first one is unpadded
//   ("5", "1:05", "1:00:05").
// - frames true: `digitsOrRate` is the frame rate and a frame count follows
//   (rounded, so it may equal the rate); frames false: it is the number of
//   fraction digits (1-3, any other number gives none), cut, not rounded.
// A negative time gives the text of its magnitude after a "-". Durations of any 64-bit
// length are shown whole (hours are not limited).
QString formatTimecode(int64_t milliseconds, unsigned digitsOrRate, bool frames, bool compact);
