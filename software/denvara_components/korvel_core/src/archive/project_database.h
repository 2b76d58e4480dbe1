#pragma once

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

} // namespace Archive
