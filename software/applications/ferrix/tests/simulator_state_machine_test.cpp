/*
 * Checks the simulator's state machine without any playback: a strategy that only records stands
 * at the far end, and the test attaches controls, a timer or a scrubber as it needs them. A
 * triggered action goes through the attached controls to the machine, which changes its state and
 * calls the strategy. The test then takes the recorded calls and compares them, order included,
 * with the expected ones. Taking empties the record, so each comparison covers the calls since the
 * last one. Strategies are attached while the machine is stopped, because a running one refuses
 * the exchange.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QtGui/QAction>

#include "appengine/simulation/forceable_timer.h"
#include "appengine/simulation/simulator_actions.h"
#include "appengine/simulation/simulator_controls.h"
#include "appengine/simulation/simulator_state_machine.h"
#include "appengine/simulation/simulator_strategy.h"
#include "appengine/simulation/time_scrubber.h"
#include "ru_dev/timeline/time_cursor.h"

namespace simulator_state_machine_test {
namespace {

using namespace std::chrono_literals;
using State = SimulatorStateMachine::State;

// Writes down every call the state machine makes, in order.
struct RecordingStrategy : SimulatorStrategy
{
    // The argument is part of the text, so the start of a restore and the start of a plain Play
    // compare as different calls.
    void start(bool restoring) override { calls.push_back(restoring ? "start(true)" : "start(false)"); }
    void resume() override { calls.push_back("resume"); }
    void pause() override { calls.push_back("pause"); }
    void stop(bool clear) override { calls.push_back(clear ? "stop(true)" : "stop(false)"); }
    void refresh() override { calls.push_back("refresh"); }
    void jump(std::chrono::milliseconds delta) override { calls.push_back("jump(" + std::to_string(delta.count()) + ")"); }
    void seek(std::chrono::milliseconds to) override { calls.push_back("seek(" + std::to_string(to.count()) + ")"); }
    // The one override that records nothing: it is a question, answered with whatever the test has
    // put in at.
    std::chrono::milliseconds position() override { return at; }
    void tick() override { calls.push_back("tick"); }

    // Swaps the record with an empty vector, which returns the calls and clears them in one go.
    // Tests also call it for the clearing alone, to drop what their preparing steps recorded.
    std::vector<std::string> take()
    {
        std::vector<std::string> result;
        result.swap(calls);
        return result;
    }

    std::vector<std::string> calls;
    std::chrono::milliseconds at{0};
};

using Calls = std::vector<std::string>;

// The machine starts with its actions only; strategy, controls, timer and scrubber are left to
// each test.
class SimulatorStateMachineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        actions.retranslate();
        // Turns each timeout into a recorded "tick", so a forced timer becomes visible among the
        // calls. The timer is declared after the strategy and thus destroyed before it, so the
        // connection cannot outlive what it calls.
        QObject::connect(&timer, &ForceableTimer::timeout, [this] { strategy.tick(); });
    }

    void attach(SimulatorControls* controls)
    {
        // Takes effect only on a stopped machine; a test that attaches a second time calls clear()
        // first.
        machine.setStrategy(&strategy);
        machine.setControls(controls);
    }
    void trigger(int kind) { actions.action(kind)->trigger(); }
    // Visible and enabled, as the tool bar would show each action: "-" hidden,
    // "d" disabled, "e" enabled, in kind order.
    std::string shown() const
    {
        std::string result;
        for (int kind = 0; kind < SimulatorActions::KindCount; ++kind) {
            QAction* action = actions.action(kind);
            result += !action->isVisible() ? '-' : action->isEnabled() ? 'e' : 'd';
        }
        return result;
    }

    SimulatorActions actions;
    SimulatorStateMachine machine{&actions};
    RecordingStrategy strategy;
    ProjectSimulationControls projectControls;
    TimelineSimulationControls timelineControls;
    ForceableTimer timer;
};

TEST_F(SimulatorStateMachineTest, ActionsStartDisabledWithPauseHidden)
{
    EXPECT_EQ(shown(), "d-ddd");
    // Both can carry the same key because Play and Pause take turns: while one is visible the
    // other is hidden.
    EXPECT_EQ(actions.action(SimulatorActions::Play)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Space));
    EXPECT_EQ(actions.action(SimulatorActions::Pause)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Space));
    EXPECT_EQ(actions.action(SimulatorActions::Backward)->text(), QStringLiteral("Backward"));
    // The kinds run from 0 to 4; a number on either side gives null.
    EXPECT_EQ(actions.action(5), nullptr);
    EXPECT_EQ(actions.action(-1), nullptr);
}

TEST_F(SimulatorStateMachineTest, ControlsShowAndEnableTheActionsPerState)
{
    struct Row
    {
        const char* controls;
        const char* steps;
        const char* shown;
    };
    // Steps: p play, z pause, s stop, through the actions; Z the pause handler itself (a
    // hidden action cannot be triggered), as a scrub would pause.
    const Row rows[] = {
        {"project", "", "e--dd"},
        {"project", "p", "-e-ee"},
        {"project", "pz", "e--ee"},
        {"project", "pzs", "e--dd"},
        {"project", "Z", "e--ee"},
        {"timeline", "", "e-ddd"},
        {"timeline", "p", "-eeee"},
        {"timeline", "pz", "e-eee"},
        {"timeline", "pzps", "e-ddd"},
    };
    for (const Row& row : rows) {
        // The row before may have left the machine playing or paused, and then it would refuse the
        // strategy attached next.
        machine.clear();
        const bool project = std::string(row.controls) == "project";
        attach(project ? static_cast<SimulatorControls*>(&projectControls) : &timelineControls);
        for (const char* step = row.steps; *step; ++step) {
            // Here the machine is still stopped and Pause is hidden. The handler pauses it all the
            // same, which gives "e--ee", the same picture as after "pz".
            if (*step == 'Z')
                machine.onPause();
            else
                trigger(*step == 'p' ? SimulatorActions::Play : *step == 'z' ? SimulatorActions::Pause : SimulatorActions::Stop);
        }
        EXPECT_EQ(shown(), row.shown) << row.controls << " after '" << row.steps << "'";
    }
}

TEST_F(SimulatorStateMachineTest, ProjectControlsLeaveBackwardHiddenAndUnbound)
{
    attach(&timelineControls);
    trigger(SimulatorActions::Play);
    trigger(SimulatorActions::Backward);
    EXPECT_EQ(strategy.take(), (Calls{"start(false)", "jump(-10000)"}));
    machine.clear();
    // Drops the stop that clear() has just recorded.
    strategy.take();

    attach(&projectControls);
    EXPECT_FALSE(actions.action(SimulatorActions::Backward)->isVisible());
    trigger(SimulatorActions::Play);
    // Even enabled by hand, Backward has no effect under the project controls: the record below
    // holds the forward jump and no jump(-10000).
    actions.action(SimulatorActions::Backward)->setEnabled(true);
    trigger(SimulatorActions::Backward);
    trigger(SimulatorActions::Forward);
    EXPECT_EQ(strategy.take(), (Calls{"start(false)", "jump(10000)"}));
}

TEST_F(SimulatorStateMachineTest, TransportDrivesTheStrategy)
{
    attach(&timelineControls);
    machine.setTimer(&timer);
    struct Row
    {
        int kind;
        Calls calls;
        State state;
    };
    // A jump is followed by a tick in Playing and in Paused alike, since the timer is forced to
    // show the new position at once. Play after Pause gives "resume", not a second "start(false)".
    const Row rows[] = {
        {SimulatorActions::Play, {"start(false)"}, SimulatorStateMachine::Playing},
        {SimulatorActions::Forward, {"jump(10000)", "tick"}, SimulatorStateMachine::Playing},
        {SimulatorActions::Pause, {"pause"}, SimulatorStateMachine::Paused},
        {SimulatorActions::Backward, {"jump(-10000)", "tick"}, SimulatorStateMachine::Paused},
        {SimulatorActions::Play, {"resume"}, SimulatorStateMachine::Playing},
        {SimulatorActions::Stop, {"stop(true)"}, SimulatorStateMachine::Stopped},
    };
    for (const Row& row : rows) {
        trigger(row.kind);
        EXPECT_EQ(strategy.take(), row.calls) << "kind " << row.kind;
        EXPECT_EQ(machine.state(), row.state) << "kind " << row.kind;
        // The timer runs in Playing only; the forced tick of Backward while paused must not leave
        // it running.
        EXPECT_EQ(timer.isActive(), row.state == SimulatorStateMachine::Playing) << "kind " << row.kind;
    }
    // Play while playing does nothing more.
    trigger(SimulatorActions::Play);
    strategy.take();
    // Play is hidden while playing, so the handler is called directly.
    machine.onPlay();
    EXPECT_TRUE(strategy.take().empty());
}

TEST_F(SimulatorStateMachineTest, StopWhenStoppedStillReachesTheStrategy)
{
    attach(&projectControls);
    // Nothing has been started, yet the call is passed on, so the strategy gets its stop(true)
    // without a run before it.
    machine.stop(true);
    EXPECT_EQ(strategy.take(), (Calls{"stop(true)"}));
    EXPECT_TRUE(machine.isStopped());
}

TEST_F(SimulatorStateMachineTest, ScrubbingPausesAndReleasingResumes)
{
    TimeCursor cursor;
    TimeScrubber scrubber(cursor);
    attach(&timelineControls);
    machine.setScrubber(&scrubber);

    trigger(SimulatorActions::Play);
    strategy.take();
    cursor.setTime(3000ms, TimeCursor::PointerTime);
    // Pressing passes on the time first and the start of the scrub second, hence the seek before
    // the pause.
    EXPECT_EQ(strategy.take(), (Calls{"seek(3000)", "pause"}));
    EXPECT_EQ(machine.state(), SimulatorStateMachine::Paused);
    cursor.clearTime(TimeCursor::PointerTime);
    // No second seek: the pointer is let go where it was pressed, and that time has been passed on
    // already.
    EXPECT_EQ(strategy.take(), (Calls{"resume"}));
    EXPECT_EQ(machine.state(), SimulatorStateMachine::Playing);

    // Paused by the user: releasing the cursor resumes all the same.
    trigger(SimulatorActions::Pause);
    strategy.take();
    cursor.setTime(1000ms, TimeCursor::PointerTime);
    cursor.clearTime(TimeCursor::PointerTime);
    // No "pause" between the two, because the user had already paused the machine before the scrub
    // began.
    EXPECT_EQ(strategy.take(), (Calls{"seek(1000)", "resume"}));
    EXPECT_EQ(machine.state(), SimulatorStateMachine::Playing);

    // A finished while stopped (the simulation's own first position) changes nothing.
    trigger(SimulatorActions::Stop);
    strategy.take();
    cursor.setTime(500ms, TimeCursor::PlaybackTime);
    EXPECT_TRUE(strategy.take().empty());
    EXPECT_TRUE(machine.isStopped());

    // Detached, the scrubber no longer reaches the machine.
    machine.setScrubber(nullptr);
    // The scrubber itself still exists and follows the cursor; only its link to the machine is
    // gone.
    cursor.setTime(2000ms, TimeCursor::PointerTime);
    EXPECT_TRUE(strategy.take().empty());
}

TEST_F(SimulatorStateMachineTest, SavedStatesAreRestored)
{
    struct Row
    {
        const char* steps;
        Calls restoreCalls;
        State state;
    };
    // Each restore ends with the seek to the saved 4200 ms. Paused is reached by starting first
    // and pausing then, and "start(true)" tells the strategy that a state is being restored.
    const Row rows[] = {
        {"", {"seek(4200)"}, SimulatorStateMachine::Stopped},
        {"p", {"start(true)", "seek(4200)"}, SimulatorStateMachine::Playing},
        {"pz", {"start(true)", "pause", "seek(4200)"}, SimulatorStateMachine::Paused},
    };
    for (const Row& row : rows) {
        machine.clear();
        attach(&projectControls);
        for (const char* step = row.steps; *step; ++step)
            trigger(*step == 'p' ? SimulatorActions::Play : SimulatorActions::Pause);
        strategy.at = 4200ms;
        const SimulatorStateMachine::SavedState saved = machine.saveState();
        EXPECT_EQ(saved.position, 4200ms);
        // restoreState() is refused on a running machine, so it is stopped first. The take() after
        // it drops this stop, leaving only the calls of the restore.
        machine.stop(false);
        strategy.take();
        machine.restoreState(saved);
        EXPECT_EQ(strategy.take(), row.restoreCalls) << "after '" << row.steps << "'";
        EXPECT_EQ(machine.state(), row.state) << "after '" << row.steps << "'";
    }
}

TEST_F(SimulatorStateMachineTest, ClearStopsDetachesAndDisablesEverything)
{
    attach(&timelineControls);
    machine.setTimer(&timer);
    trigger(SimulatorActions::Play);
    strategy.take();
    machine.clear();
    // Clearing passes false, where the Stop action passes true.
    EXPECT_EQ(strategy.take(), (Calls{"stop(false)"}));
    EXPECT_TRUE(machine.isStopped());
    EXPECT_EQ(machine.strategy(), nullptr);
    EXPECT_FALSE(timer.isActive());
    // The stop brings Play back in place of Pause, from "-eeee" to "e-ddd", and detaching then
    // disables Play as well.
    EXPECT_EQ(shown(), "d-ddd") << "visibility kept, all disabled";
    // Inert without a strategy.
    for (int kind = 0; kind < SimulatorActions::KindCount; ++kind)
        trigger(kind);
    // A disabled action ignores trigger(), so the loop above does not reach the handlers; they are
    // called directly as well.
    machine.onPlay();
    machine.onForward();
    EXPECT_TRUE(strategy.take().empty());
    EXPECT_TRUE(machine.isStopped());
}

TEST_F(SimulatorStateMachineTest, AttachingATimerWhilePlayingTicksAtOnce)
{
    attach(&timelineControls);
    trigger(SimulatorActions::Play);
    strategy.take();
    // The first tick comes with the attaching, not after a full interval.
    machine.setTimer(&timer);
    EXPECT_EQ(strategy.take(), (Calls{"tick"}));
    EXPECT_TRUE(timer.isActive());
    // Detaching has to stop the timer too, or it would go on ticking with no machine left to stop
    // it.
    machine.setTimer(nullptr);
    EXPECT_FALSE(timer.isActive());
}

TEST_F(SimulatorStateMachineTest, ExchangesWhileRunningAreRefused)
{
    attach(&projectControls);
    trigger(SimulatorActions::Play);
    RecordingStrategy other;
    machine.setStrategy(&other);
    // The refusal is silent: the machine keeps the strategy it is running.
    EXPECT_EQ(machine.strategy(), &strategy);
    machine.restoreState({SimulatorStateMachine::Paused, 10ms});
    EXPECT_EQ(machine.state(), SimulatorStateMachine::Playing);
    // The refused restore leaves no trace either, neither a pause nor a seek to 10 ms.
    EXPECT_EQ(strategy.take(), (Calls{"start(false)"}));
}

} // namespace
} // namespace simulator_state_machine_test
