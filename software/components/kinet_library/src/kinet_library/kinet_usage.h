#pragma once

#include <cstdint>

#include "archive/archive_ids.h"

// What the KiNET models ask of the project's usage index. The application answers from
// its usage tracker; ProjectKinetUsage reads the open project's arrays directly.
class KinetUsageLookup
{
public:
    virtual ~KinetUsageLookup() = default;
    // Whether a supply of the project has the address; false for 0.
    virtual bool isKinetPowerSupplyInUse(uint32_t ipAddress) const = 0;
    // The universe patched to a port (from 0) of a supply; -1 when none.
    virtual int32_t universeOnKinetPort(Archive::ObjectId powerSupplyId, uint32_t port) const = 0;
};

// Answers by walking the power supplies and universes of the current database; no
// project open: nothing is in use.
class ProjectKinetUsage : public KinetUsageLookup
{
public:
    bool isKinetPowerSupplyInUse(uint32_t ipAddress) const override;
    int32_t universeOnKinetPort(Archive::ObjectId powerSupplyId, uint32_t port) const override;
};
