// Project upgrade: triggers and trigger actions.
//
// The trigger, condition and action classes are not in the object library yet. Until
// they are, these steps find nothing to repair and keep their place in the sequence.

#include "project/project_upgrade.h"

namespace ProjectUpgrade {

void fixupPageActions(uint16_t, Archive::DatabaseId, const LegacyStreamedData*)
{
}

void fixupCompositionActions(uint16_t, Archive::DatabaseId, const LegacyStreamedData*)
{
}

void fixupTriggers(uint16_t, Archive::DatabaseId, RunState&)
{
}

void fixupTriggerActions(uint16_t, Archive::DatabaseId, RunState&, const LegacyStreamedData*)
{
}

} // namespace ProjectUpgrade
