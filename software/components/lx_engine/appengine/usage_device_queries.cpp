/*
 * Answers questions about remote devices, universes, KiNET supplies, DALI interfaces and
 * controllers from the usage records, going to the archive's objects where the records do not hold
 * enough. Some queries read the committed record and others the current one, so two answers can
 * differ while a change is under way. A missing record is treated like a missing entry and gives
 * -1, false, an empty set or a default value. The queries leave the records alone except
 * controllerLoad, which stores the total it has computed.
 */
#include "appengine/usage_bits.h"
#include "appengine/usage_common.h"
#include "appengine/usage_tracker.h"
#include "device_types/device_model.h"
#include "archive/typed_access.h"
#include "output/controller.h"
#include "output/edmx_pass_through_bus.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "patch/patch_usage_calculator.h"

namespace UsageTracker {
namespace usage_device_queries {

// A starting size, not a limit: addUniverse grows the vector when an id lies beyond it, as
// universe 100 does.
constexpr size_t DEVICE_UNIVERSE_BITS = 80;

using usage_common::lookup;

// Lookups that find nothing hand in -1. Without the test, the cast to size_t would turn that into
// an enormous bit position.
void addUniverse(bitvector& universes, int32_t universeId)
{
    if (universeId >= 0)
        UsageBits::setGrowing(universes, size_t(universeId));
}

// A device without a set adds nothing, so the caller can try several maps in a row without testing
// each.
void addUniverseSet(bitvector& universes, const std::map<uint32_t, UsageIdSet>& sets, uint32_t deviceId)
{
    const auto it = sets.find(deviceId);
    if (it == sets.end())
        return;
    for (const uint32_t universe : it->second)
        addUniverse(universes, int32_t(universe));
}

// The controller's patched channels: every patch record of the universes that the
// usage tracker holds for it, and the pixel outputs of its pixel matrix or container.
int32_t computeLoad(int32_t controllerId, const PatchUsageFilters* filters)
{
    // The calculator gets callbacks: one turns the controller into its universes, the other turns
    // a universe into its patch records. Both read current data, so the total includes the changes
    // of a command that is still open.
    PatchUsageSources sources;
    sources.universesOf = [](int32_t controller) {
        std::set<int32_t> result;
        for (const uint32_t universe : UsageTracker::universesOf(controller))
            result.insert(int32_t(universe));
        return result;
    };
    sources.patchPointsOf = [](int32_t universeId) {
        std::vector<PatchUsageRecord> records;
        const auto universe = Archive::getCurrent<Universe>(Archive::ObjectId(universeId));
        // The index may name a universe that the archive does not return; it then counts as having
        // no patch.
        if (!universe)
            return records;
        for (const PatchRecord& patch : universe->patch()) {
            PatchUsageRecord record;
            record.fixture = int32_t(patch.fixtureId);
            record.universeId = universeId;
            record.channelCount = int16_t(patch.channelCount);
            // Both counts get the same number, so these records make no difference between
            // channels with and without the virtual ones.
            record.channelCountWithoutVirtual = int16_t(patch.channelCount);
            records.push_back(record);
        }
        return records;
    };
    return PatchUsageCalculator(controllerId, sources, filters).total();
}

} // namespace usage_device_queries

// Reads the committed record, so a device entered by a command that is still open is not found
// yet; deviceOfSerial, in contrast, reads the current one.
int32_t remoteDeviceOfStation(int32_t stationId)
{
    const auto record = committedRecord<RemoteDeviceUsage>();
    return record ? usage_device_queries::lookup(*record->stationDevices, stationId, int32_t(-1)) : -1;
}

UsageIdSet remoteDevicesOfOwner(int32_t ownerId)
{
    const auto record = committedRecord<RemoteDeviceUsage>();
    return record ? usage_device_queries::lookup(*record->devicesByOwner, uint32_t(ownerId), UsageIdSet()) : UsageIdSet();
}

bool isRemoteDeviceNumberUsed(uint16_t key)
{
    const auto record = committedRecord<RemoteDeviceUsage>();
    return record && record->devicesByKey->contains(key);
}

// Gives the device id and the index of the serial within that device, or -1 for both. The type
// letter is part of the key, so a text known for one type is not found under another.
std::pair<int32_t, int32_t> deviceOfSerial(uint8_t typeCode, const QString& serialText)
{
    const auto record = currentRecord<RemoteDeviceUsage>();
    if (!record)
        return {-1, -1};
    const auto it = record->serialIndex->find({typeCode, serialText});
    if (it == record->serialIndex->end())
        return {-1, -1};
    return {it->second.deviceId, it->second.serialIndex};
}

// Returns a copy, so the caller may go on using the set while the records change. computeLoad
// takes a controller's universes from here.
UsageIdSet universesOf(int32_t ownerId)
{
    const auto record = currentRecord<UniverseUsage>();
    return record ? usage_device_queries::lookup(*record->universesByOwner, uint32_t(ownerId), UsageIdSet())
                  : UsageIdSet();
}

// Owner -1 is a valid question: universePatched files the addresses of universes without owner
// too, and the cast yields the same unsigned key.
int32_t findUniverse(int32_t ownerId, const UniverseAddress& address)
{
    const auto record = currentRecord<UniverseUsage>();
    if (!record)
        return -1;
    return usage_device_queries::lookup(*record->universeByOwnerAndAddress,
                                        std::pair<uint32_t, UniverseAddress>(uint32_t(ownerId), address), int32_t(-1));
}

// Looks in the index that updateUniverseAddress fills for the address's kind, so the two have to
// choose the same map. Kinds that outputKind does not know count as unused.
bool isUniverseAddressUsed(int32_t ownerId, const UniverseAddress& address)
{
    const auto record = currentRecord<UniverseUsage>();
    if (!record)
        return false;
    const uint16_t kind = address.kind();
    const OutputKind* row = outputKind(kind);
    if (!row)
        return false;
    switch (row->usage) {
    case UniverseUsageIndex::NumberBits: {
        const size_t number = address.value() & 0xFFFF;
        // The bit vectors end at 65534, so 0xFFFF can never be marked there.
        if (number == 0xFFFF)
            return false;
        const auto owner = record->numbersInUse->find(uint32_t(ownerId));
        if (owner == record->numbersInUse->end())
            return false;
        const auto bits = owner->second.find(kind);
        return bits != owner->second.end() && UsageBits::testInside(bits->second, number);
    }
    case UniverseUsageIndex::OnePerOwner: return record->kind32Universes->contains(uint32_t(ownerId));
    case UniverseUsageIndex::ByValue:
        return (kind == UniverseAddress::KuvDmx ? record->kind64Universes : record->kind512Universes)
            ->contains(address.value());
    // No lookup is made for these two, so false does not show that such an address is free.
    // findUniverse covers every kind, and kinetUniverseOnPort answers for supply ports.
    case UniverseUsageIndex::DevicePortSets:
    case UniverseUsageIndex::SupplyPorts: break;
    }
    return false;
}

// Works because universes of this kind are filed under their address value, which is the DALI
// interface id.
int32_t universeOfDaliInterface(int32_t daliInterfaceId)
{
    const auto record = currentRecord<UniverseUsage>();
    return record ? usage_device_queries::lookup(*record->kind512Universes, uint32_t(daliInterfaceId), int32_t(-1))
                  : -1;
}

bitvector universesOfRemoteDevice(int32_t deviceId)
{
    bitvector universes(usage_device_queries::DEVICE_UNIVERSE_BITS);
    addUniversesOfRemoteDevice(deviceId, universes);
    return universes;
}

// Adds to the bits already set and clears none, which lets universesOfRemoteDevices collect
// several devices in one vector.
void addUniversesOfRemoteDevice(int32_t deviceId, bitvector& universes)
{
    using namespace usage_device_queries;
    if (deviceId < 0)
        return;
    const auto device = Archive::getCurrent<RemoteDevice>(Archive::ObjectId(deviceId));
    const auto record = currentRecord<UniverseUsage>();
    if (!device || !record)
        return;
    // The type letter decides how universes hang on the device: directly under its id, one for
    // each DALI interface named in its slots, or as sets of several. Other letters add nothing.
    switch (device->typeCode()) {
    case 'e':
    case 'f':
    case 'g':
    case 'w':
        addUniverse(universes, lookup(*record->kind64Universes, uint32_t(deviceId), int32_t(-1)));
        break;
    case 'j':
    case 's':
        for (int slot = 0; slot < int(remoteDeviceKindFromLetter(device->typeCode())); ++slot) {
            const uint32_t daliInterface = device->slotValue(slot);
            if (daliInterface != RemoteDevice::NONE)
                addUniverse(universes, lookup(*record->kind512Universes, daliInterface, int32_t(-1)));
        }
        break;
    case 'm':
    case 'n':
    case 'r':
        // A node drives DMX or SDI ports; whichever kind its universes have, they are its own.
        addUniverseSet(universes, *record->kind128Universes, uint32_t(deviceId));
        addUniverseSet(universes, *record->kind256Universes, uint32_t(deviceId));
        break;
    default: break;
    }
}

bitvector universesOfRemoteDevices(const bitvector& devices)
{
    bitvector universes(usage_device_queries::DEVICE_UNIVERSE_BITS);
    UsageBits::forEachBit(devices, [&](size_t device) { addUniversesOfRemoteDevice(int32_t(device), universes); });
    return universes;
}

// Zero stands for no address. The map key is signed, so an address with the top bit set is looked
// up as a negative number: 0x80000001 becomes -2147483647.
int32_t kinetUniverseAt(uint32_t supplyAddress, uint16_t port)
{
    // A KiNET universe names its supply by object id; the supply is found by its address.
    const auto supplies = currentRecord<KinetPowerSupplyUsage>();
    if (!supplies || supplyAddress == 0)
        return -1;
    const auto supply = supplies->suppliesByAddress->find(int32_t(supplyAddress));
    if (supply == supplies->suppliesByAddress->end())
        return -1;
    return kinetUniverseOnPort(supply->second, port);
}

int32_t kinetUniverseOnPort(int32_t supplyId, uint32_t port)
{
    const auto supplies = currentRecord<KinetPowerSupplyUsage>();
    // The port arrives with 32 bits and is checked before it is narrowed; otherwise 65537 would
    // turn into port 1 and find the wrong universe.
    if (!supplies || supplyId < 0 || port > 0xFFFF)
        return -1;
    const UniverseAddress address(UniverseAddress::Kinet, uint32_t(supplyId), uint16_t(port));
    return supplies->kinetUniverses->findSecond(address).value_or(-1);
}

// True as soon as a supply is recorded at the address, whether or not a universe uses one of its
// ports.
bool isKinetPowerSupplyInUse(uint32_t supplyAddress)
{
    if (supplyAddress == 0)
        return false;
    const auto record = currentRecord<KinetPowerSupplyUsage>();
    return record && record->suppliesByAddress->contains(int32_t(supplyAddress));
}

DaliInterfaceProvider daliInterfaceHost(int32_t daliInterfaceId)
{
    const auto record = currentRecord<DaliInterfaceUsage>();
    return record ? usage_device_queries::lookup(*record->interfaceProviders, uint32_t(daliInterfaceId),
                                                 DaliInterfaceProvider())
                  : DaliInterfaceProvider();
}

// There is no index for this, so each call walks the buses until one contains the universe; the
// cost grows with their number.
int32_t edmxBusOfUniverse(int32_t universeId)
{
    if (universeId < 0)
        return -1;
    auto it = Archive::iterateCurrent<EdmxPassThroughBus>();
    while (it.advance())
        if (it->containsUniverse(uint32_t(universeId)))
            return int32_t(it->objectId());
    return -1;
}

int32_t controllerLoad(int32_t controllerId)
{
    using namespace usage_device_queries;
    if (controllerId == -1 || !Archive::getCurrent<Controller>(Archive::ObjectId(controllerId)))
        return 0;
    // A stored total counts only while it is not marked stale. Anything that changes a
    // controller's patch therefore has to mark its entry, or the old total keeps being returned.
    if (const auto record = currentRecord<ControllerUsage>()) {
        const auto cached = record->loadCache->find(uint32_t(controllerId));
        if (cached != record->loadCache->end() && !cached->second.stale)
            return cached->second.total;
    }
    // While a command is open the total is not stored, so each call that finds no valid entry
    // computes it again.
    const int32_t total = computeLoad(controllerId, nullptr);
    // Only outside a command, so that asking never joins a command's transaction.
    if (!Archive::isEditing(Archive::CURRENT_DATABASE)) {
        try {
            Archive::EditContext context(Archive::CURRENT_DATABASE);
            editRecord<ControllerUsage>()->loadCache.write()[uint32_t(controllerId)] = ControllerLoad{total, false};
            context.commit();
        } catch (const Archive::archive_exception&) {
            // The context's destructor has dropped the write; the total still stands.
        }
    }
    return total;
}

// Counts only the universes that the callback accepts. The result depends on that callback, so it
// neither comes from loadCache nor goes into it.
int32_t controllerLoadOf(int32_t controllerId, const std::function<bool(int32_t universeId)>& counts)
{
    if (controllerId == -1 || !Archive::getCurrent<Controller>(Archive::ObjectId(controllerId)))
        return 0;
    PatchUsageFilters filters;
    filters.universe = counts;
    return usage_device_queries::computeLoad(controllerId, &filters);
}

bool isLayoutOfController(int32_t layoutId)
{
    const auto record = currentRecord<ControllerUsage>();
    return record && record->layoutOwners->contains(layoutId);
}

// Without a record the answer is a vector of 40 bits, so the caller gets one of a known size even
// then.
bitvector kind1ControllerValues()
{
    const auto record = committedRecord<ControllerUsage>();
    return record ? record->kind1Values : bitvector(40);
}

// The caller picks the view. kind1ControllerValues reads the committed record, so pass false when
// the value was taken from there; otherwise an open command can make the two disagree.
int32_t controllerWithKind1Value(int32_t value, bool currentView)
{
    const auto record = currentView ? currentRecord<ControllerUsage>() : committedRecord<ControllerUsage>();
    if (!record)
        return -1;
    return record->kind1ValueIndex->findSecond(value).value_or(-1);
}

} // namespace UsageTracker
