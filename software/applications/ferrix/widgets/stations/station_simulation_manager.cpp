/*
 * Keeps a map from station id to a preview window and its comms object, and feeds both from two
 * sides. Most project edits arrive as marks in m_pending and m_dirtyStations, which
 * onArchiveEdited acts on and then clears; scene changes and removed stations are handled at once.
 * Engine events go to every entry's comms object, whichever station it belongs to. An entry is
 * made in openStation and leaves when its window is destroyed, its station is removed or
 * everything is closed, so code that may close a window must not hold an iterator into the map.
 */
#include "widgets/stations/station_simulation_manager.h"

#include <vector>

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include "appengine/app_engine.h"
#include "appengine/project_manager.h"
#include "appengine/simulation/simulated_absolute_time.h"
#include "appengine/simulation/simulation_controller.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/array_change.h"
#include "archive/typed_access.h"
#include "korvel_widgets/state/korvel_state.h"
#include "models/scene_object_model.h"
#include "models/system_time_monitor.h"
#include "naming/object_names.h"
#include "playback/engine_events.h"
#include "playback/group_fader.h"
#include "playback/playback_api.h"
#include "scenes/scene.h"
#include "schedule/schedule_engine.h"
#include "simulation/mobile_devices.h"
#include "simulation/station_project_data.h"
#include "stations/station.h"
#include "stations/touch_station.h"
#include "widgets/stations/simulated_station_comms_interface.h"
#include "widgets/stations/station_simulation_widget.h"

namespace {

// Only the starting size, enough for ids 0 to 99; markDirty grows the set beyond it.
constexpr size_t DIRTY_STATION_BITS = 100;

} // namespace

StationSimulationManager::StationSimulationManager(Members members)
    : m_touchThemeLibrary(members.touchThemeLibrary),
      m_nodeController(members.nodeController),
      m_stateMachine(members.stateMachine),
      m_simulationController(members.simulationController),
      m_dirtyStations(DIRTY_STATION_BITS)
{
    // The application's library when it has one, so the built-in list is read once.
    m_deviceLibrary = members.deviceLibrary ? std::move(members.deviceLibrary) : Mobile::DeviceLibrary::create();
    // One model serves every window, so it has to outlive them; the destructor deletes the windows
    // before the members go.
    m_deviceModel = std::make_unique<Mobile::DeviceModel>(m_deviceLibrary);
}

StationSimulationManager::~StationSimulationManager()
{
    // The windows outlive nothing of the engine: they go now, without telling this
    // manager, which is going too.
    std::map<uint32_t, Simulation> simulations;
    // With the member map already empty, window() finds nothing if it is called while a window is
    // being deleted, and the loop walks a map that nothing else can change.
    simulations.swap(m_simulations);
    for (auto& [id, simulation] : simulations) {
        if (simulation.window) {
            QObject::disconnect(simulation.window, &QObject::destroyed, this, nullptr);
            delete simulation.window.data();
        }
    }
}

QAbstractItemModel* StationSimulationManager::deviceModel() const
{
    return m_deviceModel.get();
}

StationSimulationWidget* StationSimulationManager::window(int stationId) const
{
    // The sign is tested before the cast, since -1 would otherwise become the key 4294967295.
    const auto found = stationId < 0 ? m_simulations.end() : m_simulations.find(uint32_t(stationId));
    return found == m_simulations.end() ? nullptr : found->second.window.data();
}

std::shared_ptr<SimulatedStationCommsInterface> StationSimulationManager::commsInterface(int stationId) const
{
    const auto found = stationId < 0 ? m_simulations.end() : m_simulations.find(uint32_t(stationId));
    return found == m_simulations.end() ? nullptr : found->second.comms;
}

