// Project upgrade: patch, universes, power supplies and stations.

#include <array>
#include <map>
#include <vector>

#include "archive/archive_access.h"
#include "archive/legacy_streamed_data.h"
#include "archive/typed_access.h"
#include "dali/dali_interface.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/free_user_numbers.h"
#include "output/kinet_power_supply.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "project/project_upgrade.h"
#include "stations/station.h"
#include "stream/bitvector.h"

namespace ProjectUpgrade {

namespace upgrade_patch_detail {

// Brings the output side of an old project up to date: power supplies get numbers and types,
// stations get device codes and valid numbers, DALI interfaces get universes, and universe patches
// are repaired. The project's version decides which steps run, while the overlap check on
// universes runs for every version. Values that only old streams held come from the legacy
// sections, and a null pointer or an absent section skips the steps that need them. Order matters
// in two places: DALI records shrink to one channel before overlaps are judged, and a station gets
// its final number before its remote device takes it over.
struct LegacySupplyType
{
    // This is a lookup key and not the name that ends up in the project: fixupPowerSupplies passes
    // it to the libraries and stores the text they return, if there is one.
    const char* name;
    uint32_t ports;
    uint8_t protocol;
    bool chromasic;
};

// The power-supply types of the time before supplies kept their type by name, by the
// index those streams stored.
constexpr std::array<LegacySupplyType, 20> LEGACY_SUPPLY_TYPES = {{
    {"pds150e", 1, 1, false},
    {"pds500e", 1, 1, false},
    {"pds6024vethernet", 1, 1, false},
    {"pds6024vdmx/ethernet", 1, 2, false},
    {"pds60ca12vdmxethernet", 2, 2, true},
    {"pds60ca75vethernet", 2, 2, true},
    {"pds60ca75vdmx/ethernet", 2, 2, true},
    {"pds70mr24vethernet", 1, 1, false},
    {"spds60ca24vdmxethernet", 2, 2, true},
    {"spds480ca75v", 16, 2, true},
    {"spds480ca12v", 8, 2, true},
    {"spds480ca24v", 8, 2, true},
    {"dataenablerethernet", 1, 1, false},
    {"icoloraccentdataenablereo", 1, 2, false},
    {"pds60ca24vethernet", 2, 2, true},
    {"dataenablerpro", 1, 2, false},
    {"colorblazetrx", 1, 2, false},
    {"multiprotocolconverter", 1, 2, false},
    {"vayatubecontroller", 2, 2, true},
    {"intellipowerinterface", 1, 2, true},
}};

// Exclusive upper bound for supply numbers; a stored number at or above it is left out of the
// reservation.
constexpr uint32_t SUPPLY_NUMBER_CAPACITY = 100000;
// One more than HIGHEST_STATION_NUMBER, because the capacity is an exclusive bound and station
// number 200 must still be reservable.
constexpr uint32_t STATION_NUMBER_CAPACITY = 201;
// Station numbers are cast to uint8_t for the remote device, so this limit must stay at or below
// 255.
constexpr int32_t HIGHEST_STATION_NUMBER = 200;

// Finds the type code for a station model by its UUID. A model outside the table gives 255, which
// fixupStations stores like a real code, so callers must expect that value.
uint8_t stationDeviceType(const QUuid& model)
{
    static const std::array<std::pair<QUuid, uint8_t>, 3> types = {{
        {QUuid(QStringLiteral("{62CDCAC9-4AB5-4735-9FCE-38C456163194}")), uint8_t('o')},
        {QUuid(QStringLiteral("{800A3FA3-8032-4A85-BB1B-BEC259606A2F}")), uint8_t('p')},
        {QUuid(QStringLiteral("{F841592A-8796-40E8-9B11-23E4B75294DA}")), uint8_t('q')},
    }};
    for (const auto& [uuid, code] : types) {
        if (uuid == model)
            return code;
    }
    return 255;
}

// Drops the records that overlap an earlier one or reach beyond the universe.
void removeOverlaps(Archive::DatabaseId databaseId, const Universe& stored)
{
    const int capacity = universeCapacity(stored.address().kind());
    // One flag per channel, shared by both record lists below, so that a secondary record can also
    // collide with a primary one.
    std::vector<bool> used(size_t(capacity), false);
    // Claims the channels of a record and tells whether the record may stay. The overlap test runs
    // over the whole range before any channel is marked, so an overlapping record claims nothing:
    // with 4 channels at 0 and then 4 at 2, the second fails on channel 2, and channels 4 and 5
    // stay free for a later record.
    auto takes = [&](uint32_t start, uint32_t count) {
        for (uint32_t channel = start; channel < start + count; ++channel) {
            if (channel < uint32_t(capacity) && used[channel])
                return false;
        }
        for (uint32_t channel = start; channel < start + count && channel < uint32_t(capacity); ++channel)
            used[channel] = true;
        return start + count <= uint32_t(capacity);
    };
    // Primary records are checked first and therefore win over secondary records on the same
    // channels. Within one list the earlier record wins.
    std::vector<PatchRecord> dropped;
    for (const PatchRecord& record : stored.patch()) {
        if (!takes(record.startChannel, record.channelCount))
            dropped.push_back(record);
    }
    std::vector<ZmvPatchRecord> droppedSecondary;
    for (const ZmvPatchRecord& record : stored.zmvPatch()) {
        if (!takes(record.startChannel, record.channelCount))
            droppedSecondary.push_back(record);
    }
    if (dropped.empty() && droppedSecondary.empty())
        return;
    // The universe is opened for editing only when something has to go, so a universe without
    // conflicts stays untouched.
    auto universe = Archive::edit<Universe>(stored.objectId(), databaseId);
    for (const PatchRecord& record : dropped)
        universe->removePatchRecord(record);
    for (const ZmvPatchRecord& record : droppedSecondary)
        universe->removeZmvPatchRecord(record);
}

} // namespace upgrade_patch_detail

// The channel count is asked of a temporary address with value 0, so the result depends on the
// address kind alone.
int universeCapacity(uint16_t addressKind)
{
    return UniverseAddress(addressKind, 0).channelCount();
}

// Does two independent jobs in one pass: below version 34 it numbers the supplies whose number is
// 0, and below version 101 it fills in type data from the legacy section. At version 50, for
// example, only the second job runs, and only if the section exists.
void fixupPowerSupplies(uint16_t version, Archive::DatabaseId databaseId, const Libraries& libraries,
                        const LegacyStreamedData* legacy)
{
    using namespace upgrade_patch_detail;
    const KinetPowerSupplyLegacy* section = legacy ? legacy->findSection<KinetPowerSupplyLegacy>() : nullptr;
    if (version >= 34 && (version >= 101 || !section))
        return;
    FreeUserNumbers numbers(SUPPLY_NUMBER_CAPACITY);
    // Numbers in use must all be reserved before the first allocation, or a new number could match
    // that of a supply later in the iteration.
    if (version < 34) {
        auto it = Archive::iterateCurrent<KinetPowerSupply>(databaseId);
        while (it.advance()) {
            const int32_t number = it->userObjectId().number();
            if (number > 0 && uint32_t(number) < SUPPLY_NUMBER_CAPACITY)
                numbers.reserve(uint32_t(number), true);
        }
    }
    auto it = Archive::iterateForEdit<KinetPowerSupply>(databaseId);
    while (it.advance()) {
        if (version < 34 && it->userObjectId().number() == 0) {
            auto supply = it.edit();
            // The id is copied, changed and set back as a whole, so that its other parts survive
            // the new number.
            UserObjectId id = supply->userObjectId();
            id.setNumber(int32_t(numbers.allocate()));
            supply->setUserObjectId(id);
        }
        if (version >= 101 || !section)
            continue;
        const auto found = section->powerSupplyTypeIndex.find(it->objectId());
        if (found == section->powerSupplyTypeIndex.end())
            continue;
        auto supply = it.edit();
        const uint32_t index = found->second;
        // An index past the table has no known type: the supply gets 0 ports, protocol 2 and no
        // chromasic flag, and its type name is left as it is.
        if (index >= LEGACY_SUPPLY_TYPES.size()) {
            supply->setPortCount(0);
            supply->setProtocolVersion(2);
            supply->setChromasic(false);
            continue;
        }
        const LegacySupplyType& type = LEGACY_SUPPLY_TYPES[index];
        if (libraries.powerSupplyTypeText) {
            const QString text = libraries.powerSupplyTypeText(QString::fromLatin1(type.name));
            // An empty answer from the libraries keeps the existing type name; ports, protocol and
            // chromasic flag are set from the table either way. Index 4, for example, gives 2
            // ports, protocol 2 and chromasic.
            if (!text.isEmpty())
                supply->setTypeName(text);
        }
        supply->setPortCount(type.ports);
        supply->setProtocolVersion(type.protocol);
        supply->setChromasic(type.chromasic);
    }
}

// The device code is refreshed for all editable stations below version 789. Creating or
// renumbering remote devices is limited to versions up to 655.
void fixupStations(uint16_t version, Archive::DatabaseId databaseId)
{
    using namespace upgrade_patch_detail;
    if (version >= 789)
        return;
    FreeUserNumbers numbers(STATION_NUMBER_CAPACITY);
    auto stations = Archive::iterate<Station>(databaseId);
    while (stations.advance()) {
        const int32_t number = stations->userObjectId.number();
        // Only numbers from 1 to 200 are reserved. Higher ones are the numbers that renumber
        // replaces, so they need no place.
        if (number > 0 && number <= HIGHEST_STATION_NUMBER)
            numbers.reserve(uint32_t(number), false);
    }
    std::map<uint32_t, Archive::ObjectId> devicesByStation;
    if (version <= 655) {
        auto devices = Archive::iterate<RemoteDevice>(databaseId);
        while (devices.advance()) {
            // Keyed by the station a device names as its primary value. If two devices name the
            // same station, the one visited last is used.
            if (devices->primaryValue() != RemoteDevice::NONE)
                devicesByStation[devices->primaryValue()] = devices->objectId();
        }
    }
    stations = Archive::iterate<Station>(databaseId);
    while (stations.advance()) {
        const Archive::ObjectId stationId = stations->objectId();
        // Only stations that can be copied can be edited; a plain station has no copy.
        auto station = Archive::edit<Station>(stationId, databaseId);
        if (!station)
            continue;
        // This comes before the device is built below, because the RDKey takes the code from here.
        station->model.hardwareType = stationDeviceType(station->model.key);
        if (version >= 656)
            continue;
        // Numbers up to 200 are kept. A station with number 345 takes a free number from the
        // allocator instead.
        auto renumber = [&] {
            if (station->userObjectId.number() > HIGHEST_STATION_NUMBER)
                station->userObjectId.setNumber(int32_t(numbers.allocate()));
        };
        const uint8_t role = station->model.modelClass;
        // In these versions stations of the two roles get a new remote device that points back to
        // them, instead of a search for an existing one.
        if (version <= 357 && (role == 0 || role == 1)) {
            renumber();
            auto device = Archive::ObjectPtr<RemoteDevice>::fromNewObject(
                new RemoteDevice(RDKey(station->model.hardwareType, uint8_t(station->userObjectId.number()))), 0, 0);
            device->setControllerId(0);
            device->setPrimaryValue(uint32_t(stationId));
            Archive::ObjectId deviceId = Archive::INVALID_OBJECT;
            Archive::add(RemoteDevice::ARRAY_ID, deviceId, device, databaseId);
            continue;
        }
        const auto found = devicesByStation.find(uint32_t(stationId));
        if (found == devicesByStation.end())
            continue;
        auto device = Archive::edit<RemoteDevice>(found->second, databaseId);
        if (!device)
            continue;
        // Renumbering waits until the device is known to be editable, so that station and device
        // change together and end with the same number.
        renumber();
        device->setNumber(uint8_t(station->userObjectId.number()));
    }
}

// Makes sure that the DALI interfaces have a universe each, then turns the legacy fixture lists
// into patch records of those universes.
void fixupDaliInterfaces(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy)
{
    if (version >= 393)
        return;
    std::map<uint32_t, int32_t> owners;
    auto controllers = Archive::iterate<Controller>(databaseId);
    while (controllers.advance()) {
        if (controllers->kind() == Controller::Kxr)
            owners[controllers->daliInterface()] = controllers->objectId();
    }
    auto devices = Archive::iterate<RemoteDevice>(databaseId);
    while (devices.advance()) {
        // This runs after the controllers, so a device of type 'j' that names an interface in slot
        // 0 replaces a controller found for the same interface.
        if (devices->typeCode() == 'j' && devices->slotValue(0) != RemoteDevice::NONE)
            owners[devices->slotValue(0)] = devices->controllerId();
    }
    std::map<uint32_t, Archive::ObjectId> universes;
    auto stored = Archive::iterate<Universe>(databaseId);
    while (stored.advance()) {
        // The address value of a DALI universe is the id of its interface, which is why the map
        // can be searched by interface id below.
        if (stored->address().kind() == UniverseAddress::Dali)
            universes[stored->address().value()] = stored->objectId();
    }
    const DaliInterfaceLegacySection* section = legacy ? legacy->findSection<DaliInterfaceLegacySection>() : nullptr;
    auto interfaces = Archive::iterate<DaliInterface>(databaseId);
    while (interfaces.advance()) {
        const uint32_t interfaceId = uint32_t(interfaces->objectId());
        Archive::ObjectId universeId;
        if (const auto found = universes.find(interfaceId); found != universes.end()) {
            universeId = found->second;
        } else {
            const auto owner = owners.find(interfaceId);
            // An interface without an owner still gets its universe, with 0xFFFFFFFF in place of
            // the controller id.
            auto universe = Archive::ObjectPtr<Universe>::fromNewObject(
                new Universe(owner == owners.end() ? 0xFFFFFFFFu : uint32_t(owner->second),
                             UniverseAddress(UniverseAddress::Dali, interfaceId)),
                0, 0);
            universeId = Archive::INVALID_OBJECT;
            Archive::add(Universe::ARRAY_ID, universeId, universe, databaseId);
        }
        if (!section)
            continue;
        const auto list = section->lists.find(Archive::ObjectId(interfaceId));
        if (list == section->lists.end())
            continue;
        auto universe = Archive::edit<Universe>(universeId, databaseId);
        if (!universe)
            continue;
        uint16_t position = 0;
        for (const auto& [fixtureId, value] : list->second) {
            // The position in the list is the channel, so it advances for skipped entries too. In
            // a list of fixture, empty entry, fixture, the second fixture starts at channel 2.
            const uint16_t start = position++;
            if (fixtureId == 0xFFFFFFFFu)
                continue;
            const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureId), databaseId);
            if (!fixture || fixture->elementIds.empty())
                continue;
            // The record names the first element of the fixture, not the fixture itself, and
            // covers one channel.
            universe->insertPatchRecord(PatchRecord(uint32_t(fixture->elementIds.front()), value, start, 1));
        }
    }
}

