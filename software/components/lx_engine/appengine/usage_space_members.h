#pragma once

#include <cstdint>

#include "appengine/usage_bits.h"
#include "appengine/usage_records.h"
#include "archive/archive_access.h"

// The per-space member sets of SpaceUsage, as the maintenance operations change them.
namespace UsageSpaceMembers {

inline constexpr uint32_t INSTANCE_KIND = 4;
inline constexpr uint32_t SPACE_KIND = 45;
inline constexpr uint32_t SCENE_KIND = 48;
inline constexpr uint32_t STATION_KIND = 50;

// The member set of (space, kind), made with one bit per object slot of the kind's
// array when missing.
inline bitvector& membersForWrite(SpaceUsage& record, int32_t spaceId, uint32_t kind)
{
    auto& kinds = record.membersByKind.write()[uint32_t(spaceId)];
    auto it = kinds.find(kind);
    if (it == kinds.end()) {
        const int32_t capacity = Archive::arrayCapacity(Archive::ArrayId(kind));
        it = kinds.emplace(kind, bitvector(size_t(capacity > 0 ? capacity : 0))).first;
    }
    return it->second;
}

inline void addMember(SpaceUsage& record, int32_t spaceId, uint32_t kind, int32_t objectId)
{
    if (objectId < 0)
        return;
    UsageBits::setGrowing(membersForWrite(record, spaceId, kind), size_t(objectId));
}

inline void removeMember(SpaceUsage& record, int32_t spaceId, uint32_t kind, int32_t objectId)
{
    if (objectId < 0)
        return;
    UsageBits::resetIfInside(membersForWrite(record, spaceId, kind), size_t(objectId));
}

// The set of (space, kind) as stored; null when missing.
inline const bitvector* members(const SpaceUsage& record, int32_t spaceId, uint32_t kind)
{
    const auto space = record.membersByKind->find(uint32_t(spaceId));
    if (space == record.membersByKind->end())
        return nullptr;
    const auto it = space->second.find(kind);
    return it == space->second.end() ? nullptr : &it->second;
}

} // namespace UsageSpaceMembers
