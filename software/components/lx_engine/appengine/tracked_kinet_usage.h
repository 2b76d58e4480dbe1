#pragma once

#include "output/kinet_usage_lookup.h"

// The KiNET models' questions answered from the usage tracker's index of the current
// project (as the calling thread sees it): supplies by address, universes by supply port.
class TrackedKinetUsage : public KinetUsageLookup
{
public:
    bool isKinetPowerSupplyInUse(uint32_t ipAddress) const override;
    int32_t universeOnKinetPort(Archive::ObjectId powerSupplyId, uint32_t port) const override;
};