// The steps build on each other: legacy records are moved into their universes, DALI records are
// narrowed, and then the resulting patch is checked for overlaps.
void fixupUniversePatch(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy)
{
    using namespace upgrade_patch_detail;
    if (version < 362 && legacy) {
        if (const auto* section = legacy->findSection<FixtureElementLegacySection>()) {
            for (const auto& [elementId, records] : section->patchRecords) {
                for (const PatchRecord& record : records) {
                    // The legacy record names the universe where the current one names the element.
                    if (auto universe = Archive::edit<Universe>(Archive::ObjectId(record.fixtureId), databaseId))
                        universe->insertPatchRecord(
                            PatchRecord(uint32_t(elementId), record.patchGroup, record.startChannel, record.channelCount));
                }
            }
        }
    }
    const bool singleChannelDali = version < 390 || version == 400 || version == 401;
    auto it = Archive::iterate<Universe>(databaseId);
    while (it.advance()) {
        if (singleChannelDali && it->address().kind() == UniverseAddress::Dali) {
            std::vector<PatchRecord> wide;
            for (const PatchRecord& record : it->patch()) {
                // A two-channel record at channel 5 becomes a one-channel record at 5, which frees
                // channel 6 before overlaps are judged.
                if (record.channelCount != 1)
                    wide.push_back(record);
            }
            if (!wide.empty()) {
                auto universe = Archive::edit<Universe>(it->objectId(), databaseId);
                for (PatchRecord record : wide) {
                    // Removal needs the record as it is stored, so it comes before the channel
                    // count is changed.
                    universe->removePatchRecord(record);
                    record.channelCount = 1;
                    universe->insertPatchRecord(record);
                }
            }
        }
        // The current view is read again because the steps above may have changed this universe,
        // and the overlap check must see their result.
        const auto current = Archive::getCurrent<Universe>(it->objectId(), databaseId);
        if (current)
            removeOverlaps(databaseId, *current);
    }
}

} // namespace ProjectUpgrade
