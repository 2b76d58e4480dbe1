#pragma once

#include <cstdint>

namespace Archive {

// 0 in any call means the current database; -1 means none.
using DatabaseId = int32_t;
using ArrayId = int32_t;
using ObjectId = uint32_t;

constexpr DatabaseId CURRENT_DATABASE = 0;
constexpr DatabaseId NO_DATABASE = -1;
constexpr ObjectId INVALID_OBJECT = 0xFFFFFFFFu;

} // namespace Archive
