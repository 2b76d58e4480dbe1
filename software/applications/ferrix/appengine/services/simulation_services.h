#pragma once

class EditableFixtureSelector;
class RebuildProgressAction;
class SceneStateMonitor;
class SimulationController;
class StationSimulationManager;
class TimeCursor;
class TimelineElementPainter;

// The simulation and what follows its clock: the simulation controller, the simulated
// touch stations, the time cursor, the scene states, and the timeline's element painter,
// editable-fixture selector and background-build indicator.
//
// A view the application engine fills in once every member is built: it owns none of them
// and lives as long as the engine. Tests fill in only what the code under test reads.
class SimulationServices
{
public:
    struct Members
    {
        SimulationController* simulationController = nullptr;
        StationSimulationManager* stationSimulationManager = nullptr;
        TimeCursor* timeCursor = nullptr;
        SceneStateMonitor* sceneStateMonitor = nullptr;
        TimelineElementPainter* timelineElementPainter = nullptr;
        EditableFixtureSelector* editableFixtureSelector = nullptr;
        RebuildProgressAction* rebuildProgressAction = nullptr;
    };

    explicit SimulationServices(const Members& members) : m(members) {}

    SimulationController* simulationController() const { return m.simulationController; }
    StationSimulationManager* stationSimulationManager() const { return m.stationSimulationManager; }
    TimeCursor* timeCursor() const { return m.timeCursor; }
    SceneStateMonitor* sceneStateMonitor() const { return m.sceneStateMonitor; }
    TimelineElementPainter* timelineElementPainter() const { return m.timelineElementPainter; }
    EditableFixtureSelector* editableFixtureSelector() const { return m.editableFixtureSelector; }
    RebuildProgressAction* rebuildProgressAction() const { return m.rebuildProgressAction; }

private:
    Members m;
};
