#pragma once

#include "archive/archive_ids.h"
#include "stream/bitvector.h"

namespace PellixOperations {

// For each object of the set (ids of the array): removes the tag when the object carries
// it, else adds it. Objects that are missing or cannot carry tags are left alone. Inside
// the caller's edit context.
void toggleTag(Archive::ArrayId arrayId, const bitvector& objects, Archive::ObjectId tagId);

} // namespace PellixOperations
