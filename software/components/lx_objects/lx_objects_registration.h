#pragma once

#include <vector>

#include "stream/type_registry.h"

// Every persistent class and value type of this component, in ascending type number.
std::vector<Archive::TypeRegistration> lxObjectsTypeRegistrations();

// Registers them with the type registry. Call once at start-up before any stream is
// read; later calls do nothing.
void registerLxObjectsTypes();
