/*
 * Moves remote devices in and out of the archive while keeping two shared records in step: the
 * usage index, which also answers which device numbers are taken, and the timecode and audio bus
 * objects. Creation picks its setup by type code, adds the device and then indexes it. Deletion
 * and restoration mirror each other: both work out the held buses from the same read handle, so a
 * restore takes back exactly what the delete released. The mode setter changes one byte and
 * answers the old one, so a caller can put it back by calling it again.
 */
#include "ru_dev/operations/remote_device_operations.h"

#include <variant>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "audio_buses/audio_buses.h"
#include "device_types/device_model.h"
#include "output/rd_key.h"
#include "output/remote_device.h"
#include "ru_dev/operations/dali_interface_operations.h"
#include "ru_dev/operations/removed_objects.h"
#include "timecode_buses/timecode_buses.h"

namespace remote_device_operations_detail {

// The two modes decide how heldBuses reads a unit's slot number: as an audio bus or as a timecode
// bus.
constexpr uint8_t AUDIO_MODE = 1;
constexpr uint8_t TIMECODE_MODE = 2;

// The buses an audio unit holds, as bus numbers (100-111 timecode, 200-203 audio); 0
// where it holds none.
struct HeldBuses
{
    uint8_t furtherTimecode = 0;
    uint8_t timecode = 0;
    uint8_t audio = 0;
    uint8_t audioValue = 0;
};

// All fields stay 0 for a device that is not an audio unit, so setBusesUsed then does nothing.
HeldBuses heldBuses(const RemoteDevice& device)
{
    HeldBuses held;
    const auto* block = std::get_if<RemoteDevice::AudioBlock>(&device.typeBlock());
    if (device.typeCode() != RemoteDevice::KuvA || !block)
        return held;
    // This bus is read from the block whatever the mode is, so a unit can hold two timecode buses
    // at once.
    held.furtherTimecode = block->audioByte5;
    if (block->audioMode == AUDIO_MODE) {
        held.audio = device.kindISlot();
        held.audioValue = device.audioModeByte();
    } else if (block->audioMode == TIMECODE_MODE) {
        held.timecode = device.kindISlot();
    }
    return held;
}

// The bus's index from its number; one past every bus for a number of another range, which
// the bus objects ignore.
unsigned busIndex(uint8_t number, unsigned first)
{
    // With a first number of 100, 103 gives 3, while 42 gives the largest unsigned value instead
    // of a wrapped difference.
    return number >= first ? unsigned(number) - first : ~0u;
}

// Opens each bus object for writing only if the unit holds a bus of that kind. If both timecode
// fields name the same bus, it is acquired twice and released twice, so the calls stay balanced.
void setBusesUsed(const HeldBuses& held, bool used)
{
    if (held.furtherTimecode != 0 || held.timecode != 0)
        if (auto timecode = Archive::edit<TimecodeBuses>(TimecodeBuses::OBJECT_ID))
            for (const uint8_t number : {held.furtherTimecode, held.timecode}) {
                // The outer test needs only one of the two numbers to be set, so the other may
                // still be 0 here.
                if (number == 0)
                    continue;
                const unsigned index = busIndex(number, TimecodeBuses::FIRST_BUS_NUMBER);
                used ? timecode->acquire(index) : timecode->release(index);
            }
    if (held.audio != 0)
        if (auto audio = Archive::edit<AudioBuses>(AudioBuses::OBJECT_ID)) {
            const unsigned index = busIndex(held.audio, AudioBuses::FIRST_BUS_NUMBER);
            if (used) {
                audio->acquire(index);
                // The value goes with taking the bus; a release passes only the index.
                audio->setValue(index, held.audioValue);
            } else {
                audio->release(index);
            }
        }
}

bool isGateway(uint8_t typeCode)
{
    return typeCode == RemoteDevice::KuvD || typeCode == RemoteDevice::KuvD4;
}

// The range test relies on the codes from Vgw5 to Vgwa being consecutive; a code added between
// them would count as a station link too.
bool isStationLink(uint8_t typeCode)
{
    return typeCode >= RemoteDevice::Vgw5 && typeCode <= RemoteDevice::Vgwa;
}

bool isTouchStationDevice(uint8_t typeCode)
{
    return typeCode >= RemoteDevice::Sdw && typeCode <= RemoteDevice::Sdw8;
}

} // namespace remote_device_operations_detail

