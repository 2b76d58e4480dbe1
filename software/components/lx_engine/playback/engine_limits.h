#pragma once

#include <cstdint>

// Sizes of the engine's slot tables, indexed by project object id. An id at or beyond a
// table's size names nothing.
namespace Pellix {
constexpr int MAX_TIMELINE_OBJECTS = 500;
constexpr int MAX_STATICSCENE_OBJECTS = 500;
constexpr int MAX_FIXEL_OBJECTS = 2000;
constexpr int MAX_CONTROLLER_OBJECTS = 40;
constexpr int MAX_SPACE_OBJECTS = 30;
constexpr int MAX_TAGSET_OBJECTS = 40;
constexpr int MAX_TAG_OBJECTS = 800;
constexpr int MAX_CROSSFADEPATH_OBJECTS = 16;
constexpr int MAX_DIMMERCURVE_OBJECTS = 32;
constexpr int MAX_FXTABLE_OBJECTS = 32;
} // namespace Pellix

namespace EngineFixed {

// A fade or delay of this value stands for the object's own time.
constexpr int32_t OWN_TIME = 0x7fffffff;
// 1.0 in 16.16.
constexpr int32_t ONE = 0x10000;

// The product of two 16.16 values, rounded half up and truncated to 32 bits.
inline int32_t multiply(int64_t a, int64_t b)
{
    return static_cast<int32_t>((a * b + 0x8000) >> 16);
}

// A 16.16 level as a rounded percentage.
inline int32_t percent(int32_t level)
{
    return static_cast<int32_t>((int64_t{level} * 100 + 0x8000) >> 16);
}

} // namespace EngineFixed