void StationSimulationManager::openStation(int stationId)
{
    if (stationId < 0)
        return;
    const uint32_t id = uint32_t(stationId);
    if (StationSimulationWidget* open = window(stationId)) {
        open->showNormal();
        open->raise();
        return;
    }
    // A station that is not a touch station cannot be simulated; the window would stop the
    // program on it.
    if (!Archive::get<TouchStation>(id))
        return;
    auto comms = std::make_shared<SimulatedStationCommsInterface>(m_stateMachine);
    // The same comms object is passed twice because it implements both the station interface and
    // the schedule interface. The map entry below shares it, so events reach it without going
    // through the window.
    auto* widget = new StationSimulationWidget(stationId, comms, comms, m_deviceModel.get(),
                                               m_touchThemeLibrary, m_nodeController);
    m_simulations[id] = Simulation{widget, comms};
    followSimulatedTime(widget);
    // Drops the entry however the window comes to be destroyed. Erasing an id that is already
    // gone, as after closeAll, does nothing. With the manager as context object, Qt removes the
    // connection when the manager goes.
    QObject::connect(widget, &QObject::destroyed, this, [this, id] { m_simulations.erase(id); });

    // The new entry is already in the map, so a size of 1 means that no other station was open. A
    // second window does not start the simulation again, so one that was stopped in the meantime
    // stays stopped.
    if (m_simulations.size() == 1 && m_stateMachine && m_stateMachine->select()->active()) {
        if (m_simulationController)
            m_simulationController->startProjectSimulationIfStopped();
    }
}

void StationSimulationManager::followSimulatedTime(StationSimulationWidget* widget)
{
    // The local copy lets the clock function capture the controller alone and not this manager.
    // The function keeps the raw pointer, so the controller has to outlive the window's clock.
    SimulationController* controller = m_simulationController;
    Touch::AppEngine* touch = widget->appEngine();
    if (!controller || !touch)
        return;
    Touch::SystemTimeMonitor* clock = touch->projectManager()->systemTimeMonitor();
    // While the project simulation runs the station shows the simulated time, as it would on
    // site at that moment; otherwise the machine's own (an invalid time leaves the wall clock).
    clock->setClock([controller]() -> QDateTime {
        if (!controller->projectSimulationInForce())
            return {};
        // The simulated time holds the local wall-clock value under the UTC spec.
        const QDateTime simulated = controller->simulatedTime().currentDateTime();
        // Date and time go into a new QDateTime, which takes them as local time: 18:30 marked as
        // UTC becomes 18:30 local. Converting with toLocalTime would shift the value by the zone's
        // offset.
        return simulated.isValid() ? QDateTime(simulated.date(), simulated.time()) : QDateTime();
    });
    // Each change of the simulated time ticks the station's clock at once, so the display follows
    // jumps too. Qt removes the connection when the clock is destroyed.
    QObject::connect(&controller->simulatedTime(), &SimulatedAbsoluteTime::timeChanged, clock,
                     &Touch::SystemTimeMonitor::tick);
}

void StationSimulationManager::closeAll()
{
    // Closing a window can destroy it and so erase its entry, which would break a loop over the
    // map. The copy holds QPointers, which turn null if one window goes while another is closing.
    std::vector<QPointer<StationSimulationWidget>> windows;
    for (const auto& [id, simulation] : m_simulations)
        windows.push_back(simulation.window);
    for (const auto& widget : windows) {
        if (widget)
            widget->close();
    }
    // Drops the entries of windows that are closed but not yet destroyed, so simulationCount() is
    // 0 from here on and the next openStation counts as the first.
    m_simulations.clear();
}

bool StationSimulationManager::isDirty(uint32_t stationId) const
{
    // An id past the end has not been marked since the last reset, so it counts as unchanged; the
    // size check also keeps test() in range.
    return stationId < m_dirtyStations.size() && m_dirtyStations.test(stationId);
}

void StationSimulationManager::markDirty(uint32_t stationId)
{
    // Station 250 grows a set of 100 bits to 251, so that index 250 exists. Widening before the
    // addition keeps the largest 32-bit id from wrapping to 0.
    if (stationId >= m_dirtyStations.size())
        m_dirtyStations.resize(size_t(stationId) + 1);
    m_dirtyStations.set(stationId);
}

