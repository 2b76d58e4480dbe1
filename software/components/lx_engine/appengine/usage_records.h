#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include <QString>

#include "appengine/usage_containers.h"
#include "archive/archive_ids.h"
#include "archive/object_base.h"

// The usage records: one archive object per tracked class at a fixed ObjectId of the
// "usage_tracker" array. They are built when a project is activated and never stored
// (read and write do nothing, the type number is that of ObjectBase), so an opened
// project holds none until activation makes them.
//
// The members are public: the usage tracker's operations change them through
// Archive::edit inside the caller's edit context. Large members are SharedMember
// values, so the clone that every edit context takes shares them until written.

namespace UsageRecordIds {
inline constexpr Archive::ArrayId ARRAY = 37;
inline constexpr uint32_t POOL_CAPACITY = FreeUserNumbers::DEFAULT_CAPACITY;
inline constexpr uint32_t STATION_POOL_CAPACITY = 201;
inline constexpr uint32_t IO_MODULE_INSTANCE_POOL_CAPACITY = 257;
inline constexpr uint32_t PIXEL_POOL_CAPACITY = 512001;
} // namespace UsageRecordIds

// The archive object around one record's members.
template <class Members, Archive::ObjectId Id>
class UsageRecord : public Archive::ObjectBase, public Members
{
public:
    static constexpr Archive::ArrayId ARRAY_ID = UsageRecordIds::ARRAY;
    static constexpr Archive::ObjectId OBJECT_ID = Id;

    UsageRecord() = default;
    UsageRecord(const UsageRecord&) = default;

    // read, write and typeNumber are ObjectBase's: nothing streamed, type 52.
    ObjectBase* clone() const override { return new UsageRecord(*this); }

    // Every member back to the state of a new record; the ObjectId stays.
    void clearMembers() { static_cast<Members&>(*this) = Members(); }

    bool operator==(const UsageRecord& other) const
    {
        return static_cast<const Members&>(*this) == static_cast<const Members&>(other);
    }
};

struct CompositionUsageMembers
{
    PoolMap numberPoolsByOwner;
    SharedMember<std::map<uint32_t, UsageIdSet>> compositionsByOwner;
    bool operator==(const CompositionUsageMembers&) const = default;
};

struct ControllerLoad
{
    int32_t total = 0;
    bool stale = false;
    bool operator==(const ControllerLoad&) const = default;
};

struct ControllerUsageMembers
{
    NumberPool numberPool;
    PoolMap busNumberPools;
    SharedMember<std::map<uint32_t, ControllerLoad>> loadCache;
    SharedMember<std::map<int32_t, int32_t>> layoutOwners;
    bitvector kind1Values = bitvector(40);
    SharedMember<OneToOneIndex<int32_t, int32_t>> kind1ValueIndex;
    bool operator==(const ControllerUsageMembers&) const = default;
};

struct DaliInterfaceProvider
{
    int32_t providerKind = -1;
    int32_t providerId = -1;
    int32_t slot = -1;
    bool operator==(const DaliInterfaceProvider&) const = default;
};

struct DaliInterfaceUsageMembers
{
    int32_t nextNumber = 1;
    UsersIndex usersIndex;
    SharedMember<std::map<uint32_t, DaliInterfaceProvider>> interfaceProviders;
    bool operator==(const DaliInterfaceUsageMembers&) const = default;
};

struct FixtureUsageMembers
{
    NumberPool numberPool;
    OwnerNumberIndex ownerNumbers;
    SharedMember<std::map<uint64_t, int32_t>> uidMap;
    bool operator==(const FixtureUsageMembers&) const = default;
};

struct FixtureInstanceUsageMembers
{
    SharedMember<std::map<uint32_t, UsageIdSet>> instancesByFixture;
    SharedMember<std::map<int32_t, bitvector>> instancesByLayout;
    bool operator==(const FixtureInstanceUsageMembers&) const = default;
};

struct PixtureUsageMembers
{
    PoolMap numberPoolsByContainer;
    bool operator==(const PixtureUsageMembers&) const = default;
};