namespace PellixOperations {

// The type code selects one setup branch; a code outside the three groups gets only its key and
// controller.
int32_t createRemoteDevices(const RemoteDeviceDescription& description)
{
    using namespace remote_device_operations_detail;
    auto device = Archive::ObjectPtr<RemoteDevice>::fromNewObject(
        new RemoteDevice(RDKey(description.typeCode, description.number)), 0, 0);
    device->setControllerId(description.controllerId);
    const uint8_t code = description.typeCode;
    if (isGateway(code)) {
        const int slotCount = int(remoteDeviceKindFromLetter(code));
        // Slots are filled all or not at all: three values for a four-slot gateway set nothing,
        // and a fifth value would be ignored.
        if (description.slotValues.size() >= size_t(slotCount))
            for (int slot = 0; slot < slotCount; ++slot) {
                device->setSlotValue(slot, description.slotValues[size_t(slot)]);
                assignDaliInterfaceUniverse(int32_t(description.slotValues[size_t(slot)]), description.controllerId);
            }
    } else if (isStationLink(code)) {
        if (!description.slotValues.empty())
            device->setPrimaryValue(description.slotValues.front());
    } else if (isTouchStationDevice(code)) {
        device->setSerialNumber(description.serial, RemoteDevice::PROJECT_REPLICATION);
    }
    // The add call fills in the id that is returned below.
    Archive::ObjectId deviceId = Archive::INVALID_OBJECT;
    Archive::add(RemoteDevice::ARRAY_ID, deviceId, device);
    UsageTracker::updateRemoteDevice(*device);
    return int32_t(deviceId);
}

std::optional<uint8_t> firstFreeRemoteDeviceNumber(uint8_t typeCode)
{
    // The counter is wider than the number type, so the loop would still end if the last number
    // were raised to 255. Gaps are reused: with 1, 2 and 4 taken the answer is 3.
    for (unsigned number = FIRST_REMOTE_DEVICE_NUMBER; number <= LAST_REMOTE_DEVICE_NUMBER; ++number)
        if (!UsageTracker::isRemoteDeviceNumberUsed(RDKey(typeCode, uint8_t(number)).value()))
            return uint8_t(number);
    return std::nullopt;
}

Archive::ConstObjectPtr<RemoteDevice> deleteRemoteDevice(uint32_t deviceId)
{
    using namespace remote_device_operations_detail;
    const auto device = Archive::getCurrent<RemoteDevice>(Archive::ObjectId(deviceId));
    if (!device)
        return device;
    UsageTracker::removeRemoteDevice(*device);
    // The buses are worked out from the read handle, which the caller keeps and can later pass to
    // restoreRemoteDevice.
    setBusesUsed(heldBuses(*device), false);
    Archive::remove(RemoteDevice::ARRAY_ID, device);
    return device;
}

void restoreRemoteDevice(const Archive::ConstObjectPtr<RemoteDevice>& removed)
{
    using namespace remote_device_operations_detail;
    if (!removed)
        return;
    restoreRemoved(removed);
    UsageTracker::updateRemoteDevice(*removed);
    setBusesUsed(heldBuses(*removed), true);
}

std::optional<uint8_t> setRemoteDeviceMode(uint32_t deviceId, uint8_t mode)
{
    const auto stored = Archive::getCurrent<RemoteDevice>(Archive::ObjectId(deviceId));
    if (!stored)
        return std::nullopt;
    // Answers a pointer into the block itself, so it must be used before the block is given
    // another alternative.
    const auto modeByte = [](RemoteDevice::TypeBlock& block) -> uint8_t* {
        if (auto* io = std::get_if<RemoteDevice::IoBlock>(&block))
            return &io->portMode;
        if (auto* audio = std::get_if<RemoteDevice::AudioBlock>(&block))
            return &audio->audioMode;
        if (auto* panel = std::get_if<RemoteDevice::PanelBlock>(&block))
            return &panel->panelByte;
        if (auto* node = std::get_if<RemoteDevice::NodeBlock>(&block))
            return &node->nodeByteA;
        return nullptr;
    };
    const RemoteDevice::TypeBlock& block = stored->typeBlock();
    // The type is checked on the read handle first, so an unsupported device is never opened for
    // writing. This list must match the types modeByte handles, because its result is dereferenced
    // below without a null test.
    if (!std::holds_alternative<RemoteDevice::IoBlock>(block)
        && !std::holds_alternative<RemoteDevice::AudioBlock>(block)
        && !std::holds_alternative<RemoteDevice::PanelBlock>(block)
        && !std::holds_alternative<RemoteDevice::NodeBlock>(block))
        return std::nullopt;
    auto device = Archive::edit<RemoteDevice>(Archive::ObjectId(deviceId));
    uint8_t* byte = modeByte(device->typeBlock());
    const uint8_t previous = *byte;
    *byte = mode;
    return previous;
}

} // namespace PellixOperations
