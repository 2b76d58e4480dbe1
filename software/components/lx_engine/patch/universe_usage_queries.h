#pragma once

#include <cstdint>
#include <set>

#include "stream/bitvector.h"

class UniverseAddress;

// What the live-output mask and the patch cache ask about which universes belong to
// which controllers and devices, and which controllers take over another's DMX, answered
// from the stored universes and controllers of the current database at each call, so the
// answers follow every commit.
class UniverseUsageQueries
{
public:
    // The universe linked to the remote device; -1 when none.
    int32_t universeForRemoteDevice(int32_t remoteDeviceId) const;
    // The universes of the controller, ascending.
    std::set<int32_t> universesOf(int32_t controllerId) const;
    // The controller's universe with the address's kind and number; -1 when none.
    int32_t findUniverse(int32_t controllerId, const UniverseAddress& address) const;
    // Bit c set: another controller takes over controller c's first DMX output (40 bits).
    bitvector controllersWithLink() const;
    // The controller that takes over the controller's DMX; -1 when none.
    int32_t linkedController(int32_t controllerId) const;

    // The queries against the stored objects of the current database.
    static const UniverseUsageQueries& stored();
};
