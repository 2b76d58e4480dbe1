#pragma once

#include <cstdint>

#include "archive/archive_ids.h"

// Whether new objects fit into an array of the current project. Every array holds at
// most a fixed number of objects (its capacity, fixed when the database is created);
// callers ask before they create objects, so that a full array refuses the whole change
// instead of failing half way. These two never show anything and never change the
// project.
namespace PellixOperations {

// How many more objects the array of the current database can take.
uint64_t capacityLeft(Archive::ArrayId arrayId);
// Whether count more objects fit; a count of 0 always fits.
bool hasCapacity(Archive::ArrayId arrayId, uint64_t count);

} // namespace PellixOperations
