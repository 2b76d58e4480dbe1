#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtCore/QObject>

#include "appengine/simulation/simulated_absolute_time.h"
#include "appengine/simulation/simulator_actions.h"
#include "appengine/simulation/simulator_state_machine.h"
#include "archive/archive_ids.h"

class ForceableTimer;
class HelperActions;
class ProjectSimulationControls;
class ProjectSimulatorStrategy;
class SceneEditor;
class SimulatorStrategy;
class TimeCursor;
class TimelineSimulationControls;
class TimeScrubber;
class ZelvoStateMachine;

// Runs the open project, or the scene open in the scene editor, in simulation on the
// playback engine. The project simulation is in force outside the scene editor; inside
// it each scene change installs a strategy for that scene, and leaving it puts the
// project simulation back as it was left. One per application, made and owned by the
// engine, activated with the project's runtime. GUI thread only.
class SimulationController : public QObject
{
public:
    // What the simulation follows and drives; nothing of it is owned.
    struct Members
    {
        // The editor's modes: the project simulation, the scene editor and the painter.
        ZelvoStateMachine* stateMachine = nullptr;
        // The clock the timeline strategies and the scrubber move.
        TimeCursor* timeCursor = nullptr;
        // Each change of its scene installs a strategy; may be null.
        SceneEditor* sceneEditor = nullptr;
        // The helpers whose actions stop the simulation; may be null.
        HelperActions* helperLaunchActions = nullptr;
        // Closes the station previews when the project simulation is stopped. They are
        // windows, a floor above, made after the controller; may be empty.
        std::function<void()> closeStationPreviews;
    };

    explicit SimulationController(Members members);
    ~SimulationController() override;

    // The project's runtime has started: simulated time now, project simulation in force.
    void activate();
    // The runtime has stopped: simulated time now, the saved project state forgotten.
    void deactivate();
    void retranslate();
    void updateIcons();
    void startProjectSimulationIfStopped();

    SimulatorActions& actions() { return m_actions; }
    SimulatedAbsoluteTime& simulatedTime() { return m_simulatedTime; }
    SimulatorStateMachine& stateMachine() { return *m_stateMachine; }
    SimulatorStrategy* activeStrategy() const { return m_activeStrategy; }
    bool projectSimulationInForce() const;
    ForceableTimer& timer() { return *m_timer; }
    TimeScrubber& scrubber() { return *m_scrubber; }

private:
    void createMembers();
    void connectSignals();
    void connectStopOnHelperAction(int index);
    void tickActiveStrategy();
    void restoreProjectSimulation();
    void onCurrentSceneChanged(Archive::ObjectId sceneId);
    void onProjectSimulationExited();
    void dropSceneStrategy();
    // The timeline controls in force once more, for a timeline that gained or lost its
    // content while stopped.
    void updateTimelineControls();
    // The timeline scene edited, when it holds presets and nothing runs, started and held at
    // its start: the editor shows what the timeline plays there.
    void showTimelineOutputIfStopped();
    void stopIfTimelineEmpty();
    // How many presets the timeline scene the editor holds has, while its strategy is in
    // force; none (nullopt) otherwise.
    std::optional<uint32_t> editedTimelineElements() const;

    // Destroyed from the bottom up: the simulated time first, the scene strategy last.
    SimulatorStrategy* m_activeStrategy = nullptr;
    std::unique_ptr<SimulatorStrategy> m_sceneStrategy;
    std::unique_ptr<ProjectSimulatorStrategy> m_projectStrategy;
    std::unique_ptr<ProjectSimulationControls> m_projectControls;
    std::unique_ptr<TimelineSimulationControls> m_timelineControls;
    std::unique_ptr<SimulatorStateMachine> m_stateMachine;
    std::unique_ptr<ForceableTimer> m_timer;
    std::unique_ptr<TimeScrubber> m_scrubber;
    std::optional<SimulatorStateMachine::SavedState> m_savedState;
    // Saved on leaving the project simulation, until the scene editor's entry keeps it.
    bool m_savedStateAwaitsEditor = false;
    SimulatorActions m_actions;
    SimulatedAbsoluteTime m_simulatedTime;
    Members m_members;
};
