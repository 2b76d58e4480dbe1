#pragma once

#include "stream/bitvector.h"

// Touch stations show pages about spaces and groups. When those go away the pages go
// with them, and a default page that showed one of them is forgotten.
namespace PellixOperations {

// For each touch station of the set (other stations are left alone), in the open edit.
void removeGroupsFromStations(const bitvector& groups, const bitvector& stations);
void removeSpacesFromStations(const bitvector& spaces, const bitvector& stations);

// Every station id (100 bits), as the calling thread sees the stations.
bitvector allStations();

} // namespace PellixOperations
