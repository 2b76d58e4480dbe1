#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QPointF>

#include "archive/object_ptr.h"
#include "stream/bitvector.h"

class RemoteDevice;
class Station;
struct PageSet;
struct WelcomePageZoneSettings;

// The operations on stations that the space and station commands share: moving them
// between spaces, deleting them with their remote devices, and keeping the touch stations'
// pages free of references to deleted or unreachable spaces and groups. They run inside
// the calling command's edit context on the GUI thread; database errors pass to the command.
namespace PellixOperations {

inline constexpr size_t STATION_SLOTS = 100;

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
