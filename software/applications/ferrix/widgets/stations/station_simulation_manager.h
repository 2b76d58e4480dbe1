#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "stream/bitvector.h"

class NodeController;
class QAbstractItemModel;
class QWidget;
class SimulatedStationCommsInterface;
class SimulationController;
class Station;
class StationSimulationWidget;
class ThemeLibrary;
class ZelvoStateMachine;

namespace Archive {
template <class T>
struct ArrayChange;
} // namespace Archive

namespace Mobile {
class DeviceLibrary;
class DeviceModel;
} // namespace Mobile

namespace PlaybackAPI {
class ActiveTagsChangeEvent;
class GroupFaderChangeEvent;
class ScheduleSuppressedChangeEvent;
class SpaceOverrideChangeEvent;
class SpaceStatesChangeEvent;
} // namespace PlaybackAPI

// The simulated touch stations of the open project: one preview window per station the
// user asks to simulate, each with its own comms interface. Keeps the windows in step with
// the project (reloading a station after edits, rebuilding its scene list, refreshing its
// tags) and relays the playback engine's posted events to every running station. Changes
// to spaces, stations, tags and tag sets only mark what is to be done; the work happens
// once per committed edit in onArchiveEdited. The engine owns the one instance. GUI
// thread only.
class StationSimulationManager : public QObject
{
public:
    // What the windows are made with; nothing of it is owned.
    struct Members
    {
        // The mobile devices the windows offer; null reads the built-in list.
        std::shared_ptr<Mobile::DeviceLibrary> deviceLibrary;
        ThemeLibrary* touchThemeLibrary = nullptr;
        NodeController* nodeController = nullptr;
        // The first window starts the project simulation while the editor plainly selects;
        // either may be null, and nothing is started then.
        ZelvoStateMachine* stateMachine = nullptr;
        SimulationController* simulationController = nullptr;
    };

    explicit StationSimulationManager(Members members);
    ~StationSimulationManager() override;

    StationSimulationManager(const StationSimulationManager&) = delete;
    StationSimulationManager& operator=(const StationSimulationManager&) = delete;

    // Shows and raises the station's window, opening it (and, when it is the first one
    // and the editor is plainly selecting, starting the project simulation) when none is
    // open.
    void openStation(int stationId);
    // Closes every window; at project deactivation.
    void closeAll();

    // After every committed edit: reloads the stations marked changed (every one after a
    // space change) and refreshes the tags of the others after a tag change.
    void onArchiveEdited();
    void onScenesChanged();
    void markAllStationsChanged();
    void onStationsChanged(const Archive::ArrayChange<Station>& changes);
    void markTagsChanged();

    void onActiveTagsChanged(const PlaybackAPI::ActiveTagsChangeEvent& event);
    void onGroupFaderChanged(const PlaybackAPI::GroupFaderChangeEvent& event);
    void onScheduleSuppressedChanged(const PlaybackAPI::ScheduleSuppressedChangeEvent& event);
    void onSpaceOverrideChanged(const PlaybackAPI::SpaceOverrideChangeEvent& event);
    void onSpaceStatesChanged(const PlaybackAPI::SpaceStatesChangeEvent& event);

    // The open window of the station; null when it is not simulated.
    StationSimulationWidget* window(int stationId) const;
    std::shared_ptr<SimulatedStationCommsInterface> commsInterface(int stationId) const;
    size_t simulationCount() const { return m_simulations.size(); }
    // The mobile devices every window's device-type bar offers.
    QAbstractItemModel* deviceModel() const;

private:
    enum PendingFlag : uint8_t
    {
        SpacesChanged = 1,
        TagsChanged = 2,
    };

    struct Simulation
    {
        QPointer<StationSimulationWidget> window;
        std::shared_ptr<SimulatedStationCommsInterface> comms;
    };

    void refreshTags();
    // The window's station shows the simulated time while the project simulation runs.
    void followSimulatedTime(StationSimulationWidget* widget);
    bool isDirty(uint32_t stationId) const;
    void markDirty(uint32_t stationId);

    std::map<uint32_t, Simulation> m_simulations;
    std::shared_ptr<Mobile::DeviceLibrary> m_deviceLibrary;
    std::unique_ptr<Mobile::DeviceModel> m_deviceModel;
    ThemeLibrary* m_touchThemeLibrary;
    NodeController* m_nodeController;
    ZelvoStateMachine* m_stateMachine;
    SimulationController* m_simulationController;
    uint8_t m_pending = 0;
    // By station id; grows for the rare project with ids beyond its first size.
    bitvector m_dirtyStations;
};
