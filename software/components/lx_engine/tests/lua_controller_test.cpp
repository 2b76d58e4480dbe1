/*
 * Runs small Lua scripts through the process-wide LuaController and checks their true-or-false
 * answers, their log lines and what outlives a run. The script tests add objects to the fixture's
 * project, call compileScripts() and only then run them by object id, because a run finds just
 * what the last activation compiled. The fixture passes its own event to the runs and searches its
 * captured log by the beginning of a line. Pointers that a test publishes globally, such as a
 * served event or a trigger queue, have to be withdrawn before the local object behind them dies.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "io/lua_controller.h"
#include "io/trigger_event.h"
#include "script/script_api/script_trigger_queue.h"
#include "triggers/trigger_condition.h"
#include "triggers/trigger_script.h"
#include "lua_controller_test_support.h"

namespace lua_controller_test {

using lua_controller_test_support::ControllerFixture;

// Lua's own truth rule applies: nil and false are false and every other value is true, so 0, ''
// and {} answer true. A script that returns nothing counts like one that returns nil.
TEST_F(ControllerFixture, TheTruthOfTheFirstResultIsTheAnswer)
{
    struct Row
    {
        const char* source;
        bool result;
    };
    const Row rows[] = {
        {"", false},
        {"return", false},
        {"return nil", false},
        {"return false", false},
        {"return 0", true},
        {"return ''", true},
        {"return {}", true},
        {"return false, true", false},
        {"return true, false", true},
    };
    // Row i becomes trigger script i + 1, as the size is read before the id is appended.
    std::vector<Archive::ObjectId> ids;
    for (const Row& row : rows)
        ids.push_back(addScript(int32_t(ids.size()) + 1, row.source));
    controller().compileScripts();
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(run(LuaController::TRIGGER_SCRIPT, ids[i]), rows[i].result) << rows[i].source;
    // Script 5 is the "return 0" row. It was added without a name, so the log calls it by its
    // number. logged() compares only the start of a line, so the varying rest after "in " does not
    // matter.
    EXPECT_TRUE(logged(3, "ACTION Run Script: Trigger Script 5 executed successfully in "));
}

TEST_F(ControllerFixture, FailuresAreLoggedAndAnswerFalse)
{
    const auto failing = addScript(1, "error('broken on purpose')");
    // A script with a name of its own is logged under that name instead of "Trigger Script 2".
    const auto named = addScript(2, "return true", "50% brighter");
    const auto badSyntax = addScript(3, "return +");
    const auto condition = addScriptCondition(7, "if then");
    controller().compileScripts();

    EXPECT_FALSE(run(LuaController::TRIGGER_SCRIPT, failing));
    // A run-time error keeps Lua's [string "..."] form of the chunk name, unlike the compile
    // errors below. Severity 2 in the default category 5 is looked up as level 5 * 8 + 2 + 130 =
    // 172.
    EXPECT_TRUE(logged(2, "ACTION Run Script: Failed to run script [string \"Trigger Script 1\"]:1: broken on purpose"));

    // A "%" of a name shows doubled.
    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, named));
    EXPECT_TRUE(logged(3, "ACTION Run Script: 50%% brighter executed successfully"));

    // Compile failures are logged once, at activation, with the chunk named in brackets.
    EXPECT_TRUE(logged(2, "SCRIPT: Failed to compile script 3 [Syntax Error: [Trigger Script 3]:1: unexpected symbol", 6));
    // Category 6 holds the compile messages, so the level sought is 6 * 8 + 2 + 130 = 180. The 7
    // is the number of the trigger that holds the condition, not an id of the condition.
    EXPECT_TRUE(logged(2, "SCRIPT: Failed to compile condition Quick Script for trigger 7 [Syntax Error: [Quick Script]:1: ", 6));
    // A failed compilation still leaves an entry, with the error text and no code. That is how a
    // run can tell "contains no code" from "does not exist".
    const auto compiled = controller().compiledScript(LuaController::CONDITION_QUICK_SCRIPT, int32_t(condition));
    ASSERT_TRUE(compiled);
    EXPECT_FALSE(compiled->hasCode());
    EXPECT_TRUE(compiled->error.startsWith("Syntax Error: [Quick Script]:1:"));

    // ... and every run of them says there is no code.
    EXPECT_FALSE(controller().runScript(LuaController::CONDITION_QUICK_SCRIPT, int32_t(condition), event, 7, "CONDITION Script"));
    EXPECT_TRUE(logged(2, "CONDITION Script: Script contains no code"));
    EXPECT_FALSE(run(LuaController::TRIGGER_SCRIPT, badSyntax));

    // A script made after activation does not exist until the next activation.
    const auto later = addScript(4, "return true");
    EXPECT_FALSE(run(LuaController::TRIGGER_SCRIPT, later));
    EXPECT_TRUE(logged(2, "ACTION Run Script: Script does not exist"));
}

// The Lua state exists from compileScripts() until clearScripts(). Adding a script to the project
// alone does not create one.
TEST_F(ControllerFixture, ClearScriptsEmptiesEverything)
{
    const auto id = addScript(1, "return true");
    EXPECT_FALSE(controller().hasState());
    controller().compileScripts();
    EXPECT_TRUE(controller().hasState());
    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, id));

    // Clearing drops the compiled entries but not the project's objects, so the same id can be
    // compiled again below.
    controller().clearScripts();
    EXPECT_FALSE(controller().hasState());
    EXPECT_FALSE(controller().compiledScript(LuaController::TRIGGER_SCRIPT, int32_t(id)));
    EXPECT_FALSE(run(LuaController::TRIGGER_SCRIPT, id));
    EXPECT_TRUE(logged(2, "ACTION Run Script: Script does not exist"));

    // A second activation starts afresh; compiling again over a state replaces the entries.
    controller().compileScripts();
    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, id));
    // The edit is committed to the project first; the controller takes up the new source with the
    // compileScripts() that follows, without a clearScripts() in between.
    changeObject<TriggerScript>(id, [](TriggerScript& s) { s.source = "return false"; });
    controller().compileScripts();
    EXPECT_FALSE(run(LuaController::TRIGGER_SCRIPT, id));
}

// Quick scripts are looked up by their kind and the object id of the condition or action that
// holds them, not by a trigger number.
TEST_F(ControllerFixture, QuickScriptsOfConditionsAndActionsAreCompiled)
{
    const auto condition = addScriptCondition(3, "");
    const auto action = addRunScriptAction(3, "return get_trigger_number() == 3");
    // This condition carries script text too, but its kind is not the script kind, so it must get
    // no entry at all.
    auto* other = new TriggerCondition;
    other->setKind(CONDITION_TIMELINE_RUNNING);
    other->data.text = "return true";
    const auto notScript = project.addObject(other);
    controller().compileScripts();

    // An empty quick script compiles (and answers nothing true).
    EXPECT_TRUE(controller().compiledScript(LuaController::CONDITION_QUICK_SCRIPT, int32_t(condition))->hasCode());
    EXPECT_FALSE(controller().compiledScript(LuaController::CONDITION_QUICK_SCRIPT, int32_t(notScript)));
    // get_trigger_number() gives the number passed to runScript(), not that of the trigger owning
    // the action: the same script answers true for 3 and false for 4.
    EXPECT_TRUE(controller().runScript(LuaController::ACTION_QUICK_SCRIPT, int32_t(action), event, 3, "ACTION Run Script"));
    EXPECT_FALSE(controller().runScript(LuaController::ACTION_QUICK_SCRIPT, int32_t(action), event, 4, "ACTION Run Script"));
}

TEST_F(ControllerFixture, ServedEventAndTriggerNumberLastOnlyForTheRun)
{
    const auto id = addScript(1, "return get_trigger_number()");
    const auto isNil = addScript(2, "return get_trigger_number() == nil");
    controller().compileScripts();

    // The script returns the number 12 itself, which is true in Lua; without a trigger number it
    // would return nil and answer false.
    EXPECT_TRUE(controller().runScript(LuaController::TRIGGER_SCRIPT, int32_t(id), event, 12, "ACTION Run Script"));
    // -1 stands for no trigger number. It is back as soon as the run ends, and a run started with
    // -1 sees nil, as the second script checks.
    EXPECT_EQ(controller().servedTriggerNumber(), -1);
    EXPECT_EQ(controller().servedEvent(), nullptr);
    EXPECT_TRUE(controller().runScript(LuaController::TRIGGER_SCRIPT, int32_t(isNil), event, -1, "ACTION Run Script"));

    // An IO-module event published around a run is published again afterwards.
    TriggerEvent outer;
    controller().setServedEvent(&outer);
    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, id));
    EXPECT_EQ(controller().servedEvent(), &outer);
    // outer dies with the test body, before the fixture's destructor resets the served event, so
    // the pointer is withdrawn here.
    controller().setServedEvent(nullptr);

    // Each run refreshes the shared local time first.
    EXPECT_TRUE(readSharedLocalTime().isValid());
}

// Takes the variables of every script event, for any trigger number.
struct CapturingTriggerQueue : ScriptApi::ScriptTriggerQueue
{
    // Handing every number back as an index lets the script enqueue trigger 5 although the project
    // has no such trigger.
    int32_t triggerIndexFromNumber(int32_t number) override { return number; }
    void raiseScriptEvent(int32_t, bool, bool) override {}
    // The index and flags are ignored, and a later call replaces the variables of an earlier one.
    void raiseScriptEventWithVariables(int32_t, std::vector<ScriptApi::Variant> values, bool, bool) override
    {
        variables = std::move(values);
    }
    std::vector<ScriptApi::Variant> variables;
};

// A script reads the variables its event captured and the local time taken when its run
// began, which it hands on here as the variables of a trigger.
TEST_F(ControllerFixture, ScriptsReadTheirEventsVariablesAndTheTimeOfTheirRun)
{
    // The script reports in two ways: its result covers the event's variables, which count from 1,
    // and the enqueued values carry the time out to the test. Reading variable 3 of two gives nil
    // and a log line rather than an error.
    const auto id = addScript(1, "local count, name = get_trigger_variable(1), get_trigger_variable(2)\n"
                                 "local now = time.get_current_time()\n"
                                 "enqueue_trigger(5, now.year, now.month, now.monthday, now.hour, now.minute, now.second)\n"
                                 "return count.integer == 42 and count.range == 255 and name.string == 'hall'\n"
                                 "    and get_trigger_variable(3) == nil");
    controller().compileScripts();
    event.variables = {ScriptApi::Variant::integer(42, 255), ScriptApi::Variant::string("hall")};
    CapturingTriggerQueue queue;
    // The queue is registered globally by address. It is taken out right after the run, before an
    // ASSERT can leave the test and destroy it.
    ScriptApi::setScriptTriggerQueue(&queue);
    const bool answer = run(LuaController::TRIGGER_SCRIPT, id);
    ScriptApi::setScriptTriggerQueue(nullptr);
    EXPECT_TRUE(answer);
    EXPECT_TRUE(logged(2, "Script API: Out of range variable index [3].", 6));

    // The comparison uses the time stored by the run, not the clock, so a second that passes in
    // between cannot break it.
    const DateTime shared = readSharedLocalTime();
    ASSERT_TRUE(shared.isValid());
    // The shared time counts years from 2000 and months and days from 0, while Lua sees calendar
    // values: a stored 24, 0, 30 is read as 2024, 1, 31.
    const std::vector<int32_t> expected = {shared.year + 2000, shared.month + 1, shared.day + 1,
                                           shared.hour,        shared.minute,    shared.second};
    std::vector<int32_t> seen;
    // A value that is no integer becomes -1 and so fails the comparison instead of being skipped.
    for (const ScriptApi::Variant& value : queue.variables)
        seen.push_back(value.integerOr(-1));
    EXPECT_EQ(seen, expected);
}

TEST_F(ControllerFixture, EveryScriptHasItsOwnGlobals)
{
    // The first run finds no counter, sets it to 1 and answers false; the second makes it 2 and
    // answers true. Setting print to nil must take it away from this script alone.
    const auto first = addScript(1, "counter = (counter or 0) + 1; print = nil; return counter == 2");
    const auto second = addScript(2, "return counter == nil and print ~= nil");
    const auto redefine = addScript(3, "enqueue_trigger = function() end; return true");
    const auto stillThere = addScript(4, "return type(enqueue_trigger) == 'function' and enqueue_trigger ~= nil");
    // Answers true only if the collector really stopped, so the script after it proves that the
    // controller started it again.
    const auto stopsCollector = addScript(5, "collectgarbage('stop') return not collectgarbage('isrunning')");
    const auto collectorRuns = addScript(6, "return collectgarbage('isrunning')");
    controller().compileScripts();

    EXPECT_FALSE(run(LuaController::TRIGGER_SCRIPT, first));
    // A script keeps its own globals from run to run...
    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, first));
    // ... and never sees another's, nor what another redefined.
    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, second));
    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, redefine));
    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, stillThere));
    // The collector runs again for the next script.
    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, stopsCollector));
    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, collectorRuns));
}

TEST_F(ControllerFixture, MemoryAboveTheLimitBlocksRunsUntilACollectionFreesIt)
{
    // About 9.5 MB kept in the script's own globals; then garbage of the same size.
    const auto keep = addScript(1, "kept = {} for i = 1, 9 * 1024 do kept[i] = string.rep('y', 1000) .. i end return true");
    const auto release = addScript(2, "return true");
    const auto garbage = addScript(3, "local t = {} for i = 1, 9 * 1024 do t[i] = string.rep('z', 1000) .. i end return true");
    controller().compileScripts();

    ASSERT_TRUE(run(LuaController::TRIGGER_SCRIPT, keep));
    // 9216 strings of at least 1001 characters are over 9000 KB by themselves. The appended i
    // makes them all different, so they cannot share memory.
    EXPECT_GT(controller().memoryInUseKb(), LuaController::MEMORY_LIMIT_KB);
    // This script needs next to nothing, but the limit covers the state shared by all scripts, so
    // the strings kept by the other one block it.
    EXPECT_FALSE(run(LuaController::TRIGGER_SCRIPT, release));
    EXPECT_TRUE(logged(2, "ACTION Run Script: Already exceeded script memory limits ["));
    EXPECT_FALSE(logged(2, "ACTION Run Script: Already exceeded script memory limits [8192KB]"));

    // A new activation frees it.
    controller().clearScripts();
    controller().compileScripts();
    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, release));

    // Garbage alone never blocks: the collection before the run reclaims it.
    ASSERT_TRUE(run(LuaController::TRIGGER_SCRIPT, garbage));
    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, release));
}

TEST_F(ControllerFixture, LookupTablesAnswerMinusOne)
{
    // The fixture's project has no remote devices, universes or power supplies here, and -1 means
    // not found.
    controller().compileScripts();
    EXPECT_EQ(controller().findRemoteDevice('j', 1), -1);
    EXPECT_EQ(controller().findUniverse({8, 3, 0}), -1);
    EXPECT_EQ(controller().findKinetPowerSupply(1), -1);
}

TEST(UniverseLookupKeyTest, OrderDependsOnTheKind)
{
    using Key = LuaController::UniverseLookupKey;
    struct Row
    {
        Key a;
        Key b;
        bool less;
        const char* why;
    };
    // A key lists its kind, its 32-bit field and its 16-bit field. For kind 4, 0x10001 and 0x20001
    // both have low bits 1 and so count as equal, while kind 512 compares them whole.
    const Row rows[] = {
        {{1, 5, 0}, {2, 0, 0}, true, "kind first"},
        {{8, 5, 1}, {8, 5, 2}, true, "KiNET: then the 16-bit field"},
        {{128, 4, 9}, {128, 5, 0}, true, "remote device: the 32-bit field before the 16-bit one"},
        {{64, 1, 9}, {64, 1, 0}, false, "kind 64: the 32-bit field alone"},
        {{512, 0x10001, 0}, {512, 0x20001, 0}, true, "kind 512: the whole 32-bit field"},
        {{4, 0x10001, 0}, {4, 0x20001, 0}, false, "other kinds: the low 16 bits alone"},
        {{4, 0x00001, 0}, {4, 0x10002, 0}, true, "other kinds: the low 16 bits, unsigned"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.a < row.b, row.less) << row.why;
}

// Records the push requests that reach the application object.
class PushRecorder : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The type check is what makes the cast below valid. Returning true ends the delivery, so
        // the recorded request does not reach the application object.
        if (event->type() == LuaController::LuaPushRequestEvent::eventType()) {
            const auto* push = static_cast<LuaController::LuaPushRequestEvent*>(event);
            pushes.emplace_back(push->key, push->value);
            return true;
        }
        return false;
    }
    std::vector<std::pair<QString, QString>> pushes;
};

TEST_F(ControllerFixture, PushToWebPostsItsTwoTexts)
{
    const auto push = addScript(1, "push_to_web('level', 42) return true");
    // A table cannot be turned into text, so the call fails, the script never reaches its return
    // and nothing is posted.
    const auto bad = addScript(2, "push_to_web('level', {}) return true");
    controller().compileScripts();
    PushRecorder recorder;
    QCoreApplication::instance()->installEventFilter(&recorder);

    EXPECT_TRUE(run(LuaController::TRIGGER_SCRIPT, push));
    EXPECT_FALSE(run(LuaController::TRIGGER_SCRIPT, bad));
    // The requests are posted, not sent, so the filter sees them only when the queue is delivered.
    // This has to happen before the filter is removed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::instance()->removeEventFilter(&recorder);
    ASSERT_EQ(recorder.pushes.size(), 1u);
    EXPECT_EQ(recorder.pushes[0], std::make_pair(QString("level"), QString("42")));
}

} // namespace lua_controller_test