struct FixtureModelUsageMembers
{
    UsersIndex usersIndex;
    SharedMember<FixtureModelIndex> modelIndex;
    bool operator==(const FixtureModelUsageMembers&) const = default;
};

struct NoUsageMembers
{
    bool operator==(const NoUsageMembers&) const = default;
};

struct FunctionUsageMembers
{
    bitvector freeFunctionIds = bitvector(64);
    SharedMember<std::map<int32_t, int32_t>> functionValues;
    bool operator==(const FunctionUsageMembers&) const = default;
};

struct ModelGroup
{
    int32_t groupId = -1;
    int32_t modelClass = 0;
    bool operator==(const ModelGroup&) const = default;
};

struct GroupUsageMembers
{
    NumberPool numberPool;
    SharedMember<std::map<uint32_t, ModelGroup>> modelGroups;
    int32_t modelGroupCount = 0;
    int32_t class9ModelGroupCount = 0;
    UsersIndex usersIndex;
    bool operator==(const GroupUsageMembers&) const = default;
};

struct GuiFeatureUsageMembers
{
    std::map<int32_t, int32_t> notedCounts;
    std::map<int32_t, int32_t> inUseCounts;
    bool operator==(const GuiFeatureUsageMembers&) const = default;
};

struct InterfaceControlUsageMembers
{
    PoolMap pageNumberPools;
    PoolMap pageSwitcherNumberPools;
    bool operator==(const InterfaceControlUsageMembers&) const = default;
};

struct IoMInstanceUsageMembers
{
    PoolMap instanceNumberPools;
    UsersIndex usersIndex;
    bool operator==(const IoMInstanceUsageMembers&) const = default;
};

struct UsersIndexMembers
{
    UsersIndex usersIndex;
    bool operator==(const UsersIndexMembers&) const = default;
};

struct KinetPowerSupplyUsageMembers
{
    NumberPool numberPool;
    SharedMember<std::map<int32_t, int32_t>> suppliesByAddress;
    SharedMember<OneToOneIndex<int32_t, UniverseAddress, UniverseAddressOrder>> kinetUniverses;
    bool operator==(const KinetPowerSupplyUsageMembers&) const = default;
};

// The owner of a background element: (database, array, object); (-1, -1, -1) for none.
struct ObjectAddress
{
    int32_t databaseId = -1;
    int32_t arrayId = -1;
    int32_t objectId = -1;
    bool operator==(const ObjectAddress&) const = default;
};

struct LayoutUsageMembers
{
    SharedMember<std::map<uint32_t, ObjectAddress>> backgroundElementOwners;
    bool operator==(const LayoutUsageMembers&) const = default;
};

struct NextNumberMembers
{
    int32_t nextNumber = 1;
    bool operator==(const NextNumberMembers&) const = default;
};

struct RemoteDeviceSerial
{
    int32_t deviceId = -1;
    int32_t serialIndex = -1;
    bool operator==(const RemoteDeviceSerial&) const = default;
};

struct RemoteDeviceUsageMembers
{
    SharedMember<std::map<uint32_t, UsageIdSet>> devicesByOwner;
    SharedMember<std::map<int32_t, int32_t>> stationDevices;
    SharedMember<std::map<uint16_t, int32_t>> devicesByKey;
    // (type letter, serial text): entries compare the type letter of the device key alone.
    SharedMember<std::map<std::pair<uint8_t, QString>, RemoteDeviceSerial>> serialIndex;
    bool operator==(const RemoteDeviceUsageMembers&) const = default;
};

struct PoolAndUsersMembers
{
    NumberPool numberPool;
    UsersIndex usersIndex;
    bool operator==(const PoolAndUsersMembers&) const = default;
};

// Per clip, per target id: (targets of kinds 10, 13, 14 and 15; audio targets).
struct MediaTargetCounts
{
    int32_t targets = 0;
    int32_t audio = 0;
    bool operator==(const MediaTargetCounts&) const = default;
};