void StationSimulationManager::onArchiveEdited()
{
    // A reload may run the event loop; the map is walked by id, never by iterator.
    std::vector<uint32_t> ids;
    for (const auto& [id, simulation] : m_simulations) {
        if ((m_pending & SpacesChanged) || isDirty(id))
            ids.push_back(id);
    }
    for (const uint32_t id : ids) {
        // Looked up again for each id, since an earlier reload may have let this window close.
        if (StationSimulationWidget* widget = window(int(id)))
            widget->reloadProject();
    }
    // The dirty marks must still be in place here, because refreshTags uses them to skip stations
    // that were just reloaded. If one commit changes station 7 and a tag set, station 7 is
    // reloaded and the other windows only get new tags.
    if (m_pending & TagsChanged)
        refreshTags();
    m_pending = 0;
    m_dirtyStations = bitvector(DIRTY_STATION_BITS);
}

void StationSimulationManager::onScenesChanged()
{
    for (const auto& [id, simulation] : m_simulations) {
        if (!simulation.window)
            continue;
        const auto station = Archive::get<TouchStation>(id);
        if (!station)
            continue;
        const bitvector spaces = spacesOfStation(*station);
        std::vector<Touch::SceneObjectModel::SceneEntry> scenes;
        for (auto it = Archive::iterate<Scene>(); it.advance();) {
            const uint32_t space = it->location.spaceId;
            // With 10 bits in the set, a scene in space 12 is skipped by the size check alone;
            // test() must not be asked about a bit that does not exist.
            if (space >= spaces.size() || !spaces.test(space))
                continue;
            const uint32_t sceneId = it.current().objectId();
            scenes.push_back({sceneId, UserObjectId(it->userId.number(), ObjectNames::sceneName(sceneId)),
                              int(space)});
        }
        if (Touch::SceneObjectModel* model = simulation.window->sceneObjectModel())
            model->setScenes(scenes);
        // Comes after setScenes, so that the reported states apply to the new list of scenes.
        simulation.comms->sendSceneStates();
    }
}

void StationSimulationManager::markAllStationsChanged()
{
    // Setting the flag twice changes nothing, so many space changes in one edit still lead to one
    // reload per window.
    m_pending |= SpacesChanged;
}

void StationSimulationManager::onStationsChanged(const Archive::ArrayChange<Station>& changes)
{
    // Stations without a window are marked as well, which has no effect: onArchiveEdited looks
    // only at ids that have an entry.
    for (const auto& [before, after] : changes.changed)
        markDirty(after.objectId());
    // The window goes at once, so that nothing later in the same commit reloads a station
    // that no longer exists.
    for (const auto& removed : changes.removed) {
        if (StationSimulationWidget* widget = window(int(removed.objectId()))) {
            widget->close();
            // Erased by key, as close() may already have removed the entry through the destroyed
            // signal, and a missing key is ignored. If the window is deleted later, this ends the
            // simulation right away.
            m_simulations.erase(removed.objectId());
        }
    }
}

void StationSimulationManager::markTagsChanged()
{
    m_pending |= TagsChanged;
}

void StationSimulationManager::refreshTags()
{
    // The tag data and the active tags are the same for all stations, so they are fetched once;
    // only the visible tag sets differ per station.
    const std::vector<Touch::ProjectData::TagSetEntry> tagData = buildTouchTagData();
    bitvector active;
    PlaybackAPI::activeTags(active);
    for (const auto& [id, simulation] : m_simulations) {
        if (!simulation.window || isDirty(id))
            continue;
        const auto station = Archive::get<TouchStation>(id);
        if (!station)
            continue;
        simulation.window->setTagData(tagData, station->visibleTagSets);
        // The active tags are announced again for the data just set, since no engine event need
        // follow a project edit.
        for (size_t tag = active.find_first(); tag != bitvector::npos; tag = active.find_next(tag))
            emit simulation.comms->tagActivated(Touch::TagId(tag));
    }
}

// --- Engine events ---------------------------------------------------------------------------

