/*
 * Answers the KiNET lookups from the usage tracker, but only while a project is current, so that
 * no usage record is asked for without one.
 */
#include "appengine/tracked_kinet_usage.h"

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"

namespace tracked_kinet_usage_detail {

// The models may outlive the project; without one nothing is in use.
bool haveProject()
{
    return Archive::currentDatabase() != Archive::NO_DATABASE;
}

} // namespace tracked_kinet_usage_detail

bool TrackedKinetUsage::isKinetPowerSupplyInUse(uint32_t ipAddress) const
{
    return tracked_kinet_usage_detail::haveProject() && UsageTracker::isKinetPowerSupplyInUse(ipAddress);
}

int32_t TrackedKinetUsage::universeOnKinetPort(Archive::ObjectId powerSupplyId, uint32_t port) const
{
    // The invalid id is turned away before the cast, so it never becomes a signed lookup key.
    if (!tracked_kinet_usage_detail::haveProject() || powerSupplyId == Archive::INVALID_OBJECT)
        return -1;
    return UsageTracker::kinetUniverseOnPort(int32_t(powerSupplyId), port);
}
