#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QtCore/QString>

#include "archive/object_ptr.h"
#include "output/dmx_recording_universe_map.h"
#include "output/kinet_power_supply.h"
#include "output/universe.h"
#include "output/universe_address.h"
#include "stream/bitvector.h"

// Creating and deleting output universes and KiNET power supplies, and putting deleted
// universes back, for the universe, power-supply and device commands. On the GUI thread,
// inside the command's open edit context, keeping the usage index in step; database
// errors pass to the command. The patch of a universe is not touched here: a command
// removes it first (patch_operations.h) and applies it again after a restore.
namespace PellixOperations {

// What deleting a universe took away, so that its undo puts it back exactly.
struct DeletedUniverse
{
    // The universe as it was; null for an empty record.
    Archive::ObjectPtr<Universe> universe;
    // The universe map of every DMX recording that held the universe, as it was.
    std::map<Archive::ObjectId, DmxRecordingUniverseMap::UniverseMap> recordings;
    // The eDMX pass-through bus the universe was taken off, -1 for none, and the place it
    // had in the bus's list.
    int32_t passThroughBus = -1;
    size_t busPosition = 0;
    // The mode byte that the device of a KUV DMX universe had before its port went back
    // to serial use; none for other universes.
    std::optional<uint8_t> deviceMode;

    bool isEmpty() const { return !universe; }
};
using DeletedUniverseList = std::vector<DeletedUniverse>;

// A new universe of the controller (-1 for none) at the address; returns its id.
int32_t createUniverse(int32_t controllerId, const UniverseAddress& address);
// Deletes the universe with its place on an eDMX pass-through bus and its data in the DMX
// recordings; a KUV DMX universe gives its device's port back to serial use.
// restoreUniverse puts all of it back as it was: the universe at its place in the bus's
// list and the device's port in the mode it had.
DeletedUniverse removeUniverse(int32_t universeId);
// Puts the universe back under its id with everything removeUniverse took, and empties
// the record; an empty record changes nothing.
void restoreUniverse(DeletedUniverse& deleted);
// removeUniverse for each universe of the set, in ascending id order, appending the
// records to the list.
void removeUniverses(const bitvector& universes, DeletedUniverseList& deleted);
// restoreUniverse for each record in list order, setting each restored id in the set;
// the list is emptied.
void restoreUniverses(DeletedUniverseList& deleted, bitvector& universes);
// removeUniverses without keeping the records, for commands that undo through a
// snapshot of their edit.
void deleteUniverses(const bitvector& universes);

// What a new KiNET power supply is made from: its type from the library or discovery,
// the name (the serial text of a discovered supply, else empty) and its IPv4 address.
struct KinetPowerSupplyDescription
{
    KinetPowerSupplyType type;
    QString name;
    uint32_t ipAddress = 0;
};

// A new supply with the description's fields. It takes the user number when that is free,
// else (and for 0) the next free supply number. Its universes are the caller's to create.
int32_t createKinetPowerSupply(const KinetPowerSupplyDescription& description, int32_t userNumber = 0);
// Deletes the supplies of the set, releasing their numbers and addresses; their
// universes are the caller's to delete.
void deleteKinetPowerSupplies(const bitvector& supplies);

} // namespace PellixOperations
