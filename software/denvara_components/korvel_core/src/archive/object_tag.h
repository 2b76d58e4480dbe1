#pragma once

#include <compare>

#include "archive/archive_ids.h"

namespace Archive {

// The full address of one object. Persistent value type 55; its stream routine
// and registry entry live with the streams.
struct ObjectTag
{
    static constexpr int32_t TYPE_NUMBER = 55;
    static constexpr const char* TYPE_NAME = "ObjectTag";

    DatabaseId databaseId = NO_DATABASE;
    ArrayId arrayId = -1;
    ObjectId objectId = INVALID_OBJECT;

    friend constexpr auto operator<=>(const ObjectTag&, const ObjectTag&) = default;
};

} // namespace Archive

using Archive::ObjectTag;
