#pragma once

#include <cstdint>

#include <QtCore/QMetaType>

// How an element's timing is skewed over its targets, as its record keeps it: for plain
// kinds a spread mode (0 none, 1-6), for preset kinds a skew kind (0-7). The editors pass
// the stored number through unchanged.
enum class SkewType : int32_t
{
    None = 0,
};

// The order of the skew: for plain kinds 0 forward, 1 reverse, 2 and 3 mirrored, 4
// shuffled; for preset kinds two 16-bit halves, the low an angle in degrees and the high a
// second parameter.
enum class SkewDirection : int32_t
{
    Forward = 0,
    Reverse = 1,
    MirroredOutwards = 2,
    MirroredInwards = 3,
    Shuffled = 4,
};

Q_DECLARE_METATYPE(SkewType)
Q_DECLARE_METATYPE(SkewDirection)
