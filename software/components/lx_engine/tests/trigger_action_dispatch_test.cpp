/*
 * Hands triggers with prepared action lists to the trigger manager and checks which handlers ran,
 * in what order, and what was logged. Handlers are set per action kind, and the recording ones
 * append to one shared list. An action that fails, has no handler, does not exist or is blocked at
 * start-up must not keep later actions from running. Records and log lines pile up over several
 * runs, so tests clear them or compare counts in between.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "os/log_message.h"
#include "trigger_test_support.h"

namespace trigger_action_dispatch_test {

using trigger_test::ActionRecord;
using trigger_test::TriggerProject;

struct DispatchFixture : ::testing::Test
{
    // Runs the actions of a new trigger against a Startup event.
    void run(const std::vector<Archive::ObjectId>& actions, bool startup)
    {
        const auto id = project.addTrigger(9, TRIGGER_STARTUP, {}, actions);
        TriggerEvent event;
        event.initialise();
        event.type = TRIGGER_STARTUP;
        event.time = 1234;
        // Calls the dispatch directly, with no event queue or tick in between, so the start-up
        // flag is exactly what the test passes in.
        manager.runAction(*Archive::get<Trigger>(id), event, startup);
    }

    // Makes an action that names an output device of the given kind, number 1, for the kinds whose
    // output depends on a device.
    Archive::ObjectId outputAction(int32_t kind, uint8_t deviceKind)
    {
        auto* action = new TriggerAction;
        action->setKind(kind);
        action->data.device = RDKey(deviceKind, 1);
        return project.addObject(action);
    }

    TriggerProject project;
    TriggerManager manager;
    // The recording handlers kept by the manager write into this list, so it must stay in place
    // while they are set.
    std::vector<ActionRecord> records;
    script_test::LogCapture log;
};

TEST_F(DispatchFixture, HandlersRunInListOrderAndFailuresEndOnlyTheirAction)
{
    for (int32_t kind : std::initializer_list<int32_t>{ACTION_START_TIMELINE, ACTION_ENQUEUE_TRIGGER, ACTION_MASTER_INTENSITY, ACTION_SET_RGB,
                         ACTION_CLEAR_RGB, ACTION_SET_TEXT_SLOT, ACTION_IO_MODULE, ACTION_LOG_MESSAGE, 35})
        manager.setActionHandler(kind, trigger_test::recorder(records));
    // Replaces recording with a throw, to show that the exception is caught per action and turned
    // into a log line.
    manager.setActionHandler(ACTION_RELEASE_TIMELINE,
                             [](TriggerManager&, const Trigger&, const TriggerEvent&, const TriggerActionData&) {
                                 throw std::runtime_error("element doesn't exist");
                             });
    // Seven entries give four records: the second throws, the fourth has a kind that is not
    // dispatched and 9999 names no object. The rest run in list order.
    run({project.addAction(ACTION_LOG_MESSAGE, 1), project.addAction(ACTION_RELEASE_TIMELINE, 2),
         project.addAction(ACTION_START_TIMELINE, 3), project.addAction(ACTION_NUM_TYPES, 4), 9999,
         project.addAction(ACTION_IO_MODULE, 5), project.addAction(35, 6)},
        false);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].parameter, 1);
    EXPECT_EQ(records[1].actionKind, ACTION_START_TIMELINE);
    EXPECT_EQ(records[2].actionKind, ACTION_IO_MODULE);
    EXPECT_EQ(records[3].actionKind, 35);
    EXPECT_EQ(records[1].triggerNumber, 9);
    EXPECT_EQ(records[1].time, 1234);
    // The number in the text is the position in the list counted from 0, so the second action is
    // reported as 1.
    EXPECT_TRUE(trigger_test::logged(log, 2, "ACTION 1 failed: element doesn't exist"));

    // Without handlers (and for type 58) nothing runs and nothing is logged.
    records.clear();
    // Setting an empty handler removes the one set earlier, as the check further down confirms.
    manager.setActionHandler(35, {});
    // The log still holds the failure from the first run, so the count before and after is
    // compared instead of expecting an empty log.
    const size_t lines = log.lines.size();
    run({project.addAction(35), project.addAction(ACTION_NUM_TYPES), project.addAction(ACTION_SERIAL_OUTPUT)}, false);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(log.lines.size(), lines);
    EXPECT_FALSE(manager.hasActionHandler(35));
    EXPECT_TRUE(manager.hasActionHandler(ACTION_LOG_MESSAGE));
}

TEST_F(DispatchFixture, PauseAndResumeAllAreTheDispatchsOwn)
{
    // Setting a handler for this kind has no effect: the manager reports none, and the dispatch
    // does the pause itself and logs it.
    manager.setActionHandler(ACTION_PAUSE_ALL, trigger_test::recorder(records));
    EXPECT_FALSE(manager.hasActionHandler(ACTION_PAUSE_ALL));
    run({project.addAction(ACTION_PAUSE_ALL), project.addAction(ACTION_RESUME_ALL)}, false);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(trigger_test::logged(log, 2, "ACTION Pause All"));
    EXPECT_TRUE(trigger_test::logged(log, 2, "ACTION Resume All"));
}

TEST_F(DispatchFixture, StartupGate)
{
    // Three of these kinds are blocked at start-up and one is not. Most of the blocked kinds below
    // have no handler, yet their message is still expected, so the block is decided before a
    // handler is looked up.
    for (int32_t kind : {ACTION_RUN_SCRIPT, ACTION_DALI_SET_LEVEL, ACTION_DALI2_SET_FEEDBACK, ACTION_START_TIMELINE})
        manager.setActionHandler(kind, trigger_test::recorder(records));

    const std::vector<Archive::ObjectId> actions = {
        project.addAction(ACTION_RUN_SCRIPT),       outputAction(ACTION_SERIAL_OUTPUT, 100),
        outputAction(ACTION_MIDI_OUTPUT, 7),         project.addAction(ACTION_HARDWARE_RESET),
        project.addAction(ACTION_ETHERNET_OUTPUT),   project.addAction(ACTION_DIGITAL_OUTPUT),
        project.addAction(ACTION_DALI_SET_LEVEL),    project.addAction(ACTION_DALI_STOP_EMERGENCY_TEST),
        project.addAction(ACTION_DALI2_SET_FEEDBACK), project.addAction(ACTION_TOGGLE_AUDIO),
        project.addAction(ACTION_START_TIMELINE)};
    run(actions, true);
    ASSERT_EQ(records.size(), 1u) << "only the ungated action ran";
    EXPECT_EQ(records[0].actionKind, ACTION_START_TIMELINE);
    const char* texts[] = {
        "ACTION Run Script: Script execution is blocked when running time triggers at startup",
        "ACTION Serial Output: Output is blocked when running time triggers at startup",
        "ACTION KUV MIDI Output: Output is blocked when running time triggers at startup",
        "ACTION Hardware Reset: Hardware Reset is blocked when running time triggers at startup",
        "ACTION Ethernet Output: Output is blocked when running time triggers at startup",
        "ACTION Digital Output: Output is blocked when running time triggers at startup",
        "ACTION DALI Set Level: Output is blocked when running time triggers at startup",
        "ACTION DALI Stop Emergency Test: Output is blocked when running time triggers at startup",
        "ACTION DALI Dali2 Set Feedback: Output is blocked when running time triggers at startup",
        "ACTION Toggle Audio: Output is blocked when running time triggers at startup",
    };
    for (const char* text : texts)
        EXPECT_TRUE(trigger_test::logged(log, 5, text)) << text;

    // Outside start-up the gated types run their handlers and the rest write nothing.
    records.clear();
    log.lines.clear();
    // Of the eleven actions four have handlers and run now. The other seven pass silently, since a
    // missing handler is not logged.
    run(actions, false);
    EXPECT_EQ(records.size(), 4u);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(DispatchFixture, StartupFlagReachesPropagatedEventsOnly)
{
    manager.setActionHandler(ACTION_RUN_SCRIPT, trigger_test::recorder(records));
    const auto trigger = project.addTrigger(1, TRIGGER_STARTUP, {}, {project.addAction(ACTION_RUN_SCRIPT)}, 1.0);
    // The trigger is listed in the project before the manager loads, as loading has to find it
    // there.
    project.listTriggers();
    manager.loadTriggers();
    manager.raiseStartup();
    // The start-up event goes through the queue, so the true given to tick() reaches its action
    // and the script is blocked.
    manager.tick(true);
    EXPECT_TRUE(records.empty());
    // The same tick(true) follows, but the last argument makes this a direct event, which does not
    // take on the start-up flag.
    manager.raiseScriptEvent(int32_t(trigger), false, true);
    manager.tick(true);
    EXPECT_EQ(records.size(), 1u) << "a direct event runs its actions as outside start-up";
}

TEST(ActionLogText, PercentSignsDoubled)
{
    // Each percent sign is doubled and the UTF-8 bytes of the accented letters stay as they are,
    // so the text can later stand in a format string.
    EXPECT_EQ(actionLogText(QString::fromUtf8("50% \xC3\xA9t\xC3\xA9 %d")), QByteArray("50%% \xC3\xA9t\xC3\xA9 %%d"));
    script_test::LogCapture log;
    logMessage(5, 2, "ACTION Start Timeline %s", actionLogText("100%s").constData());
    ASSERT_EQ(log.lines.size(), 1u);
    // The doubled sign stays doubled in the log, because the text was passed as an argument and
    // not as the format.
    EXPECT_EQ(log.lines[0].text, "ACTION Start Timeline 100%%s\n");
}

} // namespace trigger_action_dispatch_test
