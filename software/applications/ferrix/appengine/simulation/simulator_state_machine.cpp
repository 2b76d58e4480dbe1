/*
 * Moves between Stopped, Playing and Paused and passes transport clicks and scrubbing on to the
 * strategy in force. State changes go through setState, which refreshes the controls and lets the
 * timer run only while playing. Strategy, controls, timer and scrubber are owned by the
 * controller, which calls clear before it installs the set for another scene. Without a strategy
 * the commands do nothing.
 */
#include "appengine/simulation/simulator_state_machine.h"

#include "appengine/simulation/forceable_timer.h"
#include "appengine/simulation/simulator_actions.h"
#include "appengine/simulation/simulator_controls.h"
#include "appengine/simulation/simulator_strategy.h"
#include "appengine/simulation/time_scrubber.h"
#include "os/failed_check.h"

namespace {

// Ten seconds, which the descriptions of Backward and Forward also state; change them together.
constexpr std::chrono::milliseconds JumpStep{10000};

} // namespace

SimulatorStateMachine::SimulatorStateMachine(SimulatorActions* actions)
    : m_actions(actions)
{
}

SimulatorStateMachine::~SimulatorStateMachine() = default;

void SimulatorStateMachine::setState(State state)
{
    // An unchanged state refreshes nothing, so a timeline that gains or loses presets while
    // stopped needs the controller to update the controls itself.
    if (state == m_state)
        return;
    m_state = state;
    if (m_controls)
        m_controls->updateActions(*m_actions, m_state);
    if (m_timer) {
        if (m_state == Playing)
            m_timer->start();
        else
            m_timer->stop();
    }
}

// The exchanges below are only made while stopped: the controller stops or clears first.
// A caller that does not is reported and refused, leaving the machine as it was.
void SimulatorStateMachine::setStrategy(SimulatorStrategy* strategy)
{
    KORVEL_REPORT_ASSERT(isStopped());
    if (!isStopped())
        return;
    m_strategy = strategy;
}

void SimulatorStateMachine::setControls(SimulatorControls* controls)
{
    KORVEL_REPORT_ASSERT(isStopped());
    if (!isStopped())
        return;
    // The old bindings go first, or controls set again would answer each click twice.
    m_actions->disconnectAll(this);
    m_controls = controls;
    if (m_controls) {
        m_controls->connectActions(*m_actions, *this);
        m_controls->initialiseActions(*m_actions);
        m_controls->updateActions(*m_actions, m_state);
    }
}

void SimulatorStateMachine::setTimer(ForceableTimer* timer)
{
    if (m_timer)
        m_timer->stop();
    m_timer = timer;
    // Unlike the strategy, a timer may be exchanged while playing. setState starts it only on a
    // change of state, so one that arrives later is started here.
    if (m_timer && m_state == Playing) {
        m_timer->force();
        m_timer->start();
    }
}

void SimulatorStateMachine::setScrubber(TimeScrubber* scrubber)
{
    // The scrubber lives on after the exchange; left connected, it would still drive this machine,
    // and twice once set again.
    if (m_scrubber)
        QObject::disconnect(m_scrubber, nullptr, this, nullptr);
    m_scrubber = scrubber;
    if (m_scrubber) {
        connect(m_scrubber, &TimeScrubber::started, this, [this] { onScrubStarted(); });
        connect(m_scrubber, &TimeScrubber::finished, this, [this] { onScrubFinished(); });
        connect(m_scrubber, &TimeScrubber::timeChanged, this,
                [this](std::chrono::milliseconds time) { onScrubTimeChanged(time); });
    }
}

void SimulatorStateMachine::clear()
{
    // The strategy is stopped while it still exists: the controller destroys the scene's strategy
    // right after this call.
    if (m_state != Stopped && m_strategy) {
        m_strategy->stop(false);
        setState(Stopped);
    }
    // A machine that was still running without a strategy cannot be stopped through one;
    // it is stopped here so the exchanges below are allowed.
    setState(Stopped);
    setStrategy(nullptr);
    setControls(nullptr);
    setTimer(nullptr);
    setScrubber(nullptr);
    // With the controls gone nothing updates the actions any more, and they would stay enabled as
    // the last state left them.
    m_actions->disableAll();
}

void SimulatorStateMachine::start()
{
    if (!m_strategy)
        return;
    m_strategy->start(false);
    setState(Playing);
}

void SimulatorStateMachine::startPaused()
{
    if (!m_strategy)
        return;
    m_strategy->start(false);
    // Goes to Paused without passing through Playing, so the timer is not started.
    m_strategy->pause();
    setState(Paused);
}

void SimulatorStateMachine::stop(bool clear)
{
    if (!m_strategy)
        return;
    // Also when stopped already: a stop with clear still clears the simulation.
    m_strategy->stop(clear);
    setState(Stopped);
}

SimulatorStateMachine::SavedState SimulatorStateMachine::saveState() const
{
    return {m_state, m_strategy ? m_strategy->position() : std::chrono::milliseconds(0)};
}

void SimulatorStateMachine::restoreState(const SavedState& saved)
{
    KORVEL_REPORT_ASSERT(isStopped());
    if (!isStopped() || !m_strategy)
        return;
    // A state saved as Paused at 42000 ms runs start(true), pause, seek to 42000 ms, then
    // setState(Paused). Saved as Stopped, it only seeks. The state comes last, so the controls and
    // timer change once the strategy is in position.
    if (saved.state != Stopped)
        m_strategy->start(true);
    if (saved.state == Paused)
        m_strategy->pause();
    m_strategy->seek(saved.position);
    setState(saved.state);
}

void SimulatorStateMachine::onPlay()
{
    if (!m_strategy)
        return;
    if (m_state == Stopped) {
        m_strategy->start(false);
        setState(Playing);
    } else if (m_state == Paused) {
        // The state changes first, so a timer that is set already runs when the strategy resumes.
        setState(Playing);
        m_strategy->resume();
    }
}

void SimulatorStateMachine::onPause()
{
    if (!m_strategy)
        return;
    m_strategy->pause();
    setState(Paused);
}

void SimulatorStateMachine::jump(std::chrono::milliseconds delta)
{
    if (!m_strategy)
        return;
    // The state stays as it is: a jump while paused leaves the simulation paused at the new
    // position.
    m_strategy->jump(delta);
    if (m_timer)
        m_timer->force();
}

void SimulatorStateMachine::onBackward()
{
    jump(-JumpStep);
}

void SimulatorStateMachine::onForward()
{
    jump(JumpStep);
}

void SimulatorStateMachine::onStop()
{
    // Stops with clear, unlike leaving the project simulation, which stops without it.
    stop(true);
}

void SimulatorStateMachine::onScrubStarted()
{
    if (m_state != Playing || !m_strategy)
        return;
    // Pausing also stops the timer through setState, so it does not run on between the seeks of
    // the scrub.
    m_strategy->pause();
    setState(Paused);
}

void SimulatorStateMachine::onScrubFinished()
{
    if (m_state != Paused || !m_strategy)
        return;
    setState(Playing);
    m_strategy->resume();
}

void SimulatorStateMachine::onScrubTimeChanged(std::chrono::milliseconds time)
{
    // Takes the time as an absolute position, where jump takes a difference, and leaves the state
    // alone.
    if (m_strategy)
        m_strategy->seek(time);
}
