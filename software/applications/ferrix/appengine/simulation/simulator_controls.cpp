/*
 * Connects the transport actions to the state machine's handlers and turns its state into what is
 * shown and enabled. The machine's setControls connects, initialises and updates in that order,
 * and setState updates again at each change. Both kinds of controls share the common steps; the
 * timeline's add Backward and the check for an empty timeline.
 */
#include "appengine/simulation/simulator_controls.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>

#include "appengine/simulation/simulator_actions.h"

namespace {

// The lambda keeps a reference to the machine; as the context object, the machine takes the
// connection with it when it is destroyed.
void connectAction(SimulatorActions& actions, int kind, SimulatorStateMachine& machine,
                   void (SimulatorStateMachine::*handler)())
{
    // The state machine is the context, so disconnectAll with it undoes every binding.
    QObject::connect(actions.action(kind), &QAction::triggered, &machine, [&machine, handler] { (machine.*handler)(); });
}

void connectCommon(SimulatorActions& actions, SimulatorStateMachine& machine)
{
    // Connecting adds to what is there, so a second call without disconnectAll between would run
    // each handler twice per click.
    connectAction(actions, SimulatorActions::Play, machine, &SimulatorStateMachine::onPlay);
    connectAction(actions, SimulatorActions::Pause, machine, &SimulatorStateMachine::onPause);
    connectAction(actions, SimulatorActions::Forward, machine, &SimulatorStateMachine::onForward);
    connectAction(actions, SimulatorActions::Stop, machine, &SimulatorStateMachine::onStop);
}

// Pause in front while playing, Play otherwise; the hidden one keeps its enabled state.
void updateCommon(SimulatorActions& actions, SimulatorStateMachine::State state)
{
    // Paused, for example, shows Play, which then resumes, and keeps Forward and Stop enabled
    // because running is true.
    const int shown = state == SimulatorStateMachine::Playing ? SimulatorActions::Pause : SimulatorActions::Play;
    actions.setVisible(shown, true);
    actions.setEnabled(shown, true);
    const bool running = state != SimulatorStateMachine::Stopped;
    actions.setEnabled(SimulatorActions::Forward, running);
    actions.setEnabled(SimulatorActions::Stop, running);
}

} // namespace

void ProjectSimulationControls::connectActions(SimulatorActions& actions, SimulatorStateMachine& machine)
{
    connectCommon(actions, machine);
}

void ProjectSimulationControls::initialiseActions(SimulatorActions& actions)
{
    // The actions are shared between the controls, so Backward may still be visible from a
    // timeline. Play and Pause are left to updateActions.
    actions.setVisible(SimulatorActions::Backward, false);
    actions.setVisible(SimulatorActions::Forward, true);
    actions.setVisible(SimulatorActions::Stop, true);
}

void ProjectSimulationControls::updateActions(SimulatorActions& actions, SimulatorStateMachine::State state)
{
    updateCommon(actions, state);
}

void TimelineSimulationControls::connectActions(SimulatorActions& actions, SimulatorStateMachine& machine)
{
    connectCommon(actions, machine);
    connectAction(actions, SimulatorActions::Backward, machine, &SimulatorStateMachine::onBackward);
}

void TimelineSimulationControls::initialiseActions(SimulatorActions& actions)
{
    actions.setVisible(SimulatorActions::Backward, true);
    actions.setVisible(SimulatorActions::Forward, true);
    actions.setVisible(SimulatorActions::Stop, true);
}

void TimelineSimulationControls::updateActions(SimulatorActions& actions, SimulatorStateMachine::State state)
{
    updateCommon(actions, state);
    actions.setEnabled(SimulatorActions::Backward, state != SimulatorStateMachine::Stopped);
    // Has to follow updateCommon, which has just enabled Play. The function is tested first
    // because calling an empty one throws.
    if (state == SimulatorStateMachine::Stopped && m_playable && !m_playable())
        actions.setEnabled(SimulatorActions::Play, false,
                           QT_TRANSLATE_NOOP("SimulatorActions", "The timeline is empty: place a preset on it first."));
}
