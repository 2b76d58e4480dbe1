#include "ru_dev/commands/device_identity_commands.h"

#include <QtCore/QCoreApplication>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "output/remote_device.h"
#include "output/sanitise_object_name.h"
#include "ru_dev/commands/merge_ids.h"
#include "ru_dev/operations/existing_objects.h"
#include "stations/station.h"

namespace device_setting_commands_detail {

constexpr int32_t STATION_KIND = 50;
constexpr uint32_t PROJECT_SERIAL = RemoteDevice::PROJECT_REPLICATION;

// A station link names its station in its first slot; no other device has one.
bool isLinkedToStation(const RemoteDevice& device)
{
    return device.primaryValue() != RemoteDevice::NONE;
}

} // namespace device_setting_commands_detail

using namespace device_setting_commands_detail;

// --- Names --------------------------------------------------------------------------------

SetDeviceNameCommand::SetDeviceNameCommand(const bitvector& remoteDevices, const bitvector& stations,
                                           const QString& name, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("SetDeviceNameCommand", "Set Device Name"), parent),
      m_remoteDevices(remoteDevices),
      m_stations(stations),
      m_name(name)
{
    // The stored names have their line breaks replaced, so the comparison is with that form.
    const QString stored = sanitiseObjectName(name);
    UsageBits::forEachBit(remoteDevices, [&](size_t deviceId) {
        const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(deviceId));
        if (device && (isLinkedToStation(*device) || device->name() == stored))
            m_remoteDevices.reset(deviceId);
    });
    UsageBits::forEachBit(stations, [&](size_t stationId) {
        const auto station = Archive::get<Station>(Archive::ObjectId(stationId));
        if (station && station->userObjectId.name() == stored)
            m_stations.reset(stationId);
    });
}

bool SetDeviceNameCommand::prepare()
{
    return m_remoteDevices.any() || m_stations.any();
}

void SetDeviceNameCommand::apply()
{
    m_snapshot.run(*this, [this] {
        UsageBits::forEachBit(m_remoteDevices, [this](size_t deviceId) {
            PellixOperations::editExisting<RemoteDevice>(uint32_t(deviceId))->setName(m_name);
        });
        UsageBits::forEachBit(m_stations, [this](size_t stationId) {
            PellixOperations::editExisting<Station>(uint32_t(stationId))->userObjectId.setName(m_name);
        });
    });
}

// --- Numbers --------------------------------------------------------------------------------

SetRemoteDeviceNumberCommand::SetRemoteDeviceNumberCommand(int32_t deviceId, uint8_t number, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("SetRemoteDeviceNumberCommand", "Set Remote Device Number"), parent),
      m_deviceId(deviceId),
      m_number(number)
{
}

int SetRemoteDeviceNumberCommand::id() const
{
    return CommandIds::mergeIdOf<SetRemoteDeviceNumberCommand>();
}

bool SetRemoteDeviceNumberCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const SetRemoteDeviceNumberCommand*>(other);
    // Nothing is taken: after its run this command holds the number from before the first.
    return newer && !newer->isObsolete() && newer->m_deviceId == m_deviceId;
}

bool SetRemoteDeviceNumberCommand::prepare()
{
    const auto device = m_deviceId < 0 ? Archive::ConstObjectPtr<RemoteDevice>()
                                       : Archive::get<RemoteDevice>(Archive::ObjectId(m_deviceId));
    if (!device || device->number() == m_number)
        return false;
    if (UsageTracker::isRemoteDeviceNumberUsed(RDKey(device->typeCode(), m_number).value()))
        return false;
    return !isLinkedToStation(*device) || UsageTracker::isNumberFree(STATION_KIND, m_number, -1);
}

void SetRemoteDeviceNumberCommand::swap()
{
    auto device = PellixOperations::editExisting<RemoteDevice>(uint32_t(m_deviceId));
    const uint8_t typeCode = device->typeCode();
    const uint8_t oldNumber = device->number();
    const uint8_t newNumber = m_number;

    UsageTracker::setRemoteDeviceKey(device->key().value(), -1);
    device->setNumber(newNumber);
    UsageTracker::setRemoteDeviceKey(device->key().value(), m_deviceId);

    // Within the type's limit the number itself finds the unit, so the serial number that
    // found it above the limit is taken off, and given back when the number returns.
    const uint8_t limit = RemoteDevice::typeLimit(typeCode);
    if (limit < oldNumber && limit >= newNumber) {
        m_serial = device->serialNumber(PROJECT_SERIAL);
        if (!m_serial.isEmpty()) {
            device->clearSerialNumber(PROJECT_SERIAL);
            UsageTracker::removeRemoteDeviceSerials(m_deviceId, int32_t(PROJECT_SERIAL));
        }
    } else if (!m_serial.isEmpty()) {
        device->setSerialNumber(m_serial, PROJECT_SERIAL);
        UsageTracker::addRemoteDeviceSerial(m_deviceId, int32_t(PROJECT_SERIAL), typeCode, m_serial);
        m_serial.clear();
    }

    if (isLinkedToStation(*device)) {
        const uint32_t stationId = device->primaryValue();
        auto station = PellixOperations::editExisting<Station>(stationId);
        UsageTracker::releaseNumber(STATION_KIND, oldNumber, int32_t(stationId));
        station->userObjectId.setNumber(newNumber);
        UsageTracker::claimNumber(STATION_KIND, newNumber, false, int32_t(stationId));
    }
    m_number = oldNumber;
}

// --- Serial numbers -------------------------------------------------------------------------

SetRemoteDeviceSerialNumberCommand::SetRemoteDeviceSerialNumberCommand(int32_t deviceId, const QString& serial,
                                                                       QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("SetRemoteDeviceSerialNumberCommand", "Set Device Serial Number"),
                     parent),
      m_deviceId(deviceId),
      m_serial(serial)
{
}

bool SetRemoteDeviceSerialNumberCommand::prepare()
{
    if (m_deviceId < 0)
        return false;
    const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(m_deviceId));
    return device && device->serialNumber(PROJECT_SERIAL) != m_serial;
}

void SetRemoteDeviceSerialNumberCommand::apply()
{
    m_snapshot.run(*this, [this] {
        auto device = PellixOperations::editExisting<RemoteDevice>(uint32_t(m_deviceId));
        const uint8_t typeCode = device->typeCode();
        if (!m_serial.isEmpty()) {
            // One serial number finds one unit: the device of the same type that holds it
            // gives it up.
            const auto [holderId, holderIndex] = UsageTracker::deviceOfSerial(typeCode, m_serial);
            if (holderId >= 0) {
                PellixOperations::editExisting<RemoteDevice>(uint32_t(holderId))
                    ->clearSerialNumber(uint32_t(holderIndex));
                UsageTracker::removeRemoteDeviceSerials(holderId, holderIndex);
            }
        }
        UsageTracker::removeRemoteDeviceSerials(m_deviceId, int32_t(PROJECT_SERIAL));
        device->setSerialNumber(m_serial, PROJECT_SERIAL);
        UsageTracker::addRemoteDeviceSerial(m_deviceId, int32_t(PROJECT_SERIAL), typeCode, m_serial);
    });
}
