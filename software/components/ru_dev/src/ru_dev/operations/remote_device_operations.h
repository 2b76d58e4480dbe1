#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QtCore/QString>

#include "archive/object_ptr.h"

class RemoteDevice;

// Creating, deleting and restoring the remote devices of the controller network (array
// 20) with what they hold: the DALI interfaces of DALI gateways, the station of a station
// link and the audio and timecode buses of an audio unit. On the GUI thread inside the
// calling command's edit context, keeping the usage index in step; database errors pass
// to the command.
namespace PellixOperations {

// Numbers that a remote device of one type code can be given by the device commands.
inline constexpr uint8_t FIRST_REMOTE_DEVICE_NUMBER = 1;
inline constexpr uint8_t LAST_REMOTE_DEVICE_NUMBER = 200;

// What a new remote device is made from.
struct RemoteDeviceDescription
{
    // The type code (the ASCII letter, 'j' is 106) and the number of the unit.
    uint8_t typeCode = 0;
    uint8_t number = 0;
    // The controller (array 19) the device belongs to; the commands give 0.
    int32_t controllerId = 0;
    // DALI interface ids of a gateway ('j' one, 's' four), or the station of a station link
    // ('o', 'p', 'q').
    std::vector<uint32_t> slotValues;
    // The serial number of a touch station device ('t', 'u', 'v').
    QString serial;
};

// A new device from the description, added with a new id and indexed. A gateway whose
// slot list is shorter than its slot count keeps its slots empty; each interface it takes
// has its universe handed to the device's controller. Answers the device id.
int32_t createRemoteDevices(const RemoteDeviceDescription& description);

// The first number from 1 to 200 that no committed device of the type code has; none when
// all are taken, so a caller cannot hand out a number the unit cannot be set to.
std::optional<uint8_t> firstFreeRemoteDeviceNumber(uint8_t typeCode);

// Removes the device with its index entries, releasing the buses an audio unit held;
// answers its read handle for restoreRemoteDevice (null for a missing device).
Archive::ConstObjectPtr<RemoteDevice> deleteRemoteDevice(uint32_t deviceId);
// Puts the device back under its id, indexed again, its buses taken again; nothing for a
// null handle.
void restoreRemoteDevice(const Archive::ConstObjectPtr<RemoteDevice>& removed);

// Sets the device's mode byte (the first byte of its settings: the port mode of an I/O
// unit, the mode of an audio unit, the first byte of a panel or a node) and answers the
// one it had; none, and nothing changed, for a missing device or a type without one.
std::optional<uint8_t> setRemoteDeviceMode(uint32_t deviceId, uint8_t mode);

} // namespace PellixOperations