struct TimelineUsageMembers
{
    NumberPool numberPool;
    ReferenceMap<uint64_t> targets;
    ReferenceMap<uint32_t> links;
    ReferenceMap<uint32_t> customPresets;
    ReferenceMap<uint8_t> daliScenes;
    ReferenceMap<uint32_t> recordings;
    ReferenceMap<uint32_t> fonts;
    ReferenceMap<uint32_t> mediaClips;
    ReferenceMap<uint32_t> staticScenes;
    SharedMember<std::map<uint32_t, std::map<int32_t, MediaTargetCounts>>> mediaTargets;
    SharedMember<std::map<uint32_t, std::map<uint16_t, int32_t>>> kind5TargetCounts;
    UsersIndex usersIndex;
    SharedMember<std::map<int32_t, int32_t>> ownerScenes;
    bool operator==(const TimelineUsageMembers&) const = default;
};

// Owner first, then address order.
struct OwnerAndAddressOrder
{
    bool operator()(const std::pair<uint32_t, UniverseAddress>& a, const std::pair<uint32_t, UniverseAddress>& b) const
    {
        if (a.first != b.first)
            return a.first < b.first;
        return UniverseAddressOrder()(a.second, b.second);
    }
};

struct UniverseUsageMembers
{
    SharedMember<std::map<uint32_t, UsageIdSet>> universesByOwner;
    SharedMember<std::map<std::pair<uint32_t, UniverseAddress>, int32_t, OwnerAndAddressOrder>>
        universeByOwnerAndAddress;
    SharedMember<std::map<int32_t, int32_t>> universesByLinkedId;
    // Owner, then address kind, to the taken 16-bit universe numbers (65535 bits).
    SharedMember<std::map<uint32_t, std::map<uint16_t, bitvector>>> numbersInUse;
    SharedMember<std::map<uint32_t, int32_t>> kind64Universes;
    SharedMember<std::map<uint32_t, int32_t>> kind512Universes;
    SharedMember<std::map<uint32_t, UsageIdSet>> kind128Universes;
    SharedMember<std::map<uint32_t, UsageIdSet>> kind256Universes;
    SharedMember<std::map<uint32_t, int32_t>> kind32Universes;
    bool operator==(const UniverseUsageMembers&) const = default;
};

struct AdjustmentUsageMembers
{
    PoolMap numberPoolsByOwner;
    bool operator==(const AdjustmentUsageMembers&) const = default;
};

struct PixtureGroupUsageMembers
{
    PoolMap numberPoolsByContainer;
    bool operator==(const PixtureGroupUsageMembers&) const = default;
};

struct SpaceUsageMembers
{
    NumberPool numberPool;
    SharedMember<std::map<int32_t, int32_t>> layoutOfTopLevelSpace;
    // Space (top-level spaces are members of space -1), then member kind, to member ids.
    SharedMember<std::map<uint32_t, std::map<uint32_t, bitvector>>> membersByKind;
    SharedMember<FixtureSpaceIndex> fixtureSpaces;
    bool operator==(const SpaceUsageMembers&) const = default;
};

struct TagUsageMembers
{
    NumberPool tagSetPool;
    PoolMap tagPools;
    SharedMember<std::map<uint8_t, uint64_t>> tagSetKindCounts;
    SharedMember<std::map<int32_t, int32_t>> tagSetOfTag;
    SharedMember<std::map<uint32_t, std::map<uint32_t, bitvector>>> usersOfTag;
    SharedMember<std::map<uint32_t, bitvector>> stationsWithSkinTag;
    std::array<int32_t, 7> weekdaySlots{-1, -1, -1, -1, -1, -1, -1};
    SharedMember<std::map<uint32_t, bitvector>> eventsForTagLookup;
    bool operator==(const TagUsageMembers&) const = default;
};

struct SceneUsageMembers
{
    NumberPool numberPool;
    OwnerNumberIndex ownerNumbers;
    SharedMember<std::map<uint32_t, bitvector>> eventsOfScene;
    bool operator==(const SceneUsageMembers&) const = default;
};

