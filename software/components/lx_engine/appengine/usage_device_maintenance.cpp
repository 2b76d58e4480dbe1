/*
 * Enters remote devices and universes into the usage records and takes them out again. Entering
 * files each object under keys built from its owner, address, serials, station or DALI slots;
 * removing rebuilds the same keys from the object passed in, so that object must still hold the
 * values it was entered with. Where two objects compete for one key, some maps keep the first and
 * others the latest. Universes come through universePatched and universeUnpatched, which handle
 * owner and address and leave the index of the output kind to updateUniverseAddress.
 */
#include <optional>

#include "appengine/usage_bits.h"
#include "appengine/usage_common.h"
#include "appengine/usage_tracker.h"
#include "device_types/device_model.h"
#include "output/remote_device.h"
#include "output/universe.h"

namespace UsageTracker {
namespace usage_device_maintenance {

// Half of a provider's identity: removeRemoteDevice drops a DALI entry only when both this kind
// and the device id match, so a provider of another kind with an equal id keeps its entry.
constexpr int32_t REMOTE_DEVICE_KIND = 20;
constexpr int32_t DEVICE_FEATURE = 17;
constexpr int32_t DALI_FEATURE = 5;
constexpr int32_t WYK_FEATURE = 36;
constexpr int32_t TOUCH_FEATURE = 8;
// Covers the numbers 0 to 65534. The number 0xFFFF falls outside, so it is never marked as taken,
// and isUniverseAddressUsed answers false for it.
constexpr size_t UNIVERSE_NUMBER_BITS = 65535;

using usage_common::idOf;

// The GUI features that a device of the type offers (noted) or uses.
struct DeviceFeatures
{
    std::vector<int32_t> noted;
    std::vector<int32_t> used;
};

// Entering and removing a device both read this table, so what is noted or used for a letter is
// undone for the same letter. Letters without a row give two empty lists.
DeviceFeatures featuresOf(uint8_t typeCode)
{
    switch (typeCode) {
    case 'e':
    case 'f':
    case 'g':
    case 'w': return {{4, 9, 10}, {}};
    case 'h':
    case 'k': return {{16}, {}};
    case 'i': return {{11, 12, 13}, {}};
    case 'j':
    case 's': return {{}, {DALI_FEATURE}};
    case 'm':
    case 'n':
    case 'r': return {{}, {WYK_FEATURE}};
    case 't':
    case 'u':
    case 'v': return {{}, {TOUCH_FEATURE}};
    default: return {};
    }
}

// The DALI interface slots of a device type ('j' one, 's' four).
int slotCountOf(uint8_t typeCode)
{
    return int(remoteDeviceKindFromLetter(typeCode));
}

// Turns the NONE marker of an unsigned device field into -1, which the callers test before they
// index anything.
int32_t asId(uint32_t value)
{
    return value == RemoteDevice::NONE ? -1 : int32_t(value);
}

// How the kind's universes are indexed; kinds this version does not know are not.
std::optional<UniverseUsageIndex> usageIndexOf(uint16_t kind)
{
    // An empty result equals none of the enum values, so updateUniverseAddress passes over every
    // branch that depends on the index without a separate test.
    const OutputKind* row = outputKind(kind);
    return row ? std::optional<UniverseUsageIndex>(row->usage) : std::nullopt;
}

// Removes an entry only while it still names the given universe. If universe 3 was entered under
// key 7 and universe 9 then replaced it, removing 3 finds 9 there and leaves it.
template <class Map, class Key>
void eraseIfNames(Map& map, const Key& key, int32_t universeId)
{
    const auto it = map.find(key);
    if (it != map.end() && it->second == universeId)
        map.erase(it);
}

} // namespace usage_device_maintenance

// Adds without clearing what an earlier call entered. A device whose owner or serials changed has
// to go through removeRemoteDevice with its old values first, or the old entries stay.
void updateRemoteDevice(const RemoteDevice& device)
{
    using namespace usage_device_maintenance;
    const int32_t deviceId = idOf(device);
    noteGuiFeature(DEVICE_FEATURE);
    setRemoteDeviceKey(device.key().value(), deviceId);
    {
        auto record = editRecord<RemoteDeviceUsage>();
        if (device.controllerId() != -1)
            record->devicesByOwner.write()[uint32_t(device.controllerId())].insert(uint32_t(deviceId));
        // The key joins type letter and text, so equal texts on different types do not clash.
        // emplace leaves an existing pair alone: the device that entered a serial first keeps it.
        for (const auto& [serialIndex, text] : device.serialNumbers())
            if (!text.isEmpty())
                record->serialIndex.write().emplace(std::make_pair(device.typeCode(), text),
                                                    RemoteDeviceSerial{deviceId, int32_t(serialIndex)});
        const int32_t station = asId(device.primaryValue());
        // The first device keeps the station too: when devices 4 and 8 both name station 2, the
        // entry stays with 4.
        if (station != -1 && !record->stationDevices->contains(station))
            record->stationDevices.write().emplace(station, deviceId);
    }
    const DeviceFeatures features = featuresOf(device.typeCode());
    for (const int32_t feature : features.noted)
        noteGuiFeature(feature);
    for (const int32_t feature : features.used)
        addGuiFeatureUse(feature);
    for (int slot = 0; slot < slotCountOf(device.typeCode()); ++slot)
        addDaliInterfaceProvider(asId(device.slotValue(slot)), DaliInterfaceProvider{REMOTE_DEVICE_KIND, deviceId, slot});
}

// The first provider entered stays, and a later one naming the same interface changes nothing,
// which is why removal has to check whose entry it finds.
void addDaliInterfaceProvider(int32_t daliInterfaceId, const DaliInterfaceProvider& provider)
{
    if (daliInterfaceId == -1)
        return;
    auto dali = editRecord<DaliInterfaceUsage>();
    if (!dali->interfaceProviders->contains(uint32_t(daliInterfaceId)))
        dali->interfaceProviders.write().emplace(uint32_t(daliInterfaceId), provider);
}

void removeRemoteDevice(const RemoteDevice& device)
{
    using namespace usage_device_maintenance;
    const int32_t deviceId = idOf(device);
    unnoteGuiFeature(DEVICE_FEATURE);
    setRemoteDeviceKey(device.key().value(), -1);
    {
        auto record = editRecord<RemoteDeviceUsage>();
        // A device without owner gives 0xFFFFFFFF here; the test for -1 below leaves it out, as
        // updateRemoteDevice did not enter it under any owner.
        const uint32_t owner = uint32_t(device.controllerId());
        const auto owned = record->devicesByOwner->find(owner);
        if (device.controllerId() != -1 && owned != record->devicesByOwner->end()
            && owned->second.contains(uint32_t(deviceId))) {
            // write() may replace a shared map by a private copy, so `owned` is not used past this
            // point and the set is looked up again. A set that runs empty is dropped, so that no
            // owner is left with an empty one.
            auto& byOwner = record->devicesByOwner.write();
            byOwner[owner].erase(uint32_t(deviceId));
            if (byOwner[owner].empty())
                byOwner.erase(owner);
        }
        const int32_t station = asId(device.primaryValue());
        if (station != -1 && record->stationDevices->contains(station))
            record->stationDevices.write().erase(station);
    }
    removeRemoteDeviceSerials(deviceId, -1);
    if (const int slotCount = slotCountOf(device.typeCode())) {
        // The entry belongs to the device that provides the interface: a second device
        // naming the same interface leaves it when it goes.
        auto dali = editRecord<DaliInterfaceUsage>();
        for (int slot = 0; slot < slotCount; ++slot) {
            const int32_t daliInterface = asId(device.slotValue(slot));
            if (daliInterface == -1)
                continue;
            const auto it = dali->interfaceProviders->find(uint32_t(daliInterface));
            if (it != dali->interfaceProviders->end() && it->second.providerKind == REMOTE_DEVICE_KIND
                && it->second.providerId == deviceId)
                dali->interfaceProviders.write().erase(uint32_t(daliInterface));
        }
    }
    const DeviceFeatures features = featuresOf(device.typeCode());
    for (const int32_t feature : features.noted)
        unnoteGuiFeature(feature);
    for (const int32_t feature : features.used)
        releaseGuiFeatureUse(feature);
}

// Works in both directions: -1 as the device frees the key, any other id claims it. A claim
// overwrites, unlike in the station and serial maps, so the device set last is the one found.
void setRemoteDeviceKey(uint16_t key, int32_t deviceId)
{
    auto record = editRecord<RemoteDeviceUsage>();
    if (deviceId == -1) {
        if (record->devicesByKey->contains(key))
            record->devicesByKey.write().erase(key);
        return;
    }
    record->devicesByKey.write()[key] = deviceId;
}

void addRemoteDeviceSerial(int32_t deviceId, int32_t serialIndex, uint8_t typeCode, const QString& serialText)
{
    if (serialText.isEmpty())
        return;
    auto record = editRecord<RemoteDeviceUsage>();
    record->serialIndex.write().emplace(std::make_pair(typeCode, serialText), RemoteDeviceSerial{deviceId, serialIndex});
}

void universePatched(const Universe& universe)
{
    using namespace usage_device_maintenance;
    const int32_t universeId = idOf(universe);
    const uint32_t owner = universe.ownerValue();
    {
        auto record = editRecord<UniverseUsage>();
        // The owner is held unsigned, so a missing one is recognised by the cast to -1. Such a
        // universe joins no owner's set, yet the address map below takes it, so findUniverse can
        // find it with owner -1.
        if (int32_t(owner) != -1)
            record->universesByOwner.write()[owner].insert(uint32_t(universeId));
        // Assignment lets the universe patched last take over an address; universeUnpatched
        // compares the id stored here to tell whether the entry is still its own.
        record->universeByOwnerAndAddress.write()[{owner, universe.address()}] = universeId;
    }
    updateUniverseAddress(universe, true);
    addProtocolFeatureUse(universe.address().kind());
}

void universeUnpatched(const Universe& universe)
{
    using namespace usage_device_maintenance;
    const int32_t universeId = idOf(universe);
    const uint32_t owner = universe.ownerValue();
    {
        auto record = editRecord<UniverseUsage>();
        const auto owned = record->universesByOwner->find(owner);
        if (owned != record->universesByOwner->end() && owned->second.contains(uint32_t(universeId))) {
            auto& byOwner = record->universesByOwner.write();
            byOwner[owner].erase(uint32_t(universeId));
            if (byOwner[owner].empty())
                byOwner.erase(owner);
        }
        // Another universe may have taken the address since; its entry stays.
        const std::pair<uint32_t, UniverseAddress> key{owner, universe.address()};
        const auto at = record->universeByOwnerAndAddress->find(key);
        if (at != record->universeByOwnerAndAddress->end() && at->second == universeId)
            record->universeByOwnerAndAddress.write().erase(key);
    }
    updateUniverseAddress(universe, false);
    const int32_t feature = protocolGuiFeature(universe.address().kind());
    if (feature != -1)
        releaseGuiFeatureUse(feature);
}

void updateUniverseAddress(const Universe& universe, bool add)
{
    using namespace usage_device_maintenance;
    const int32_t universeId = idOf(universe);
    const UniverseAddress& address = universe.address();
    const uint16_t kind = address.kind();
    const uint32_t owner = universe.ownerValue();
    const uint32_t field = address.value();

    const std::optional<UniverseUsageIndex> index = usageIndexOf(kind);
    // These addresses live in a record of their own, and the index is unique both ways: insert
    // does nothing when the universe or the address is already present. A second universe on the
    // same supply and port is therefore not entered.
    if (index == UniverseUsageIndex::SupplyPorts) {
        auto supplies = editRecord<KinetPowerSupplyUsage>();
        if (add)
            supplies->kinetUniverses.write().insert(universeId, address);
        else if (supplies->kinetUniverses->findFirst(universeId))
            supplies->kinetUniverses.write().eraseFirst(universeId);
    }

    auto record = editRecord<UniverseUsage>();
    if (index == UniverseUsageIndex::NumberBits) {
        // Only the low 16 bits are the number: a field of 0x0001002A gives 0x002A, which is bit
        // 42.
        const size_t number = size_t(field & 0xFFFF);
        if (add) {
            auto& vectors = record->numbersInUse.write()[owner];
            // Each owner has one bit vector per kind, made when first needed, so number 5 of one
            // kind leaves number 5 of another kind free.
            auto it = vectors.find(kind);
            if (it == vectors.end())
                it = vectors.emplace(kind, bitvector(UNIVERSE_NUMBER_BITS)).first;
            if (number < it->second.size())
                it->second.set(number);
        } else {
            // Reading first keeps a removal from creating entries: once both lookups have
            // succeeded, the operator[] calls below find existing ones.
            const auto byOwner = record->numbersInUse->find(owner);
            if (byOwner != record->numbersInUse->end() && byOwner->second.contains(kind)
                && UsageBits::testInside(byOwner->second.at(kind), number))
                record->numbersInUse.write()[owner][kind].reset(number);
        }
    } else if (index == UniverseUsageIndex::OnePerOwner) {
        if (add)
            record->kind32Universes.write()[owner] = universeId;
        else
            eraseIfNames(record->kind32Universes.write(), owner, universeId);
    } else if (index == UniverseUsageIndex::ByValue) {
        // addUniversesOfRemoteDevice looks up the first of these maps by remote device id and the
        // second by DALI interface id, so the address value has to be that id.
        auto& byValue = kind == UniverseAddress::KuvDmx ? record->kind64Universes : record->kind512Universes;
        if (add)
            byValue.write()[field] = universeId;
        else
            eraseIfNames(byValue.write(), field, universeId);
    } else if (index == UniverseUsageIndex::DevicePortSets) {
        // Several universes can share one field value here, hence a set for each. The set goes
        // with its last universe.
        auto& sets = kind == UniverseAddress::WykDmx ? record->kind128Universes : record->kind256Universes;
        if (add) {
            sets.write()[field].insert(uint32_t(universeId));
        } else if (sets->contains(field)) {
            auto& set = sets.write()[field];
            set.erase(uint32_t(universeId));
            if (set.empty())
                sets.write().erase(field);
        }
    }

    // Zero marks an empty place. emplace keeps the first universe linked to an id, and
    // eraseIfNames spares that entry when another universe with the same link goes.
    for (const uint32_t linked : universe.idSet()) {
        if (linked == 0)
            continue;
        if (add)
            record->universesByLinkedId.write().emplace(int32_t(linked), universeId);
        else
            eraseIfNames(record->universesByLinkedId.write(), int32_t(linked), universeId);
    }
}

} // namespace UsageTracker
