#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/object_ptr.h"
#include "output/space_location.h"
#include "stations/station.h"
#include "stations/touch_station.h"
#include "stream/bitvector.h"

class RemoteDevice;
class ResourceManager;

// The operations on stations that the space and station commands share: creating and
// copying them, moving them between spaces, deleting them with their remote devices, and
// keeping the touch stations' pages free of references to deleted or unreachable spaces
// and groups. They run inside the calling command's edit context on the GUI thread,
// keeping the usage index and the station numbers in step; database errors pass to the
// command.
namespace PellixOperations {

inline constexpr size_t STATION_SLOTS = 100;

// What the station commands make a station from.
struct StationDescription
{
    StationModel model;
    int32_t number = 0;
    QString name;
    SpaceLocation location;
    // Given to a touch station; other stations have none.
    std::vector<PageSet> pageSets;
    // The controller of the station's remote device.
    int32_t controllerId = 0;
};

// Whether stations of the model are touch stations, with pages and a remote device.
inline bool isTouchModel(const StationModel& model)
{
    return model.modelClass == StationModel::TouchScreen || model.modelClass == StationModel::MobileTouchApplication;
}

// Gives the new station object the description's number, name, location and (a touch
// station) pages, adds it with a new id, indexes it and takes its number (the number pool's
// search hint moves to it). Answers the station id.
uint32_t addStation(Archive::ObjectPtr<Station> station, const StationDescription& description);
// A new station of the description's model, added with addStation.
uint32_t createStation(const StationDescription& description);
// A copy of the source station, added with addStation; -1 when the source is missing.
int32_t copyStation(uint32_t sourceId, const StationDescription& description);
// The touch station shows the theme: its UUID and revision. Nothing for another station.
void setStationTheme(uint32_t stationId, const QUuid& theme, uint32_t revision);
// A touch station without a default skin takes the skin; nothing for another station or
// one that has a skin.
void setStationDefaultSkinIfUnset(uint32_t stationId, uint8_t skin);
// The theme library's default theme (its first) becomes the touch station's theme, and its
// first skin the default skin of a station without one; nothing when the library is empty.
// The library is the touch-panel engine's, handed in by the application, which this
// library does not link.
template <class ThemeLibrary>
void applyDefaultTheme(uint32_t stationId, const ThemeLibrary& library)
{
    const QUuid uuid = library.firstThemeUuid();
    const auto* entry = library.findByUuid(uuid);
    if (!entry)
        return;
    setStationTheme(stationId, uuid, uint32_t(entry->revision));
    if (!entry->skins.empty())
        setStationDefaultSkinIfUnset(stationId, entry->skins.front().id);
}
// The remote device of a new touch station: of the model's device type, the station's
// number, the description's controller and the station in its slot. Answers its id.
int32_t createStationRemoteDevice(const StationDescription& description, uint32_t stationId);

// Gives the welcome zone (0 A, 1 B) of the touch station the image file at the path: a
// new path is imported (reusing a resource of the same content) and counts one use of its
// resource, the former image's use is dropped, an empty path clears the image. The same
// path again changes nothing.
void setStationPageImage(uint8_t zone, TouchStation& station, ResourceManager* resources, const QString& path);

struct StationMove
{
    uint32_t stationId = 0;
    int32_t spaceId = -1;
    QPointF position;
};
using StationMoveList = std::vector<StationMove>;

// Exchanges each station's space and position with the entry's (so the list then holds
// where they were), keeps the space index in step, and then prunes the pages of every
// moved touch station to what its new space reaches (pageSetsForSpace).
void moveStations(StationMoveList& moves);

// Copies of the page sets holding only what a station in the space may show: fixture
// pages of the space and its descendants and of groups that belong to no space or to one
// of those spaces; a scenes panel of a space outside them shows nothing.
std::vector<PageSet> pageSetsForSpace(const std::vector<PageSet>& pageSets, int32_t spaceId);
// Drops the fixture pages of spaces that are not allowed and of groups of such spaces.
void prunePageSetContent(PageSet& pageSet, const bitvector& allowedSpaces);
// A scenes panel of a deleted space shows nothing instead; true when it was one.
bool clearDeletedSpaceZone(WelcomePageZoneSettings& zone, const bitvector& deletedSpaces);
// The touch stations of the set lose their pages of the deleted groups (or spaces, with
// their scenes panels), and a default page that showed one is forgotten; only stations
// that had any are rewritten.
void removeGroupsFromStations(const bitvector& groups, const bitvector& stations);
void removeSpacesFromStations(const bitvector& spaces, const bitvector& stations);
// Gives the touch stations of the set the page sets, each with its start page checked.
void setStationPageSets(const bitvector& stations, std::vector<PageSet> pageSets);

// What removing a station took out: read handles of the station and of its remote device
// (empty when it had none).
struct RemovedStation
{
    Archive::ConstObjectPtr<Station> station;
    Archive::ConstObjectPtr<RemoteDevice> remoteDevice;
};
// Removes the station and the remote device linked to it, with their index entries and
// the station's number; an empty record for a missing station.
RemovedStation removeStation(uint32_t stationId);
// Puts both back under their ids, registered again, the number taken again.
void restoreStation(const RemovedStation& removed);
// removeStation for each station of the set, ascending.
std::vector<RemovedStation> deleteStations(const bitvector& stations);
// Every touch station of array 50 outside the set (100 bits).
bitvector touchStationsExcept(const bitvector& stations);

} // namespace PellixOperations
