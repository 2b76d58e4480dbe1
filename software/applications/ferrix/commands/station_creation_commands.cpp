#include "commands/station_creation_commands.h"

#include <QtCore/QObject>

#include "appengine/theme_library.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "commands/operations/product_limit_checks.h"
#include "models/station_library.h"
#include "output/remote_device.h"
#include "ru_dev/operations/capacity_checks.h"
#include "stations/touch_station.h"

namespace station_creation_commands_detail {

constexpr Archive::ArrayId STATION_ARRAY = 50;
constexpr Archive::ArrayId REMOTE_DEVICE_ARRAY = 20;

const StationModel* findModel(const StationLibrary* library, const QUuid& key)
{
    return library ? library->findModel(key) : nullptr;
}

QUuid modelKeyOf(uint32_t stationId)
{
    const auto station = Archive::get<Station>(Archive::ObjectId(stationId));
    return station ? station->model.key : QUuid();
}

} // namespace station_creation_commands_detail

namespace scc = station_creation_commands_detail;

AbstractCreateStationCommand::AbstractCreateStationCommand(const QString& title, const QUuid& modelKey,
                                                           const SpaceLocation& location, const EditingContext& editing,
                                                           const StationLibrary* stationLibrary)
    : ZelvoUndoCommand(title, editing), m_model(scc::findModel(stationLibrary, modelKey))
{
    if (m_model)
        m_description.model = *m_model;
    m_description.location = location;
}

bool AbstractCreateStationCommand::prepare()
{
    if (!m_model)
        return false;
    if (!PellixOperations::checkStationCapacity(1))
        return false;
    if (isTouchStation()
        && (!ZelvoOperations::checkTouchDeviceCapacity(1)
            || !PellixOperations::checkArrayCapacity(scc::REMOTE_DEVICE_ARRAY, 1)))
        return false;
    return prepareSpecification();
}

void AbstractCreateStationCommand::apply()
{
    if (m_stationId >= 0) {
        PellixOperations::restoreStation(m_removed);
        whenCommitted([this] { m_removed = PellixOperations::RemovedStation(); });
        return;
    }
    // The lowest free number after the last one handed out, wrapping.
    m_description.number = int32_t(UsageTracker::nextFreeNumber(scc::STATION_ARRAY, 0, true, -1));
    const int32_t stationId = createStation();
    const int32_t deviceId = isTouchStation() && stationId >= 0
                                 ? PellixOperations::createStationRemoteDevice(m_description, uint32_t(stationId))
                                 : -1;
    whenCommitted([this, stationId, deviceId] {
        m_stationId = stationId;
        m_remoteDeviceId = deviceId;
    });
}

void AbstractCreateStationCommand::revert()
{
    PellixOperations::RemovedStation removed = PellixOperations::removeStation(uint32_t(m_stationId));
    whenCommitted([this, removed] { m_removed = removed; });
}

void AbstractCreateStationCommand::beforeEdit()
{
    if (undoFollows() && m_stationId >= 0)
        if (ZelvoSelectionManager* selection = editing().selectionManager())
            selection->selectStation(Archive::ObjectId(m_stationId), SelectionManager::Deselect);
}

void AbstractCreateStationCommand::afterEdit()
{
    if (!isFirstRun() || m_stationId < 0)
        return;
    if (ZelvoSelectionManager* selection = editing().selectionManager())
        selection->selectStation(Archive::ObjectId(m_stationId), SelectionManager::SelectExclusive);
    announceCreated(scc::STATION_ARRAY, Archive::ObjectId(m_stationId));
    announceCreated(scc::REMOTE_DEVICE_ARRAY, Archive::ObjectId(m_remoteDeviceId));
}

// --- New station ---------------------------------------------------------------------------

CreateStationCommand::CreateStationCommand(const QUuid& modelKey, const SpaceLocation& location,
                                           const EditingContext& editing, const StationLibrary* stationLibrary,
                                           const ThemeLibrary* themes)
    : AbstractCreateStationCommand(QObject::tr("Create Device"), modelKey, location, editing, stationLibrary),
      m_themes(themes)
{
}

int32_t CreateStationCommand::createStation()
{
    const uint32_t stationId = PellixOperations::createStation(m_description);
    // A new touch station shows the default of the installed themes, when there is one.
    if (const ThemeLibrary* themes = m_themes)
        PellixOperations::applyDefaultTheme(stationId, *themes);
    return int32_t(stationId);
}

// --- Copy ----------------------------------------------------------------------------------

CopyStationCommand::CopyStationCommand(uint32_t sourceId, const SpaceLocation& location, const EditingContext& editing,
                                       const StationLibrary* stationLibrary)
    : AbstractCreateStationCommand(QObject::tr("Copy Device"), scc::modelKeyOf(sourceId), location, editing,
                                   stationLibrary),
      m_sourceId(sourceId)
{
}

bool CopyStationCommand::prepareSpecification()
{
    const auto source = Archive::get<Station>(Archive::ObjectId(m_sourceId));
    if (!source)
        return false;
    if (const auto* touch = dynamic_cast<const TouchStation*>(source.get()); touch && isTouchStation())
        m_description.pageSets =
            PellixOperations::pageSetsForSpace(touch->pageSets, int32_t(m_description.location.spaceId));
    return true;
}

int32_t CopyStationCommand::createStation()
{
    return PellixOperations::copyStation(m_sourceId, m_description);
}
