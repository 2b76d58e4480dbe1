#pragma once

#include <cstdint>
#include <map>

// Group edits with undo.
namespace PellixOperations {

// Trigger action id to a group reference.
using TriggerActionGroups = std::map<uint32_t, int32_t>;

// For every listed action that targets a group, exchanges its group reference with the
// map's value; applying it twice restores both sides.
void swapTriggerActionGroups(TriggerActionGroups& actions);

} // namespace PellixOperations
