#pragma once

#include <functional>

#include "appengine/simulation/simulator_state_machine.h"

class SimulatorActions;

// Binds the transport actions to the state machine and decides which of them are shown
// and enabled, per kind of simulation.
class SimulatorControls
{
public:
    virtual ~SimulatorControls() = default;

    virtual void connectActions(SimulatorActions& actions, SimulatorStateMachine& machine) = 0;
    virtual void initialiseActions(SimulatorActions& actions) = 0;
    virtual void updateActions(SimulatorActions& actions, SimulatorStateMachine::State state) = 0;
};

// The project simulation: no backward jump.
class ProjectSimulationControls : public SimulatorControls
{
public:
    void connectActions(SimulatorActions& actions, SimulatorStateMachine& machine) override;
    void initialiseActions(SimulatorActions& actions) override;
    void updateActions(SimulatorActions& actions, SimulatorStateMachine::State state) override;
};

// A timeline scene in the scene editor: all five. Stopped, Play is off while the timeline
// has nothing to play: it switched the transport to playing, and nothing moved.
class TimelineSimulationControls : public SimulatorControls
{
public:
    // Whether the timeline holds something to play; unset, it always does.
    void setPlayable(std::function<bool()> playable) { m_playable = std::move(playable); }

    void connectActions(SimulatorActions& actions, SimulatorStateMachine& machine) override;
    void initialiseActions(SimulatorActions& actions) override;
    void updateActions(SimulatorActions& actions, SimulatorStateMachine::State state) override;

private:
    std::function<bool()> m_playable;
};