struct StationUsageMembers
{
    NumberPool numberPool = NumberPool(FreeUserNumbers(UsageRecordIds::STATION_POOL_CAPACITY));
    OwnerNumberIndex ownerNumbers;
    uint64_t touchStationCount = 0;
    bool operator==(const StationUsageMembers&) const = default;
};

struct SamplerSource
{
    int32_t sourceKind = -1;
    int32_t sourceId = -1;
    bool operator==(const SamplerSource&) const = default;
};

struct FixtureSamplerUsageMembers
{
    SharedMember<std::map<int32_t, SamplerSource>> samplerSources;
    bool operator==(const FixtureSamplerUsageMembers&) const = default;
};

struct IntegrationUsageMembers
{
    int32_t integrationInForce = 0;
    bool operator==(const IntegrationUsageMembers&) const = default;
};

using CompositionUsage = UsageRecord<CompositionUsageMembers, 0>;
using ControllerUsage = UsageRecord<ControllerUsageMembers, 1>;
using DaliInterfaceUsage = UsageRecord<DaliInterfaceUsageMembers, 2>;
using FixtureUsage = UsageRecord<FixtureUsageMembers, 3>;
using FixtureInstanceUsage = UsageRecord<FixtureInstanceUsageMembers, 4>;
using PixtureUsage = UsageRecord<PixtureUsageMembers, 5>;
using FixtureModelUsage = UsageRecord<FixtureModelUsageMembers, 6>;
using FontUsage = UsageRecord<NoUsageMembers, 7>;
using FunctionUsage = UsageRecord<FunctionUsageMembers, 8>;
using GroupUsage = UsageRecord<GroupUsageMembers, 9>;
using GuiFeatureUsage = UsageRecord<GuiFeatureUsageMembers, 10>;
using InterfaceControlUsage = UsageRecord<InterfaceControlUsageMembers, 11>;
using IoMInstanceUsage = UsageRecord<IoMInstanceUsageMembers, 12>;
using IoModuleUsage = UsageRecord<UsersIndexMembers, 13>;
using KinetPowerSupplyUsage = UsageRecord<KinetPowerSupplyUsageMembers, 14>;
using LayoutUsage = UsageRecord<LayoutUsageMembers, 15>;
using MediaClipUsage = UsageRecord<NextNumberMembers, 16>;
using ObjectFolderUsage = UsageRecord<NoUsageMembers, 17>;
using PixelMatrixUsage = UsageRecord<NoUsageMembers, 18>;
using RemoteDeviceUsage = UsageRecord<RemoteDeviceUsageMembers, 19>;
using StaticSceneUsage = UsageRecord<PoolAndUsersMembers, 20>;
using TextSlotUsage = UsageRecord<NoUsageMembers, 21>;
using TimelineUsage = UsageRecord<TimelineUsageMembers, 22>;
using TriggerUsage = UsageRecord<PoolAndUsersMembers, 23>;
using TriggerScriptUsage = UsageRecord<UsersIndexMembers, 24>;
using UniverseUsage = UsageRecord<UniverseUsageMembers, 25>;
using AdjustmentUsage = UsageRecord<AdjustmentUsageMembers, 26>;
using PixtureGroupUsage = UsageRecord<PixtureGroupUsageMembers, 28>;
using SpaceUsage = UsageRecord<SpaceUsageMembers, 29>;
using TagUsage = UsageRecord<TagUsageMembers, 30>;
using SceneUsage = UsageRecord<SceneUsageMembers, 31>;
using StationUsage = UsageRecord<StationUsageMembers, 32>;
using PlaybackGroupUsage = UsageRecord<PoolAndUsersMembers, 35>;
using DmxRecordingUsage = UsageRecord<NoUsageMembers, 36>;
using FixtureSamplerUsage = UsageRecord<FixtureSamplerUsageMembers, 38>;
using IntegrationUsage = UsageRecord<IntegrationUsageMembers, 39>;
