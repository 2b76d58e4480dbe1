#pragma once

#include <cstdint>

#include "archive/archive_ids.h"

// What the KiNET models ask of the project's usage index. The application answers from
// its usage tracker (TrackedKinetUsage); the models never walk the project's arrays for
// it. Kept beside the power supplies so that the models and the tracker both see it.
class KinetUsageLookup
{
public:
    virtual ~KinetUsageLookup() = default;
    // Whether a supply of the project has the address; false for 0.
    virtual bool isKinetPowerSupplyInUse(uint32_t ipAddress) const = 0;
    // The universe patched to a port (from 0) of a supply; -1 when none.
    virtual int32_t universeOnKinetPort(Archive::ObjectId powerSupplyId, uint32_t port) const = 0;
};

// The answer without a usage index: nothing is in use and no port has a universe.
class NoKinetUsage : public KinetUsageLookup
{
public:
    bool isKinetPowerSupplyInUse(uint32_t) const override { return false; }
    int32_t universeOnKinetPort(Archive::ObjectId, uint32_t) const override { return -1; }
};
