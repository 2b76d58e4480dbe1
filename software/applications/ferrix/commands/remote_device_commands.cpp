#include "commands/remote_device_commands.h"

#include <QtCore/QCoreApplication>

#include "appengine/usage_bits.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "dali/dali_interface.h"
#include "device_types/device_model.h"
#include "interactions/interaction_property_library.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "ru_dev/commands/command_refusal.h"
#include "ru_dev/operations/binding_operations.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/dali_interface_operations.h"
#include "ru_dev/operations/patch_operations.h"
#include "ru_dev/operations/remote_device_operations.h"
#include "ru_dev/operations/station_operations.h"
#include "ru_dev/operations/universe_operations.h"

namespace remote_device_commands_detail {

constexpr Archive::ArrayId REMOTE_DEVICE_ARRAY = 20;
constexpr Archive::ArrayId UNIVERSE_ARRAY = 30;
constexpr Archive::ArrayId DALI_INTERFACE_ARRAY = 12;
// The design application's own devices are named in its own maker's words.
constexpr uint8_t OWN_BRAND = 0;

QString createTr(const char* text)
{
    return QCoreApplication::translate("CreateRemoteDeviceCommand", text);
}

uint32_t outputCountOf(uint8_t modelCode)
{
    return modelCode == CreateRemoteDeviceCommand::DMX_NODE_MODEL
                   || modelCode == CreateRemoteDeviceCommand::DALI_GATEWAY_MODEL
               ? 4
               : 0;
}

void setWithin(bitvector& set, uint32_t id)
{
    if (id < set.size())
        set.set(id);
}

} // namespace remote_device_commands_detail

namespace rdc = remote_device_commands_detail;

// --- Creating ------------------------------------------------------------------------------

CreateRemoteDeviceCommand::CreateRemoteDeviceCommand(uint8_t modelCode, const EditingContext& editing)
    : ZelvoUndoCommand(rdc::createTr("Create %1").arg(deviceTypeDisplayName(modelCode, rdc::OWN_BRAND)), editing),
      m_modelCode(modelCode),
      m_outputCount(rdc::outputCountOf(modelCode))
{
}

bool CreateRemoteDeviceCommand::prepare()
{
    using namespace PellixOperations;
    if (m_outputCount == 0)
        return false;
    if (!hasCapacity(rdc::REMOTE_DEVICE_ARRAY, 1))
        return refuseWithMessage(rdc::createTr("There is insufficent capacity to add any more devices."));
    size_t sameModel = 0;
    for (const uint32_t deviceId : UsageTracker::remoteDevicesOfOwner(m_controllerId))
        if (const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(deviceId));
            device && device->typeCode() == m_modelCode)
            ++sameModel;
    if (sameModel >= MODEL_LIMIT)
        return refuseWithMessage(rdc::createTr("The maximum of 4 %1s have been added to the project.")
                                     .arg(deviceTypeDisplayName(m_modelCode, rdc::OWN_BRAND)));
    if (capacityLeft(rdc::UNIVERSE_ARRAY) < m_outputCount)
        return refuseWithMessage(rdc::createTr("There is insufficent capacity to add any more universes."));
    if (m_modelCode == DALI_GATEWAY_MODEL && capacityLeft(rdc::DALI_INTERFACE_ARRAY) < m_outputCount)
        return refuseWithMessage(rdc::createTr("There is insufficent capacity to add any more DALI interfaces."));
    return true;
}

void CreateRemoteDeviceCommand::apply()
{
    m_snapshot.run(*this, [this] { create(); });
}

void CreateRemoteDeviceCommand::create()
{
    using namespace PellixOperations;
    RemoteDeviceDescription description;
    description.typeCode = m_modelCode;
    description.number = 0;
    description.controllerId = m_controllerId;
    if (m_modelCode == DALI_GATEWAY_MODEL) {
        InteractionPropertyLibrary::createIfMissing();
        auto properties = InteractionPropertyLibrary::forEdit();
        for (uint32_t output = 0; output < m_outputCount; ++output) {
            const int32_t interfaceId = createDaliInterface();
            description.slotValues.push_back(uint32_t(interfaceId));
            if (properties)
                properties->addDaliInterface(interfaceId);
        }
    }
    m_deviceId = createRemoteDevices(description);
    if (m_modelCode == DMX_NODE_MODEL)
        for (uint16_t port = 0; port < m_outputCount; ++port)
            createUniverse(m_controllerId, UniverseAddress(UniverseAddress::WykDmx, uint32_t(m_deviceId), port));
}

void CreateRemoteDeviceCommand::revert()
{
    m_snapshot.run(*this, {});
}

