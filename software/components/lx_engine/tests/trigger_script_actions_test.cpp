/*
 * Runs actions through the handlers that installScriptActions registers and checks what they leave
 * behind. The helper run stores a trigger with the given actions, hands it to runAction with the
 * fixture's event and returns the log lines written meanwhile. Values come from the action itself
 * or from event.variables by index, so a test fills the variables before running;
 * NO_TRIGGER_VARIABLE selects the stored value. Remote-site actions are observed through an event
 * filter on the application, IO-module actions through a bridge. One test goes through the
 * manager's queue, to show that a script's request fires as an event of its own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include <QtCore/QCoreApplication>

#include "io/remote_site_events.h"
#include "io/trigger_io_bridge.h"
#include "io/trigger_script_actions.h"
#include "lua_controller_test_support.h"
#include "playback/global_value_mutex.h"
#include "playback/text_slots.h"

namespace trigger_script_actions_test {

using ScriptApi::Variant;

// Takes the remote-site events that reach the application object.
class RemoteSiteRecorder : public QObject
{
public:
    // The filter sits on the application object, so that object has to exist before a fixture is
    // built.
    RemoteSiteRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~RemoteSiteRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Returning true ends delivery, so the application object itself never receives the three
    // remote-site events. Other events pass on. The fields are copied out because Qt deletes a
    // posted event after delivering it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == SendTavloAlertEvent::eventType()) {
            const auto* alert = static_cast<SendTavloAlertEvent*>(event);
            alerts.push_back({alert->notificationKind, alert->madeAt, alert->message});
            return true;
        }
        if (event->type() == RunCloudTaskEvent::eventType()) {
            tasks.push_back(static_cast<RunCloudTaskEvent*>(event)->taskId);
            return true;
        }
        if (event->type() == RerunCloudLastEvent::eventType()) {
            ++reruns;
            return true;
        }
        return false;
    }

    struct Alert
    {
        uint8_t kind;
        int64_t madeAt;
        QString message;
    };
    std::vector<Alert> alerts;
    std::vector<QUuid> tasks;
    int reruns = 0;
};

struct ActionFixture : lua_controller_test_support::ControllerFixture
{
    ActionFixture()
    {
        // The handlers go into the fixture's own manager, which leaves the process-wide one
        // untouched.
        installScriptActions(manager);
        event.type = TRIGGER_STARTUP;
        // A recognisable time, checked again where the bridge receives the event.
        event.time = 500;
    }

    // What bytes and text hold depends on the kind: a text slot action keeps its slot name in the
    // bytes and the value in the text, a log message has its message in the bytes, and a
    // remote-site task has the task id in the bytes and its label in the text.
    Archive::ObjectId action(int32_t kind, std::vector<int32_t> parameters, const QByteArray& bytes = {},
                             const QString& text = {})
    {
        auto* made = new TriggerAction;
        made->setKind(kind);
        for (size_t i = 0; i < parameters.size(); ++i)
            made->data.parameters[i] = parameters[i];
        made->data.message.bytes.assign(bytes.begin(), bytes.end());
        made->data.text = text;
        return project.addObject(made);
    }

    // Runs the actions as trigger 9 against the event; the lines written, newline cut.
    std::vector<std::string> run(std::vector<Archive::ObjectId> actions, bool startup = false)
    {
        // Each call adds another trigger with number 9. It is fetched by object id, so the
        // repeated number does no harm.
        const auto trigger = project.addTrigger(9, TRIGGER_STARTUP, {}, actions);
        // Cleared after the trigger is stored, so only lines written by the actions are returned.
        log.lines.clear();
        manager.runAction(*Archive::get<Trigger>(trigger), event, startup);
        // The remote-site events are posted, not sent. Without this call they would still be
        // waiting when run returns, and the recorder would have seen nothing.
        QCoreApplication::sendPostedEvents();
        std::vector<std::string> texts;
        // For a line made of newlines only, the search gives npos; npos + 1 wraps to 0, so an
        // empty text results.
        for (const auto& line : log.lines)
            texts.push_back(line.text.substr(0, line.text.find_last_not_of('\n') + 1));
        return texts;
    }

    using Lines = std::vector<std::string>;
    static constexpr int32_t NONE = NO_TRIGGER_VARIABLE;

    TriggerManager manager;
    RemoteSiteRecorder remote;
};

TEST_F(ActionFixture, RunScriptRunsTheScriptOrTheQuickScript)
{
    const auto script = addScript(1, "return true", "Door % open");
    // The error is raised only if the script is served trigger number 9, so finding its text in
    // the log also proves the number.
    const auto quick = addRunScriptAction(9, "return get_trigger_number() == 9 and error('quick ran')");
    const auto empty = action(ACTION_RUN_SCRIPT, {-1});
    const auto byReference = action(ACTION_RUN_SCRIPT, {int32_t(script)});
    // Compiled once all scripts and quick scripts are in the project.
    controller().compileScripts();

    // No reference and no text: nothing at all.
    EXPECT_EQ(run({empty}), Lines{});

    const Lines quickLines = run({quick});
    ASSERT_EQ(quickLines.size(), 2u);
    EXPECT_EQ(quickLines[0], "ACTION Run Script: Running quick script");
    EXPECT_NE(quickLines[1].find("quick ran"), std::string::npos) << quickLines[1];

    const Lines lines = run({byReference});
    ASSERT_EQ(lines.size(), 2u);
    // A percent sign in a name is doubled in the log line, so that the log's formatting does not
    // take it for a placeholder.
    EXPECT_EQ(lines[0], "ACTION Run Script: Running script Door %% open");
    // Only the beginning is compared, because the execution time that follows varies.
    EXPECT_EQ(lines[1].rfind("ACTION Run Script: Door %% open executed successfully in ", 0), 0u);
    EXPECT_EQ(log.lines[0].level, trigger_test::triggerLevel(3));

    // Blocked while the time triggers replay at start-up; the next action still runs.
    const auto after = action(ACTION_SET_TIMECODE, {100, 1, 500});
    EXPECT_EQ(run({byReference, after}, true),
              (Lines{"ACTION Run Script: Script execution is blocked when running time triggers at startup",
                     "ACTION Set Timecode set bus 1 to 00:00:00.13 (EBU25)"}));
}

TEST_F(ActionFixture, SetTimecodeOnlyReports)
{
    // One action and the line it should write; a null line stands for an action that writes
    // nothing.
    struct Row
    {
        int32_t bus, format, milliseconds;
        const char* line;  // null: nothing
    };
    // Buses are stored from 100: 100 is bus 1 and 111 is bus 12, while 112 lies outside and is
    // ignored. A started frame counts as a whole one: 500 ms at 25 frames is 12.5, shown as 13;
    // 999 ms at 24 is 23.98, which becomes 24 and carries into the next second; 1001 ms at 30 is
    // 30.03, so 31 frames or 00:00:01.01.
    const Row rows[] = {
        {100, 1, 500, "ACTION Set Timecode set bus 1 to 00:00:00.13 (EBU25)"},
        {100, 0, 999, "ACTION Set Timecode set bus 1 to 00:00:01.00 (Film24)"},
        {111, 3, 3723000, "ACTION Set Timecode set bus 12 to 01:02:03.00 (SMPTE30)"},
        {101, 2, 1001, "ACTION Set Timecode set bus 2 to 00:00:01.01 (NTSC30)"},
        {101, 4, 0, "ACTION Set Timecode set bus 2 to 00:00:00.00 (Unknown)"},
        {112, 1, 500, nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(run({action(ACTION_SET_TIMECODE, {row.bus, row.format, row.milliseconds})}),
                  row.line ? Lines{row.line} : Lines{})
            << row.bus << " " << row.milliseconds;
}

TEST_F(ActionFixture, SetVolumeFromTheActionOrACapturedFraction)
{
    // Reals are fixed-point numbers with 0x10000 as 1.0: 0xC000 is 0.75, so volume 75, and -0x8000
    // is -0.5, which is held at 0. The integer counts as a fraction of its range, 300 of 600
    // giving 50.
    event.variables = {Variant::real(0xC000), Variant::real(3 * 0x10000), Variant::string("loud"), Variant::real(-0x8000),
                       Variant::integer(300, 600)};
    struct Row
    {
        int32_t volume, variable;
        const char* line;
    };
    // A variable index takes precedence over the stored volume, which is 0 in those rows. Results
    // are limited to 0 to 100, as with the stored 250. Index 5 lies just past the five captured
    // variables and gives a message instead of a volume.
    const Row rows[] = {
        {80, NONE, "ACTION Set Volume: 80"},
        {0, 0, "ACTION Set Volume: 75"},
        // A captured 3.0 is full volume, never 300 cut to 44.
        {0, 1, "ACTION Set Volume: 100"},
        {250, NONE, "ACTION Set Volume: 100"},
        {0, 3, "ACTION Set Volume: 0"},
        {0, 4, "ACTION Set Volume: 50"},
        {0, 2, "ACTION Set Volume: Variable type unsuitable for volume (Can't convert string to fraction)"},
        {0, 5, "ACTION Set Volume: Couldn't set volume - insufficient captured variables"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(run({action(ACTION_SET_VOLUME, {row.volume, row.variable})}), Lines{row.line}) << row.line;
}

TEST_F(ActionFixture, SetTextSlotNamesAndValues)
{
    {
        // The slots are shared, so they are changed under the global mutex. The block ends before
        // any action runs, so the lock is not held while the actions use the slots.
        std::lock_guard lock(globalValueMutex());
        textSlots()[QStringLiteral("greeting")].text = QStringLiteral("old");
    }
    auto slotText = [] {
        QString text;
        textSlotValue(QStringLiteral("greeting"), text);
        return text;
    };
    // By index: a usable slot name, a value, a read-only name, an empty name and a value that has
    // no text form.
    event.variables = {Variant::string("greeting"), Variant::integer(42), Variant::string("time"), Variant::string(""),
                       Variant::unknown()};

    // With both indices unset, name and value come from the action. The percent sign is doubled in
    // the log line only; the slot receives the text unchanged.
    EXPECT_EQ(run({action(ACTION_SET_TEXT_SLOT, {NONE, NONE}, "greeting", "Hello 100%")}),
              Lines{"ACTION Set Text Slot: greeting set to Hello 100%%"});
    EXPECT_EQ(slotText(), "Hello 100%");

    // The first index names the slot, the second the value; the integer 42 is stored as text.
    EXPECT_EQ(run({action(ACTION_SET_TEXT_SLOT, {0, 1})}), Lines{"ACTION Set Text Slot: greeting set to 42"});
    EXPECT_EQ(slotText(), "42");

    // A captured "time" is read-only; the same name stored in the action goes to the engine.
    EXPECT_EQ(run({action(ACTION_SET_TEXT_SLOT, {2, NONE}, {}, "x")}),
              Lines{"ACTION Set Text Slot: Captured variable (2) corresponds to a read-only text slot name"});
    EXPECT_EQ(run({action(ACTION_SET_TEXT_SLOT, {NONE, NONE}, "time", "x")}), Lines{"ACTION Set Text Slot: time set to x"});

    EXPECT_EQ(run({action(ACTION_SET_TEXT_SLOT, {3, NONE})}),
              Lines{"ACTION Set Text Slot: Captured variable (3) does not correspond to a text slot name"});
    // An index past the captured variables is reported first, and the name that stays empty
    // because of it is then refused as well: two lines for one mistake.
    EXPECT_EQ(run({action(ACTION_SET_TEXT_SLOT, {7, NONE})}),
              (Lines{"ACTION Set Text Slot: Insufficient captured variables to set text slot name",
                     "ACTION Set Text Slot: Captured variable (7) does not correspond to a text slot name"}));
    // A value that cannot be read empties the slot.
    EXPECT_EQ(run({action(ACTION_SET_TEXT_SLOT, {0, 4})}),
              (Lines{"ACTION Set Text Slot: Variable type unsuitable for setting text slot (Can't convert unknown type to string)",
                     "ACTION Set Text Slot: greeting set to "}));
    EXPECT_EQ(slotText(), "");
}

TEST_F(ActionFixture, LogMessageShowsTheTextAsComposed)
{
    event.variables = {Variant::integer(7), Variant::string("x%sy")};
    // The dash at offset 14 is the place of the insertion. The captured 7 replaces it, so no dash
    // is left in the result.
    const QByteArray bytes = "Level 100% on -";
    auto* withInsertion = new TriggerAction;
    withInsertion->setKind(ACTION_LOG_MESSAGE);
    withInsertion->data.message.bytes.assign(bytes.begin(), bytes.end());
    TriggerWildcard insertion;
    insertion.fieldA = 3;       // text
    insertion.fieldB = 14;      // after "Level 100% on "
    insertion.fieldC = 0xFFFF;  // unlimited
    insertion.fieldE = 0;
    withInsertion->data.message.wildcards.push_back(insertion);
    // No variable replaces the message as a whole, and the level is 1. The 7 arrives through the
    // insertion alone.
    withInsertion->data.parameters = {NONE, 1};
    const auto templated = project.addObject(withInsertion);

    EXPECT_EQ(run({templated}), Lines{"Level 100% on 7"});
    EXPECT_EQ(log.lines[0].level, trigger_test::triggerLevel(1));
    // Variable 1 becomes the whole message. The log has to show its %s as it is: used as a format
    // string, it would ask for an argument that was never passed.
    EXPECT_EQ(run({action(ACTION_LOG_MESSAGE, {1, 4})}), Lines{"x%sy"});
    EXPECT_EQ(log.lines[0].level, trigger_test::triggerLevel(4));
    // The text is then empty, which the log does not show.
    EXPECT_EQ(run({action(ACTION_LOG_MESSAGE, {5, 2})}),
              Lines{"ACTION Log Message: Insufficient captured variables to set log message"});
    // A stored level beyond Debug is written at Debug, never in another category.
    run({action(ACTION_LOG_MESSAGE, {NONE, 9}, "deep")});
    EXPECT_EQ(log.lines.back().level, trigger_test::triggerLevel(5));
}

TEST_F(ActionFixture, RemoteSiteActionsPostTheirEvents)
{
    // One captured variable, present but empty, so using it differs from an index that is out of
    // range.
    event.variables = {Variant::string("")};
    // Taken before the action runs, so the alert cannot be older than this.
    const auto before = std::chrono::system_clock::now();
    EXPECT_EQ(run({action(ACTION_REMOTE_SITE_NOTIFICATION, {3, NONE}, "Door 5% open")}),
              Lines{"ACTION Remote Site Notification: Door 5%% open"});
    ASSERT_EQ(remote.alerts.size(), 1u);
    EXPECT_EQ(remote.alerts[0].kind, 3);
    EXPECT_EQ(remote.alerts[0].message, "Door 5% open");
    // Converted to the unit of madeAt. The cast drops the fraction, so an alert made within the
    // same tick still passes the lower bound.
    const int64_t beforeTicks = std::chrono::time_point_cast<DateTime::Ticks>(before).time_since_epoch().count();
    EXPECT_GE(remote.alerts[0].madeAt, beforeTicks);
    EXPECT_LT(remote.alerts[0].madeAt, beforeTicks + 600'000'000LL);

    // Text fields that resolve to nothing post nothing.
    EXPECT_EQ(run({action(ACTION_REMOTE_SITE_NOTIFICATION, {3, 0}, "ignored")}),
              Lines{"ACTION Remote Site Notification: Message resolved to an empty string"});
    EXPECT_EQ(run({action(ACTION_REMOTE_SITE_NOTIFICATION, {3, NONE})}),
              Lines{"ACTION Remote Site Notification: Message resolved to an empty string"});
    EXPECT_EQ(remote.alerts.size(), 1u);

    // The action stores the id as its 16 raw bytes, which toRfc4122 produces, and the log shows
    // the label, not the id.
    const QUuid task = QUuid::createUuid();
    EXPECT_EQ(run({action(ACTION_RUN_REMOTE_SITE_TASK, {}, task.toRfc4122(), "Nightly 100%")}),
              Lines{"ACTION Run Remote Site Task: Nightly 100%%"});
    // Five bytes do not make an id. The event is posted all the same, with a null QUuid, as the
    // second entry shows.
    run({action(ACTION_RUN_REMOTE_SITE_TASK, {}, "short", "Broken")});
    EXPECT_EQ(remote.tasks, (std::vector<QUuid>{task, QUuid()}));

    EXPECT_EQ(run({action(ACTION_RERUN_REMOTE_SITE_EVENT, {})}), Lines{"ACTION Rerun last event from Remote Site"});
    EXPECT_EQ(remote.reruns, 1);
}

// Records IO-module actions and the event the script runner served while it took them.
class ActionBridge : public TriggerIoBridge
{
public:
    void broadcast(const std::vector<ScriptApi::Variant>&) override {}
    bool matchTrigger(int32_t, int32_t, const IoMTriggerData&, std::vector<ScriptApi::Variant>&) override { return false; }
    void clearMatchData(int32_t, int32_t, uint16_t) override {}
    bool triggersMatchAnyInstance(const IoModule&) const override { return false; }
    int64_t engineTime() const override { return 0; }
    // servedEvent is read during the call, because the script runner names an event only while an
    // action is being handled. Keeping the pointer lets the test check that it is the very event
    // passed in, not a copy.
    void runAction(const TriggerActionData& action, const TriggerEvent& event) override
    {
        kinds.push_back(action.kind);
        times.push_back(event.time);
        served.push_back(LuaController::instance().servedEvent());
    }
    std::vector<int32_t> kinds;
    std::vector<int64_t> times;
    std::vector<const TriggerEvent*> served;
};

TEST_F(ActionFixture, IoModuleActionsGoToTheBridgeEvenAtStartup)
{
    const auto ioAction = action(ACTION_IO_MODULE, {});
    // Without the runtime: nothing, silently.
    EXPECT_EQ(run({ioAction}), Lines{});

    ActionBridge bridge;
    setTriggerIoBridge(&bridge);
    // Start-up replay blocks scripts but not this kind, so the bridge is still called with the
    // flag set.
    EXPECT_EQ(run({ioAction}, true), Lines{});
    setTriggerIoBridge(nullptr);
    EXPECT_EQ(bridge.kinds, std::vector<int32_t>{ACTION_IO_MODULE});
    EXPECT_EQ(bridge.times, std::vector<int64_t>{500});
    EXPECT_EQ(bridge.served, std::vector<const TriggerEvent*>{&event});
    // Once the action is done no event is served any more, so a later script cannot reach one that
    // has ended.
    EXPECT_EQ(controller().servedEvent(), nullptr);
}

TEST_F(ActionFixture, ScriptsQueueTriggersAndNeverRunThemThemselves)
{
    // Trigger 9 fires at start-up; its script queues trigger 10, whose condition script
    // checks the number it is served with and whose action logs.
    // (The helpers' own owner triggers take other numbers.)
    const auto runScript = addRunScriptAction(109, "enqueue_trigger(10, 'from nine') return true");
    const auto check = addScriptCondition(110, "return get_trigger_number() == 10");
    // Logs variable 0 at level 2, which makes the text given by the first script visible.
    const auto logIt = action(ACTION_LOG_MESSAGE, {0, 2});
    const auto first = project.addTrigger(9, TRIGGER_STARTUP, {}, {runScript}, 1.0);
    // It has no list position and waits for a timeline start that never comes, so the script's
    // request is the only way to reach it.
    const auto second = project.addTrigger(10, TRIGGER_TIMELINE_START, {-1}, {logIt});
    changeObject<Trigger>(second, [&](Trigger& t) { t.conditionIds = {uint32_t(check)}; });
    (void)first;
    project.listTriggers();
    manager.loadTriggers();
    // enqueue_trigger finds the manager through this process-wide pointer; it is cleared after the
    // tick because the manager belongs to the fixture.
    ScriptApi::setScriptTriggerQueue(&manager);
    controller().compileScripts();

    manager.raiseStartup();
    log.lines.clear();
    // One tick is enough for both triggers: it may fire twenty events beyond the one queued at its
    // start, so the event added by the script still runs in it.
    manager.tick(false);
    ScriptApi::setScriptTriggerQueue(nullptr);
    EXPECT_TRUE(logged(2, "from nine"));
    // The condition script passes only when served number 10. Were trigger 10 run inside trigger
    // 9's script and still served as 9, it would be rejected here.
    EXPECT_FALSE(logged(2, "Trigger 10 rejected"));
    EXPECT_EQ(manager.queuedCount(), 0u);
}

// Nothing is installed by this test: the process-wide manager must already have a handler for each
// kind. The kind is printed on failure to tell which one is absent.
TEST(ScriptActionInstallTest, TheProcessWideManagerHasTheHandlers)
{
    for (int32_t kind : {ACTION_RUN_SCRIPT, ACTION_SET_TEXT_SLOT, ACTION_SET_TIMECODE, ACTION_IO_MODULE, ACTION_SET_VOLUME,
                         ACTION_LOG_MESSAGE, ACTION_REMOTE_SITE_NOTIFICATION, ACTION_RUN_REMOTE_SITE_TASK,
                         ACTION_RERUN_REMOTE_SITE_EVENT})
        EXPECT_TRUE(TriggerManager::instance().hasActionHandler(kind)) << kind;
}

} // namespace trigger_script_actions_test