void StationSimulationManager::onActiveTagsChanged(const PlaybackAPI::ActiveTagsChangeEvent& event)
{
    const bitvector& tags = event.activeTags;
    for (size_t tag = tags.find_first(); tag != bitvector::npos; tag = tags.find_next(tag)) {
        // Only tags that are on are announced; a station gets no signal here for a tag that went
        // off. The loop walks the map itself, so a slot on these signals must not open or close a
        // station.
        for (const auto& [id, simulation] : m_simulations)
            emit simulation.comms->tagActivated(Touch::TagId(tag));
    }
}

void StationSimulationManager::onGroupFaderChanged(const PlaybackAPI::GroupFaderChangeEvent& event)
{
    // Only the space masters are what a station shows as its masters; group faders are
    // reported with no levels.
    if (event.kind != GroupFaderKeys::SPACE)
        return;
    const bitvector& spaces = event.changed;
    // find_next moves upwards, so the first space without a level can end the loop: no later one
    // has a level either.
    for (size_t space = spaces.find_first(); space != bitvector::npos && space < event.levels.size();
         space = spaces.find_next(space)) {
        for (const auto& [id, simulation] : m_simulations)
            emit simulation.comms->spaceIntensityMasterChanged(Touch::SpaceId(space), event.levels[space] / 65535.0);
    }
}

void StationSimulationManager::onScheduleSuppressedChanged(const PlaybackAPI::ScheduleSuppressedChangeEvent& event)
{
    for (const auto& [id, simulation] : m_simulations)
        emit simulation.comms->scheduleSuppressedChanged(event.suppressed());
}

void StationSimulationManager::onSpaceOverrideChanged(const PlaybackAPI::SpaceOverrideChangeEvent& event)
{
    using Comms = SimulatedStationCommsInterface;
    for (const auto& [target, values] : event.overrides) {
        // In 0xA000000C, for example, the top three bits are 1, 0 and 1: the highest marks a
        // group, the next two give kind 1, and the rest give id 12.
        const uint32_t targetId = target & Comms::TARGET_ID_MASK;
        const bool group = Comms::isGroupTarget(target);
        // 65536 is full, so 32768 becomes 0.5. The colour parts and the colour temperature below
        // use the same scale.
        const double level = values.intensity / 65536.0;
        for (const auto& [id, simulation] : m_simulations) {
            Comms* comms = simulation.comms.get();
            switch (Comms::overrideKind(target)) {
            case Comms::IntensityOverride:
                if (group)
                    emit comms->groupIntensityOverrideChanged(targetId, level);
                else
                    emit comms->spaceIntensityOverrideChanged(targetId, level);
                break;
            case Comms::ColourOverride: {
                // The intensity is not multiplied into the colour here; it travels beside it as
                // the level.
                const QColor colour =
                    QColor::fromRgbF(float(values.red / 65536.0), float(values.green / 65536.0),
                                     float(values.blue / 65536.0), 1.0f);
                if (group)
                    emit comms->groupColourOverrideChanged(targetId, level, colour);
                else
                    emit comms->spaceColourOverrideChanged(targetId, level, colour);
                break;
            }
            case Comms::ColourTemperatureOverride:
                if (group)
                    emit comms->groupColourTemperatureOverrideChanged(targetId, level,
                                                                      values.colourTemperature / 65536.0);
                else
                    emit comms->spaceColourTemperatureOverrideChanged(targetId, level,
                                                                      values.colourTemperature / 65536.0);
                break;
            case Comms::NoOverride:
                break;
            }
        }
    }
}

void StationSimulationManager::onSpaceStatesChanged(const PlaybackAPI::SpaceStatesChangeEvent& event)
{
    for (const PlaybackAPI::SceneStateEntry& entry : event.entries) {
        // This relay calls a method instead of emitting a signal, because the comms object itself
        // decides whether to pass the entry on: it does so only while the project simulation runs.
        for (const auto& [id, simulation] : m_simulations)
            simulation.comms->onSpaceStateChanged(entry.space, entry.scene, entry.state);
    }
}
