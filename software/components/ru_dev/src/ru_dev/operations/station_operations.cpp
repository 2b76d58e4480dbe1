/*
 * Adds, copies, moves, removes and restores stations, and keeps the page sets of touch stations in
 * line with the spaces and groups they show. Creating and copying meet in addStation, which stores
 * the object first because the number is claimed under the id that the add assigns. When groups or
 * spaces go, the page sets are edited as a copy and written back only if something changed.
 * Removal returns handles that restoreStation takes to put the station, its number and its remote
 * device back.
 */
#include "ru_dev/operations/station_operations.h"

#include <QtCore/QVariant>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "io/resource_manager.h"
#include "output/remote_device.h"
#include "ru_dev/operations/remote_device_operations.h"
#include "ru_dev/operations/existing_objects.h"
#include "ru_dev/operations/removed_objects.h"
#include "stations/station.h"
#include "stations/touch_station.h"

namespace station_operations_detail {

constexpr int32_t STATION_KIND = 50;
constexpr int32_t SPACE_KIND = 45;

// Whether the set holds the id; ids outside it (and -1) are not held.
bool isIn(const bitvector& set, int64_t id)
{
    return id >= 0 && size_t(id) < set.size() && set.test(size_t(id));
}

// Drops the fixture pages whose key the predicate names; true when any went.
template <class Drop>
bool dropFixturePages(PageSet& pageSet, Drop&& drop)
{
    return std::erase_if(pageSet.fixturePages, [&](const auto& entry) { return drop(entry.first); }) > 0;
}

// Drops the fixture pages the predicate names and forgets a default page that showed one
// of them; true when anything went.
template <class Drop>
bool dropPagesAndDefault(PageSet& pageSet, Drop&& drop)
{
    bool changed = dropFixturePages(pageSet, drop);
    // The default page is tested by itself, so it is reset even when no fixture page with its key
    // was in the list.
    if (pageSet.defaultPage.target && drop(*pageSet.defaultPage.target)) {
        pageSet.defaultPage = PageIdentifier();
        changed = true;
    }
    return changed;
}

// Rewrites the touch stations of the set whose page sets the edit changes.
template <class Edit>
void editStationPages(const bitvector& stations, Edit&& edit)
{
    UsageBits::forEachBit(stations, [&](uint32_t stationId) {
        const auto station = Archive::getCurrent<TouchStation>(Archive::ObjectId(stationId));
        if (!station)
            return;
        std::vector<PageSet> pageSets = station->pageSets;
        bool changed = false;
        // The compound assignment calls the edit for every page set; a short-circuiting or would
        // stop at the first change.
        for (PageSet& pageSet : pageSets)
            changed |= edit(pageSet);
        if (!changed)
            return;
        // Each station has page sets of its own, so the write goes to a set holding just this id,
        // which must lie below STATION_SLOTS.
        bitvector one(PellixOperations::STATION_SLOTS);
        one.set(stationId);
        PellixOperations::setStationPageSets(one, std::move(pageSets));
    });
}

} // namespace station_operations_detail

using namespace station_operations_detail;