void CreateRemoteDeviceCommand::beforeEdit()
{
    ZelvoSelectionManager* selection = editing().selectionManager();
    if (!undoFollows() || !selection || m_deviceId < 0)
        return;
    selection->lock();
    selection->selectRemoteDevice(Archive::ObjectId(m_deviceId), SelectionManager::Deselect);
    const bitvector universes = UsageTracker::universesOfRemoteDevice(m_deviceId);
    if (universes.any())
        selection->selectUniverses(universes, SelectionManager::Deselect);
    selection->unlock();
}

void CreateRemoteDeviceCommand::afterEdit()
{
    if (!isFirstRun() || m_deviceId < 0)
        return;
    if (ZelvoSelectionManager* selection = editing().selectionManager())
        selection->selectRemoteDevice(Archive::ObjectId(m_deviceId), SelectionManager::SelectExclusive);
    announceCreated(rdc::REMOTE_DEVICE_ARRAY, Archive::ObjectId(m_deviceId));
}

// --- Deleting ------------------------------------------------------------------------------

DeleteRemoteDevicesCommand::DeleteRemoteDevicesCommand(const bitvector& devices, const EditingContext& editing)
    : ZelvoUndoCommand(QCoreApplication::translate("DeleteRemoteDevicesCommand", "Delete Devices"), editing),
      m_devices(devices),
      m_stations(STATION_BITS),
      m_daliInterfaces(DALI_INTERFACE_BITS),
      m_daliUniverses(UNIVERSE_BITS),
      m_universes(UNIVERSE_BITS)
{
    UsageBits::forEachBit(devices, [&](uint32_t deviceId) {
        const auto device = Archive::get<RemoteDevice>(Archive::ObjectId(deviceId));
        if (!device) {
            m_devices.reset(deviceId);
            return;
        }
        // A touch-station device goes with its station.
        if (device->primaryValue() != RemoteDevice::NONE) {
            rdc::setWithin(m_stations, device->primaryValue());
            m_devices.reset(deviceId);
        }
        const int slotCount = int(remoteDeviceKindFromLetter(device->typeCode()));
        for (int slot = 0; slot < slotCount; ++slot) {
            const uint32_t interfaceId = device->slotValue(slot);
            if (interfaceId == RemoteDevice::NONE)
                continue;
            rdc::setWithin(m_daliInterfaces, interfaceId);
            const int32_t universeId = UsageTracker::universeOfDaliInterface(int32_t(interfaceId));
            if (universeId >= 0)
                rdc::setWithin(m_daliUniverses, uint32_t(universeId));
        }
    });
    m_deviceUniverses = UsageTracker::universesOfRemoteDevices(m_devices);
    m_deviceUniverses.resize(UNIVERSE_BITS);
    m_universes = m_deviceUniverses | m_daliUniverses;
}

bool DeleteRemoteDevicesCommand::prepare()
{
    if (m_stations.none() && m_devices.none())
        return false;
    const PatchCache* cache = PatchCache::instance();
    m_patch = cache ? cache->index().selectUniverses(m_universes) : PatchIndex();
    return true;
}

void DeleteRemoteDevicesCommand::apply()
{
    m_snapshot.run(*this, [this] { remove(); });
}

void DeleteRemoteDevicesCommand::remove()
{
    using namespace PellixOperations;
    deleteStations(m_stations);
    removePatchRecords(m_patch, nullptr, m_builds);
    deleteUniverses(m_universes);
    if (m_daliInterfaces.any()) {
        InteractionPropertyLibrary::createIfMissing();
        auto properties = InteractionPropertyLibrary::forEdit();
        UsageBits::forEachBit(m_daliInterfaces, [&](uint32_t interfaceId) {
            DeletedDaliInterface deleted;
            deleted.interfaceId = int32_t(interfaceId);
            deleteDaliInterface(deleted);
            if (properties)
                properties->removeDaliInterface(int32_t(interfaceId));
        });
        if (properties)
            resetDanglingBindingKeys(*properties);
    }
    UsageBits::forEachBit(m_devices, [](uint32_t deviceId) { deleteRemoteDevice(deviceId); });
}

void DeleteRemoteDevicesCommand::revert()
{
    m_snapshot.run(*this, {});
}

void DeleteRemoteDevicesCommand::beforeEdit()
{
    ZelvoSelectionManager* selection = editing().selectionManager();
    if (!redoFollows() || !selection)
        return;
    selection->lock();
    if (m_stations.any())
        selection->selectStations(m_stations, SelectionManager::Deselect);
    if (m_devices.any())
        selection->selectRemoteDevices(m_devices, SelectionManager::Deselect);
    if (m_deviceUniverses.any())
        selection->selectUniverses(m_deviceUniverses, SelectionManager::Deselect);
    selection->unlock();
}

void DeleteRemoteDevicesCommand::afterEdit()
{
    queueTimelineBuilds(m_builds);
}
