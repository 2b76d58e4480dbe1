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

} // namespace UsageTracker::usage_common
