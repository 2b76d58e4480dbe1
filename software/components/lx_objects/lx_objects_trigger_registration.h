#pragma once

#include <vector>

#include "stream/type_registry.h"

// Appends the registrations of the triggers, trigger conditions, actions and scripts with
// their value records, the interaction bindings with their transform definitions, and
// the IO modules, instances and handler type registry with their value types; also makes
// the IO-module resource keys known to the meta-type system.
void appendTriggerAndIoModuleRegistrations(std::vector<Archive::TypeRegistration>& registrations);
