#pragma once

#include <vector>

#include "stream/type_registry.h"

// The persistent value types of the scheduling component, in ascending type number.
std::vector<Archive::TypeRegistration> schedulingTypeRegistrations();

// Registers them with the type registry and their Qt meta types. Call once at start-up
// before any stream is read; later calls do nothing. registerLxObjectsTypes calls it.
void registerSchedulingTypes();
