#pragma once

#include <cstdint>

#include "archive/object_base.h"

// Small steps that the maintenance and query files of the usage tracker share.
namespace UsageTracker::usage_common {

// Usage records key objects by their id as a signed 32-bit number.
inline int32_t idOf(const Archive::ObjectBase& object)
{
    return int32_t(object.objectId());
}

// The value stored under key, converted to Value, or absent when there is none.
template <class Map, class Key, class Value>
Value lookup(const Map& map, const Key& key, Value absent)
{
    const auto it = map.find(key);
    return it == map.end() ? absent : Value(it->second);
}

// The GUI features of a content target of a video controller, by its sub-index k (the
// low byte of its key or number): 35 for k 2 to 7, 25 always, 26 for k 1 to 7.
template <class F>
void forEachContentTargetFeature(uint8_t k, F&& f)
{
    if (k >= 2 && k <= 7)
        f(35);
    f(25);
    if (k >= 1 && k <= 7)
        f(26);
}

} // namespace UsageTracker::usage_common