namespace PellixOperations {

uint32_t addStation(Archive::ObjectPtr<Station> station, const StationDescription& description)
{
    station->userObjectId.setNumber(description.number);
    station->userObjectId.setName(description.name);
    station->location = description.location;
    if (isTouchModel(station->model))
        if (auto* touch = dynamic_cast<TouchStation*>(station.get()))
            touch->pageSets = description.pageSets;
    Archive::ObjectId stationId = Archive::INVALID_OBJECT;
    Archive::add(Station::ARRAY_ID, stationId, station);
    UsageTracker::updateStation(*station);
    UsageTracker::claimNumber(STATION_KIND, uint32_t(description.number), true, int32_t(stationId));
    return stationId;
}

uint32_t createStation(const StationDescription& description)
{
    Station* station = nullptr;
    if (isTouchModel(description.model)) {
        // The creator's ownership is given up here, because the handle made at the end takes over
        // the bare pointer from either branch.
        station = TouchStation::create(description.model).release();
    } else {
        station = new Station();
        station->model = description.model;
    }
    return addStation(Archive::ObjectPtr<Station>::fromNewObject(station, 0, 0), description);
}

int32_t copyStation(uint32_t sourceId, const StationDescription& description)
{
    const auto source = Archive::getCurrent<Station>(Archive::ObjectId(sourceId));
    if (!source)
        return -1;
    // The clone brings the source's model along; addStation then replaces the number, name and
    // location and, on a touch model, the page sets. The description's model is not consulted.
    auto* copy = static_cast<Station*>(source->clone());
    return int32_t(addStation(Archive::ObjectPtr<Station>::fromNewObject(copy, 0, 0), description));
}

void setStationTheme(uint32_t stationId, const QUuid& theme, uint32_t revision)
{
    if (!Archive::getCurrent<TouchStation>(Archive::ObjectId(stationId)))
        return;
    if (auto station = Archive::edit<TouchStation>(Archive::ObjectId(stationId)))
        station->theme = {theme, revision};
}

void setStationDefaultSkinIfUnset(uint32_t stationId, uint8_t skin)
{
    const auto current = Archive::getCurrent<TouchStation>(Archive::ObjectId(stationId));
    // The plain read comes first so that a station that is missing, is no touch station or already
    // has a skin is not opened for editing.
    if (!current || current->defaultSkin != TouchStation::NO_SKIN)
        return;
    if (auto station = Archive::edit<TouchStation>(Archive::ObjectId(stationId)))
        station->defaultSkin = skin;
}

int32_t createStationRemoteDevice(const StationDescription& description, uint32_t stationId)
{
    RemoteDeviceDescription device;
    device.typeCode = description.model.hardwareType;
    device.number = uint8_t(description.number);
    device.controllerId = description.controllerId;
    // The slot value ties the device to its station, so the station must have its id before this
    // is called.
    device.slotValues = {stationId};
    return createRemoteDevices(device);
}

void setStationPageImage(uint8_t zone, TouchStation& station, ResourceManager* resources, const QString& path)
{
    if (path == station.welcomeImageName(zone))
        return;
    const QUuid former = station.welcomeImageResource(zone);
    if (resources && !former.isNull())
        resources->setResourceUse(former, ResourceUsage::TouchStations, false);
    QUuid resource;
    // With an empty path, no manager or an import that answers a null id, the resource stays null
    // and replaces the former one, while the path is stored in each case.
    if (!path.isEmpty() && resources) {
        resource = resources->importFile(path);
        if (!resource.isNull())
            resources->setResourceUse(resource, ResourceUsage::TouchStations, true);
    }
    station.setWelcomeImageResource(zone, resource);
    station.setWelcomeImageName(zone, path);
}

void moveStations(StationMoveList& moves)
{
    bitvector touchStations(STATION_SLOTS);
    for (StationMove& move : moves) {
        auto station = editExisting<Station>(move.stationId);
        const int32_t from = int32_t(station->location.spaceId);
        station->location.spaceId = Archive::ObjectId(move.spaceId);
        std::swap(station->location.position, move.position);
        // The index is told while the entry still holds the target: a station going from 3 to 5 is
        // reported as such, and only then does the entry take 3.
        UsageTracker::moveToSpace(STATION_KIND, int32_t(move.stationId), from, move.spaceId);
        move.spaceId = from;
        if (dynamic_cast<const TouchStation*>(station.get()) && move.stationId < STATION_SLOTS)
            touchStations.set(move.stationId);
    }
    // The page sets are narrowed to the space the station is in after the move. That pruning does
    // not look at the default page, which may now name a dropped page; hence the validation.
    UsageBits::forEachBit(touchStations, [&](uint32_t stationId) {
        auto station = editExisting<TouchStation>(stationId);
        station->pageSets = pageSetsForSpace(station->pageSets, int32_t(station->location.spaceId));
        for (PageSet& pageSet : station->pageSets)
            pageSet.validateInitialPage();
    });
}

std::vector<PageSet> pageSetsForSpace(const std::vector<PageSet>& pageSets, int32_t spaceId)
{
    const bitvector allowed = UsageTracker::childSpaces(spaceId, 1, true);
    std::vector<PageSet> result = pageSets;
    for (PageSet& pageSet : result) {
        prunePageSetContent(pageSet, allowed);
        // In ScenesPanel mode the zone's data is read as a space id; a zone naming a space outside
        // the allowed ones falls back to default settings, and zones in other modes stay.
        for (WelcomePageZoneSettings* zone : {&pageSet.welcome.zoneA, &pageSet.welcome.zoneB})
            if (zone->mode == Touch::ScenesPanel && !isIn(allowed, zone->data.toLongLong()))
                *zone = WelcomePageZoneSettings();
    }
    return result;
}

void prunePageSetContent(PageSet& pageSet, const bitvector& allowedSpaces)
{
    dropFixturePages(pageSet, [&](const Touch::FixturePageKey& key) {
        if (key.kind == Touch::PageKey::SPACE)
            return !isIn(allowedSpaces, key.id);
        if (key.kind != Touch::PageKey::GROUP)
            return false;
        // A group is judged by the space it lies in. With spaces 4 and 5 allowed, the page of a
        // group in 7 goes and that of a group in 5 stays; a group that is missing or in no space
        // gives -1, and its page stays too.
        const auto group = Archive::getCurrent<Group>(Archive::ObjectId(key.id));
        const int32_t space = group ? group->spaceId() : -1;
        return space != -1 && !isIn(allowedSpaces, space);
    });
}

bool clearDeletedSpaceZone(WelcomePageZoneSettings& zone, const bitvector& deletedSpaces)
{
    // Here the set lists what is gone, the reverse of the allowed spaces in pageSetsForSpace. The
    // answer feeds the changed flag, without which the station would not be written back.
    if (zone.mode != Touch::ScenesPanel || !isIn(deletedSpaces, zone.data.toLongLong()))
        return false;
    zone = WelcomePageZoneSettings();
    return true;
}

void removeGroupsFromStations(const bitvector& groups, const bitvector& stations)
{
    editStationPages(stations, [&](PageSet& pageSet) {
        return dropPagesAndDefault(pageSet, [&](const Touch::FixturePageKey& key) {
            return key.kind == Touch::PageKey::GROUP && isIn(groups, key.id);
        });
    });
}

void removeSpacesFromStations(const bitvector& spaces, const bitvector& stations)
{
    editStationPages(stations, [&](PageSet& pageSet) {
        bool changed = dropPagesAndDefault(pageSet, [&](const Touch::FixturePageKey& key) {
            return key.kind == Touch::PageKey::SPACE && isIn(spaces, key.id);
        });
        changed |= clearDeletedSpaceZone(pageSet.welcome.zoneA, spaces);
        changed |= clearDeletedSpaceZone(pageSet.welcome.zoneB, spaces);
        return changed;
    });
}

void setStationPageSets(const bitvector& stations, std::vector<PageSet> pageSets)
{
    // Validating before the walk means that each station receives the same adjusted list; ids that
    // cannot be opened as touch stations are passed over.
    for (PageSet& pageSet : pageSets)
        pageSet.validateInitialPage();
    UsageBits::forEachBit(stations, [&](uint32_t stationId) {
        if (auto station = Archive::edit<TouchStation>(Archive::ObjectId(stationId)))
            station->pageSets = pageSets;
    });
}

RemovedStation removeStation(uint32_t stationId)
{
    RemovedStation removed;
    // The handle outlives the removal and is what restoreStation puts back; a missing station
    // leaves it empty, and restoring then does nothing.
    removed.station = Archive::getCurrent<Station>(Archive::ObjectId(stationId));
    if (!removed.station)
        return removed;
    // The device is looked up through the index, so this comes before the station is taken out of
    // it.
    const int32_t deviceId = UsageTracker::remoteDeviceOfStation(int32_t(stationId));
    if (deviceId >= 0)
        removed.remoteDevice = deleteRemoteDevice(uint32_t(deviceId));
    UsageTracker::removeStation(*removed.station);
    UsageTracker::releaseNumber(STATION_KIND, uint32_t(removed.station->userObjectId.number()), int32_t(stationId));
    Archive::remove(Station::ARRAY_ID, removed.station);
    return removed;
}

void restoreStation(const RemovedStation& removed)
{
    if (!removed.station)
        return;
    restoreRemoved(removed.station);
    const int32_t stationId = int32_t(removed.station.objectId());
    UsageTracker::updateStation(*removed.station);
    UsageTracker::claimNumber(STATION_KIND, uint32_t(removed.station->userObjectId.number()), false, stationId);
    // The device went first in removeStation and returns last, when the station is stored again.
    restoreRemoteDevice(removed.remoteDevice);
}

std::vector<RemovedStation> deleteStations(const bitvector& stations)
{
    std::vector<RemovedStation> removed;
    removed.reserve(stations.count());
    // Ids without a station still add an empty entry, so the list has one entry for each bit of
    // the set.
    UsageBits::forEachBit(stations, [&](uint32_t stationId) { removed.push_back(removeStation(stationId)); });
    return removed;
}

bitvector touchStationsExcept(const bitvector& stations)
{
    bitvector result(STATION_SLOTS);
    // Ids at or above STATION_SLOTS are left out because the result has no bit for them.
    for (auto it = Archive::iterate<TouchStation>(); it.advance();)
        if (!isIn(stations, it.current().objectId()) && it.current().objectId() < STATION_SLOTS)
            result.set(it.current().objectId());
    return result;
}

} // namespace PellixOperations
