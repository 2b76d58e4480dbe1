#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "archive/database_descriptor.h"

namespace Archive {

// The project database: "Pellix", a folder of binary array files, never saved automatically.
const DatabaseDescriptor& projectDatabaseDescriptor();

// The project's arrays in declaration order (the order of saving, loading,
// clearing and change notification), ending with the -1 entry. This table is
// the numbering of object kinds for the whole program.
const ArrayDescriptorList& projectArrayDescriptors();

// The override database downloaded from a controller: 52 "schedule" and 0 "misc".
const ArrayDescriptorList& overrideDatabaseArrayDescriptors();

// The arrays whose objects can be selected, each with the bit count of its selection set,
// which is the array's capacity, in the order the selection sets are made.
const std::vector<std::pair<ArrayId, std::size_t>>& selectionArraySizes();

} // namespace Archive
