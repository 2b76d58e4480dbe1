#pragma once

#include <chrono>
#include <cstdint>

#include <QtCore/QObject>

class ForceableTimer;
class SimulatorActions;
class SimulatorControls;
class SimulatorStrategy;
class TimeScrubber;

// Stopped, Paused or Playing, driven by the transport actions and the timeline scrubber;
// each transition is handed to the strategy attached. Without a strategy the handlers do
// nothing, so the actions are inert. Strategy, controls, timer and scrubber are not
// owned; they are only exchanged while stopped. GUI thread only.
class SimulatorStateMachine : public QObject
{
public:
    enum State : uint8_t
    {
        Stopped = 0,
        Paused = 1,
        Playing = 2,
    };

    struct SavedState
    {
        State state = Stopped;
        std::chrono::milliseconds position{0};
    };

    explicit SimulatorStateMachine(SimulatorActions* actions);
    ~SimulatorStateMachine() override;

    State state() const { return m_state; }
    bool isStopped() const { return m_state == Stopped; }
    SimulatorStrategy* strategy() const { return m_strategy; }
    SimulatorControls* controls() const { return m_controls; }

    void setStrategy(SimulatorStrategy* strategy);
    void setControls(SimulatorControls* controls);
    void setTimer(ForceableTimer* timer);
    void setScrubber(TimeScrubber* scrubber);
    // Stops what runs and detaches everything; all actions disabled.
    void clear();

    void start();
    // Started and held at its first moment: what it shows there, without playing on.
    void startPaused();
    void stop(bool clear);
    SavedState saveState() const;
    void restoreState(const SavedState& saved);

    // Bound to the actions by the controls.
    void onPlay();
    void onPause();
    void onBackward();
    void onForward();
    void onStop();
    // Bound to the scrubber.
    void onScrubStarted();
    void onScrubFinished();
    void onScrubTimeChanged(std::chrono::milliseconds time);

private:
    void setState(State state);
    void jump(std::chrono::milliseconds delta);

    SimulatorActions* m_actions;
    State m_state = Stopped;
    SimulatorStrategy* m_strategy = nullptr;
    SimulatorControls* m_controls = nullptr;
    ForceableTimer* m_timer = nullptr;
    TimeScrubber* m_scrubber = nullptr;
};
